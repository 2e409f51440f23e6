// The rows of an all-entities view (EntityRowList): the entities of a
// teachers', groups' or rooms' table in the table's order. The undetermined
// teacher and room ("*") stand for a choice, not for a timetable, and get no
// row; every group gets one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"

// The ID of every row of the table (prof.dbf, grup.DBF or aula.DBF as a
// solution window holds it) from its first row to its last, in its current
// order, leaving out teachers and rooms whose ABREV is "*" and IDs outside
// the kind's capacity. Reads the rows without moving the table's cursor.
std::vector<int32_t> BuildEntityRowList(EntityTable kind, const dbase::Table& table);

// The same over the model's records in index order (records in use only):
// the rows where no table is at hand.
std::vector<int32_t> EntityRowsInModelOrder(EntityTable kind);

// The rows of an all-entities view from the window's table, or in model
// order while that table holds no rows (no data window has filled it yet).
std::vector<int32_t> EntityRowsOfView(EntityTable kind, const dbase::Table& table);

// The lowest index of the kind whose record in use has this abbreviation;
// 0 when none has: the entity a window's table row stands for.
int32_t EntityOfAbbrev(EntityTable kind, std::string_view abbrev);
