// The rows at which the data window shows the records of its tables: the
// numbers that every finding of the data checks cites, so that the error
// list leads to the row the user sees.
#pragma once

#include <cstdint>
#include <vector>

// The tables whose rows have positions.
enum class RowTable { SubjectNames, Teachers, Groups, Rooms, TeacherSubjects, DepartmentLines };

// The model table's capacity.
int RowTableCapacity(RowTable table);

// One array per table, indexed by model record index (the record's ID): the
// record's 1-based row in its table, 0 while unknown. The data window's
// loaders and commits write them; the checks refresh them. The department
// lines' row is the N their row last had (DepartmentLineRowNumbers).
class RowPositionArrays {
 public:
  int32_t At(RowTable table, int index) const;
  void Set(RowTable table, int index, int32_t row);
  void Clear(RowTable table);

 private:
  std::vector<int32_t>& Of(RowTable table);
  std::vector<int32_t> arrays_[6];
};

extern RowPositionArrays RowPositions;

// Refreshes the positions of a table from the IDs of its rows, first row
// first: each row whose ID is a record of the table gets the running
// position 1, 2, 3 ... (other rows, as the "*" row, take no number).
// Records in use that no row names (a filtered table, a window that has not
// loaded them) follow the last row in model order, so that every finding
// names a row and counts as one.
void AssignRowPositions(RowTable table, const std::vector<int32_t>& rowIds);

// The same for the subject lines: the position goes to the DisplayRow of
// each line's derived record (when those records exist) and into `rows`,
// indexed by line (0 for a free line), for lines below SubjectLineCount.
void AssignLineRows(const std::vector<int32_t>& rowIds, std::vector<int32_t>& rows);
