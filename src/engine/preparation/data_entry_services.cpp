/*
 * Keeps the error list and the engine's table helpers. Every row goes through Write, which hands
 * it to the derived services and records its table word, LINEA, key and section in written_. That
 * record lets ErrorRowKey lead a row back to its record and lets OpenErrorSection remove what a
 * rerun check wrote earlier. changes_ counts every change to the list. DataEntry returns the
 * installed services or a built-in headless one. The helpers complete the teachers'-subject rows,
 * number the lines as displayed and run the whole table check.
 */
#include "engine/preparation/data_entry_services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"

int32_t DataErrorFlag = 0;
int32_t LineErrorsFlag = 0;

namespace {

// The header of the subject-lines section of the data window's check.
const MessageKey SErrAsig("SErrAsig", "EN ASIGNATURAS");

DataEntryServices* installed = nullptr;

bool IsLive(int32_t id, int capacity) { return id >= 0 && id < capacity; }

}  // namespace

void DataEntryServices::ResetErrorsTable() {
  // Counted even when the list is already empty.
  ++changes_;
  ClearErrorRows();
  written_.clear();
  sectionHeaded_ = false;
  DataErrorFlag = 0;
}

void DataEntryServices::AddDataError(std::string_view text, std::string_view tableWord, int linea, int item,
                                     int32_t key) {
  // A row belongs to a section only while one is open and its table word matches the section's.
  const bool sectioned = !sectionWord_.empty() && tableWord == sectionWord_;
  if (sectioned && !sectionHeaded_) {
    sectionHeaded_ = true;
    // The section header is written lazily, above the first row only. Its LINEA of -1 leaves
    // DataErrorFlag alone.
    Write(DataErrorRow{sectionHeader_, sectionWord_, -1, -1, -1}, true);
  }
  Write(DataErrorRow{std::string(text), std::string(tableWord), linea, item, key}, sectioned);
  if (linea >= 0) DataErrorFlag = 1;
  if (tableWord == "ASIG" && text != MessageText(SErrAsig)) LineErrorsFlag = 1;
}

void DataEntryServices::Write(const DataErrorRow& row, bool sectioned) {
  ++changes_;
  WriteErrorRow(row);
  // written_ runs parallel to the derived list: entry r describes row r.
  written_.push_back({row.TableWord, row.Linea, row.Key, sectioned});
}

void DataEntryServices::OpenErrorSection(std::string_view header, std::string_view tableWord) {
  // A check run again replaces what it listed before, wherever it stands.
  std::vector<int> earlier;
  for (std::size_t r = 0; r < written_.size(); ++r) {
    if (written_[r].Sectioned && written_[r].TableWord == tableWord) earlier.push_back(static_cast<int>(r));
  }
  if (!earlier.empty()) {
    ++changes_;
    RemoveErrorRows(earlier);
    // Erased from the back so that the indices not yet used stay valid.
    for (auto at = earlier.rbegin(); at != earlier.rend(); ++at) written_.erase(written_.begin() + *at);
    // Recomputed from the rows left; header rows, with LINEA -1, never count.
    DataErrorFlag = std::any_of(written_.begin(), written_.end(), [](const WrittenRow& row) { return row.Linea >= 0; });
  }
  sectionWord_ = tableWord;
  sectionHeader_ = header;
  sectionHeaded_ = false;
}

void DataEntryServices::CloseErrorSection() {
  sectionWord_.clear();
  sectionHeaded_ = false;
}

// Returns -1 for a row out of range, or when its table word or LINEA no longer match what was
// written there.
int32_t DataEntryServices::ErrorRowKey(int row, std::string_view tableWord, int linea) const {
  if (row < 0 || row >= static_cast<int>(written_.size())) return -1;
  const WrittenRow& written = written_[static_cast<std::size_t>(row)];
  return written.TableWord == tableWord && written.Linea == linea ? written.Key : -1;
}

int DataEntryServices::CheckEntities(std::string_view, int) { return 0; }

void DataEntryServices::LineDisplayOrder(std::vector<int32_t>& lineIds) {
  lineIds.clear();
  TimetableModel& model = Model();
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    if (IsLive(model.SubjectLines[i].ID, SubjectLineCapacity)) lineIds.push_back(i);
  }
}

int DataEntryServices::DisplayPosition(EntityTable, int index) { return index + 1; }

DataEntryServices& DataEntry() {
  // Built on first use and returned whenever no services are installed.
  static HeadlessDataEntry builtIn;
  return installed ? *installed : builtIn;
}

void SetDataEntryServices(DataEntryServices* services) { installed = services; }

void CompletarAsigProf() {
  TimetableModel& model = Model();
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  const int rowsInUse = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);

  // The rows there are, by subject, level and course.
  const auto key = [](int32_t subject, std::string_view level, std::string_view course) {
    std::string k = std::to_string(subject);
    k.push_back('\0');
    k.append(level);
    k.push_back('\0');
    k.append(course);
    return k;
  };
  std::unordered_set<std::string> present;
  for (int j = 0; j < rowsInUse; ++j) {
    const TeacherSubjectRecord& row = model.TeacherSubjects[j];
    if (row.ID != NoEntry) present.insert(key(row.SubjectNameIndex, FieldText(row.NIVEL), FieldText(row.CURSO)));
  }

  int freeSlot = 0;
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (!IsLive(line.ID, SubjectLineCapacity) || line.PROF[0] != '*') continue;
    const EntityRecord* group =
        line.GroupIndex < ToBeChosen ? model.GetEntity(EntityTable::Groups, line.GroupIndex) : nullptr;
    if (!group) continue;
    std::string level(FieldText(group->NIVEL).substr(0, 5));
    std::string course(FieldText(group->CURSO).substr(0, 3));
    // The insert fails when the row already exists or an earlier line added it, so each subject,
    // level and course gets at most one row.
    if (!present.insert(key(line.SubjectNameIndex, level, course)).second) continue;

    while (freeSlot < TeacherSubjectCapacity && model.TeacherSubjects[freeSlot].ID != NoEntry) ++freeSlot;
    // With the table full, the remaining lines get no row.
    if (freeSlot == TeacherSubjectCapacity) break;
    // A freed slot is all zeros; a new row lists no teacher yet.
    TeacherSubjectRecord& row = model.TeacherSubjects[freeSlot];
    std::memset(static_cast<void*>(&row), 0, sizeof row);
    row.ID = freeSlot;
    row.SubjectNameIndex = line.SubjectNameIndex;
    SetField(row.ASIG, FieldText(line.ASIG));
    SetField(row.NIVEL, level);
    SetField(row.CURSO, course);
    std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
    model.TeacherSubjectCount = std::max(model.TeacherSubjectCount, freeSlot + 1);
  }

  // The count is recomputed from the last slot in use, and is 0 when none is in use.
  int last = -1;
  for (int j = 0; j < TeacherSubjectCapacity; ++j) {
    if (model.TeacherSubjects[j].ID != NoEntry) last = j;
  }
  model.TeacherSubjectCount = last + 1;
}

void AssignDisplayRows(const std::vector<int32_t>& lineIds) {
  TimetableModel& model = Model();
  // Without derived records, no line is numbered.
  if (model.SubjectLineDerived.empty()) return;
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) model.SubjectLineDerived[i].DisplayRow = 0;
  int row = 0;
  for (int32_t id : lineIds) {
    ++row;
    if (id >= 0 && id < lines) model.SubjectLineDerived[id].DisplayRow = row;
  }
  for (int i = 0; i < lines; ++i) {
    SubjectLineDerivedRecord& derived = model.SubjectLineDerived[i];
    if (derived.DisplayRow == 0 && IsLive(model.SubjectLines[i].ID, SubjectLineCapacity)) derived.DisplayRow = ++row;
  }
}

int CheckEveryTable() {
  platform::BusyCursor busy;
  DataEntryServices& services = DataEntry();
  services.ResetErrorsTable();
  // The entity checks clear DataErrorFlag as they start: the flag is read
  // after every check.
  int findings = 0;
  services.CheckSubjectNames();
  // The flag is added after each check, so findings counts the checks that ended with it set.
  findings += DataErrorFlag;
  for (const char* kind : {"Prof", "Grup", "Aula"}) {
    services.CheckEntities(kind, -1);
    findings += DataErrorFlag;
  }
  services.CheckLines();
  findings += DataErrorFlag;
  // A failed resolution has said why; the rows are then checked against
  // the keys as they stand.
  static_cast<void>(ResolveKeys());
  CompletarAsigProf();
  services.CheckTeacherSubjects();
  findings += DataErrorFlag;
  if (findings != 0) {
    // Forced to 1 when any check found something, even if a later check cleared the flag.
    DataErrorFlag = 1;
    services.LayoutErrorsPanel();
  }
  return DataErrorFlag;
}
