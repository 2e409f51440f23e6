// What the data-set readers and the record hooks make of model records: the
// state of a slot that holds no record, and the repairs every reader of a
// data set gives what a file brought, whatever its version.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

namespace storage {

// A subject line's slot holding no line: zero, with its ID and every
// reference NoEntry and every availability cell free (".").
void FreeSubjectLine(SubjectLineRecord& line);

// The sessions of a line about to be freed leave the timetable (the other
// lines of a ring they shared go back to their cell), so that no session
// names a freed line.
void DropSessionsOfLine(int line);

// A teachers'-subject row's or a department line's slot holding no row: zero,
// with its ID, its subject and its teachers NoEntry.
template <typename Row>
void FreeTeacherList(Row& row) {
  std::memset(static_cast<void*>(&row), 0, sizeof row);
  row.ID = row.SubjectNameIndex = NoEntry;
  std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
}

// Only the cell codes mean anything in an availability grid of `cells`
// cells; a room cell may also hold a capacity digit. Anything else becomes
// a free cell.
void CleanAvailabilityGrid(EntityTable table, EntityRecord& entity, int cells);

// Turns on the options a line needs: an undetermined room or teacher, a
// flexible connection, preference macros.
void EnableOptionsOfLine(const SubjectLineRecord& line, GeneralParameters& options);

// A teacher without a department belongs to "-", the department the
// department table offers for them.
void MarkEmptyDepartments(TimetableModel& model);

// The state of a data set a reader has just loaded, with its solution or
// without: unmodified, its sessions not reorganised and its keys to be
// resolved afresh.
void MarkDataSetLoaded(TimetableModel& model, bool solutionPresent);

}  // namespace storage
