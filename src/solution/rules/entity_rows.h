// The rows of an all-entities view (EntityRowList): the entities of a
// teachers', groups' or rooms' table in the table's order. The undetermined
// teacher and room ("*") stand for a choice, not for a timetable, and get no
// row; every group gets one.
#pragma once

#include <cstdint>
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
