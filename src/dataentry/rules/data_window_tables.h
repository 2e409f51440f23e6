// How the data checks see the data window: the order of the rows of its
// tables (every finding cites a row as the user sees it) and what the
// window does around and after a check.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dataentry/rules/row_positions.h"

class DataWindowTables {
 public:
  virtual ~DataWindowTables() = default;

  // The IDs of the rows of a table, first row first, in the order and
  // filter the table has now: a model record index, ToBeChosen for the "*"
  // row of the teachers or the rooms, NoEntry for another row without a
  // record. By default the table as the data window loads it: the records in
  // use in model order, under the "*" row when undetermined teachers
  // (undetermined or alternative rooms) are in use.
  virtual void RowIds(RowTable table, std::vector<int32_t>& ids);
  // The IDs of the rows of the subject lines (asig.dbf); by default the
  // lines in use in model order.
  virtual void LineRowIds(std::vector<int32_t>& ids);

  // On while a check moves through the tables: the window's row-change
  // handlers stay quiet meanwhile.
  virtual void SetRefreshSuppressed(bool) {}
  // Before the subject-line check counts the rows its messages name: the
  // window numbers the lines as its grid will show them, so that each
  // message names the number its line is shown with. Lines with errors are
  // shown whole, in the order of their tab; `lineErrors` answers, when
  // asked, whether the check finds any. True when rows moved or were
  // numbered again.
  virtual bool NumberLinesForCheck(const std::function<bool()>& /*lineErrors*/) { return false; }
  // The subject-line check has ended; with lineErrors the window drops the
  // quick filters of the lines and shows their tab.
  virtual void LinesChecked(bool /*lineErrors*/) {}
  // The end of the teachers'-subjects check while UseUndeterminedTeacher is
  // 1 (every finding sets it so): the window shows the tab "Asig. de prof."
  // when it is hidden.
  virtual void ShowTeacherSubjectsTab() {}
};

// The tables of the data module: each one walked in its present order and
// filter while it is open; a closed one (no data window yet) as the window
// would load it. The data window posts its pending edits and orders
// asig.dbf by its sort field before it checks; it derives its own tables
// from these to react to the checks' results.
class DataModTables : public DataWindowTables {
 public:
  void RowIds(RowTable table, std::vector<int32_t>& ids) override;
  void LineRowIds(std::vector<int32_t>& ids) override;
  // TDataMod::SuppressRefresh.
  void SetRefreshSuppressed(bool suppressed) override;
};

// The live subject lines in the order the data window's "Asignaturas"
// shows them once it has opened the data set, the numbers its rows take:
// by subject abbreviation as its grid first orders them (byte by byte, the
// field blank padded), the lines of one subject in model order.
void LinesInOpeningOrder(std::vector<int32_t>& lineIds);

// The tables as the data window shows them once it has opened the data set
// (the subject lines as LinesInOpeningOrder gives them): where no window
// numbers the lines, zedavozi-bench --check, each finding names a line by
// the number the user finds it under.
class OpenedWindowTables : public DataWindowTables {
 public:
  void LineRowIds(std::vector<int32_t>& ids) override { LinesInOpeningOrder(ids); }
};

// Switches the refresh of the window off for the life of the object.
class QuietTables {
 public:
  explicit QuietTables(DataWindowTables& tables) : tables_(tables) { tables_.SetRefreshSuppressed(true); }
  ~QuietTables() { tables_.SetRefreshSuppressed(false); }
  QuietTables(const QuietTables&) = delete;
  QuietTables& operator=(const QuietTables&) = delete;

 private:
  DataWindowTables& tables_;
};
