// Small guards of the data window's table work: a table's controls off, the
// data module's new-record hooks quiet, a flag held, a pending edit ended.
#pragma once

#include <cstdint>

#include "platform/dbase_table.h"
#include "storage/data_module.h"

namespace dataentry {

// A table's controls off while a whole table is walked.
using ControlsOff = dbase::ControlsOff;

// The data module's new-record hooks quiet while rows that already have
// their model record are written; as they were afterwards.
class HooksOff {
 public:
  explicit HooksOff(TDataMod& data) : data_(data), before_(data.SuppressHooks) { data_.SuppressHooks = 1; }
  ~HooksOff() { data_.SuppressHooks = before_; }
  HooksOff(const HooksOff&) = delete;
  HooksOff& operator=(const HooksOff&) = delete;

 private:
  TDataMod& data_;
  int32_t before_;
};

// The model's own records copied into their tables: the record layer's
// own guard.
using ::RecordsCopied;

// A flag set for the life of the object, cleared afterwards.
class FlagHeld {
 public:
  explicit FlagHeld(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagHeld() { flag_ = false; }
  FlagHeld(const FlagHeld&) = delete;
  FlagHeld& operator=(const FlagHeld&) = delete;

 private:
  bool& flag_;
};

// Whether the table has an edit pending (a row edited or being inserted).
inline bool Editing(const dbase::Table& table) {
  return table.State() == dbase::TableState::Edit || table.State() == dbase::TableState::Insert;
}

// A pending edit of the table ended as moving off its row ends it: what the
// controls hold written, then posted when something was changed, else
// cancelled.
inline void EndPendingEdit(dbase::Table& table) {
  if (table.Active()) table.CheckBrowseMode();
}

}  // namespace dataentry
