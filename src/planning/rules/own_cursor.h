// A cursor of a dialog's own on the file of a data-module table: its own
// order and position, no record hooks, and every post through it seen at
// once by the module's components on the same file.
#pragma once

#include <string>

#include "platform/dbase_table.h"

namespace planning {

// Points `own` (closed) at the file of `like`, with its limits, orders it by
// `index` and opens it.
inline void OpenOwnCursor(dbase::Table& own, const dbase::Table& like, std::string index) {
  own.SetDatabaseName(like.DatabaseName());
  own.SetTableName(like.TableName());
  own.SetLimits(like.Limits());
  own.SetIndexName(std::move(index));
  own.Open();
}

}  // namespace planning
