// What the engine asks of the data-entry workspace while it prepares a data
// set for generation: the error list (errores.dbf in the application), the
// table checks of the data window, the order in which the window shows the
// subject lines, groups, teachers and rooms (so that every line or row
// number in a message is the one the user sees), and the completion of the
// teachers'-subject rows.
//
// The engine never touches a table: it talks to the DataEntryServices in
// use, which the application installs at start-up (the storage one writes
// errores.dbf and renumbers asig.dbf) and tests and benchmarks leave at the
// built-in headless one (error rows in memory, display order = model
// order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"

// 1 when a row that names a line or record (LINEA 0 or more) has been
// written since the error list was last reset; the checks also clear it
// between their sections.
extern int32_t DataErrorFlag;
// 1 when a row about the subject lines (table word "ASIG") other than that
// section's own header has been written; the subject-lines check clears it
// before its header.
extern int32_t LineErrorsFlag;

// One row of the error list, as errores.dbf holds it.
struct DataErrorRow {
  std::string Text;       // TEXTO
  std::string TableWord;  // TABLA: "", "ASIG", "GRUPOS", "PROFES", "AULAS", ...
  int Linea = -1;         // LINEA: row of the named table - 1; -1 for a section header
  int Item = -1;          // ITEM: column within the row; -1 for none
  // The record the row is about (its model index, the ID of its row in the
  // named table): the row leads there whatever order or filter the table
  // has been given since. -1 for none (a section header, a row without one).
  int32_t Key = -1;
};

class DataEntryServices {
 public:
  virtual ~DataEntryServices() = default;

  // Empties the error list and clears DataErrorFlag.
  void ResetErrorsTable();
  // Appends one row. LINEA 0 or more sets DataErrorFlag; table word "ASIG"
  // with any text but the subject-lines header sets LineErrorsFlag. `key`
  // names the faulty record (DataErrorRow::Key). Within the section of its
  // table word, the section's heading goes first when it is its first row.
  void AddDataError(std::string_view text, std::string_view tableWord, int linea, int item, int32_t key = -1);

  // A check's part of the list (ErrorSection): opening it takes away what
  // the section of the same table word wrote before (DataErrorFlag then
  // says whether a finding is left), and its rows are written under
  // `header`, which is written only above a first row.
  void OpenErrorSection(std::string_view header, std::string_view tableWord);
  void CloseErrorSection();
  // The record row `row` of the list (0 the first appended since the list
  // was emptied) is about; -1 when it names none, or when the row holds
  // another table word or LINEA than the one written there (a list that
  // was replaced meanwhile).
  int32_t ErrorRowKey(int row, std::string_view tableWord, int linea) const;
  // Counts every change of the list (emptied, a row written or taken
  // away): a list left as a caller saw it has the same count.
  uint64_t ListChanges() const { return changes_; }

  // Lays the data window's error pane out for DataErrorFlag; nothing where
  // there is no window.
  virtual void LayoutErrorsPanel() {}

  // The table checks of the data window: they write their findings through
  // AddDataError and set DataErrorFlag for each. They are not part of the
  // engine: the data window's rules bind them into services derived from
  // these. The plain storage and headless services run none of them, so
  // with those only the engine's own checks can stop a preparation.
  virtual void CheckSubjectNames() {}
  virtual void CheckLines() {}
  virtual void CheckTeacherSubjects() {}
  // kind "Grup", "Prof" or "Aula"; index -1 for every record. 0 when it
  // checked nothing.
  virtual int CheckEntities(std::string_view kind, int index);

  // The subject lines in the order the user sees them: one entry per row,
  // the ID of the row's line (a value not below SubjectLineCapacity for a
  // row without one). The storage services renumber asig.dbf in its
  // remembered sort order on the way. By default every live line in model
  // order.
  virtual void LineDisplayOrder(std::vector<int32_t>& lineIds);

  // The 1-based position in which the data window shows a group, teacher or
  // room; by default its index + 1.
  virtual int DisplayPosition(EntityTable table, int index);

 protected:
  virtual void ClearErrorRows() = 0;
  virtual void WriteErrorRow(const DataErrorRow& row) = 0;
  // Takes away the rows at these places of the list (0 the first), given
  // in ascending order.
  virtual void RemoveErrorRows(const std::vector<int>& rows) = 0;

 private:
  // What each row of the list was written with, to lead back to its record.
  struct WrittenRow {
    std::string TableWord;
    int Linea;
    int32_t Key;
    bool Sectioned;  // written by the section of its table word
  };
  void Write(const DataErrorRow& row, bool sectioned);

  std::vector<WrittenRow> written_;
  uint64_t changes_ = 0;
  std::string sectionWord_;  // empty: no section open
  std::string sectionHeader_;
  bool sectionHeaded_ = false;
};

// The part of the error list one check writes, for the life of the object
// (DataEntryServices::OpenErrorSection).
class ErrorSection {
 public:
  ErrorSection(DataEntryServices& services, std::string_view header, std::string_view tableWord)
      : services_(services) {
    services_.OpenErrorSection(header, tableWord);
  }
  ~ErrorSection() { services_.CloseErrorSection(); }
  ErrorSection(const ErrorSection&) = delete;
  ErrorSection& operator=(const ErrorSection&) = delete;

 private:
  DataEntryServices& services_;
};

// Error rows in memory, display order = model order: the services of
// tests, benchmarks and headless runs.
class HeadlessDataEntry : public DataEntryServices {
 public:
  const std::vector<DataErrorRow>& Rows() const { return rows_; }

 protected:
  void ClearErrorRows() override { rows_.clear(); }
  void WriteErrorRow(const DataErrorRow& row) override { rows_.push_back(row); }
  void RemoveErrorRows(const std::vector<int>& rows) override {
    for (auto at = rows.rbegin(); at != rows.rend(); ++at) rows_.erase(rows_.begin() + *at);
  }

 private:
  std::vector<DataErrorRow> rows_;
};

// The services in use; until some are installed, a built-in headless one.
DataEntryServices& DataEntry();
// Installs `services` (not owned); nullptr goes back to the built-in one.
void SetDataEntryServices(DataEntryServices* services);

// The whole check of the data through the services in use: empties the
// error list, checks the subject names, teachers, groups, rooms and subject
// lines, resolves the keys, completes the teachers'-subject rows and checks
// them; with any finding DataErrorFlag ends set and the error pane is laid
// out. Returns DataErrorFlag (non-zero: errors were listed).
[[nodiscard]] int CheckEveryTable();

// For every live subject line whose teacher is "*" and whose group is a
// group: adds the teachers'-subject row of its subject for the group's
// level and course in the first free slot when there is none yet (no
// teacher listed). Stops when the table is full. TeacherSubjectCount ends
// one past the last row in use.
void CompletarAsigProf();

// DisplayRow of every line from the display order: the line of row r gets
// r + 1; live lines that no row names follow the last row, in model order,
// so that every line has a number a message can give.
void AssignDisplayRows(const std::vector<int32_t>& lineIds);
