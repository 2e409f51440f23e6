// The subject-names page of the data window: its show and exit, the levels
// and courses of its lists, and the names kept in the model row by row as
// they are typed.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/level_courses.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// Shown when a name that lines use as their activity is unmarked as one.
constexpr const char* kActivityInUse = "Actividad usada, no se puede desactivar";

bool Editing(const dbase::Table& table) {
  return table.State() == dbase::TableState::Edit || table.State() == dbase::TableState::Insert;
}

// The record the current row names; -1 for none.
int CurrentSlot(const dbase::Table& table, int capacity) {
  if (!table.Active() || table.FieldIndex("ID") < 0 || table.IsBlank("ID")) return -1;
  const long long slot = table.GetInteger("ID");
  return slot >= 0 && slot < capacity ? static_cast<int>(slot) : -1;
}

bool UsedAsActivity(int name) {
  const TimetableModel& model = Model();
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID != NoEntry && line.ActivityIndex == name) return true;
  }
  return false;
}

// Copies `abbrev` into `field` when it differs; true when it did.
template <std::size_t N>
bool Rename(char (&field)[N], std::string_view abbrev) {
  if (FieldText(field) == abbrev) return false;
  SetField(field, abbrev);
  return true;
}

}  // namespace

void DataWindowCycle::CrearNivCur(int mode) {
  TDataMod& d = data_;
  dbase::Table& groups = d.TablaGrupList;
  if (!groups.Active()) groups.Open();
  std::vector<std::pair<std::string, std::string>> levels;
  levels.reserve(static_cast<std::size_t>(groups.RowCount()));
  for (int r = 0; r < groups.RowCount(); ++r) {
    const dbase::RecordView row = groups.RowData(r);
    levels.emplace_back(row.Text("NIVEL"), row.Text("CURSO"));
  }
  WriteLevelCourseTable(d.TablaNivCur,
                        LevelCourseRows(levels, mode == 2 ? LevelCourseMode::CoursesOnly : LevelCourseMode::LevelsAndCourses));
}

void DataWindowCycle::TabNomAsgShow() {
  TDataMod& d = data_;
  CrearNivCur(1);
  dbase::Table& names = d.TablaNomAsg;
  ActiveDataSet = &names;
  EntityTable = nullptr;
  if (!names.Active()) return;
  OrderTableBy(names, GridSortFields[0]);
  Renumerar();
  // The row to type the first name in (the hook gives it its record); it
  // comes last, as ordering and numbering would drop it while untouched.
  const TimetableModel& model = Model();
  if (model.SubjectNameCount == 0 && names.IsEmpty() && !Editing(names) && model.Parameters.LockEntityNames == 0) {
    names.Append();
  }
  DataSourceNomAsgDataChange();
}

void DataWindowCycle::TabNomAsgExit() {
  TDataMod& d = data_;
  if (d.TablaNomAsg.Active()) {
    dataentry::EndPendingEdit(d.TablaNomAsg);
    d.TablaNomAsg.FlushBuffers();
  }
  if (d.TablaNomAsgList.Active()) d.TablaNomAsgList.Refresh();
}

void DataWindowCycle::DataSourceNomAsgDataChange() {
  TDataMod& d = data_;
  if (d.SuppressHooks != 0 || d.SuppressRefresh != 0 || d.InsertingSlot >= 0 || WindowEventsEnabled == 0) return;
  dbase::Table& names = d.TablaNomAsg;
  if (!Editing(names) || !names.Modified()) return;
  const int id = CurrentSlot(names, SubjectNameCapacity);
  if (id < 0) return;
  UnsavedEdits = true;
  DataChangedFlag = 1;
  GuardarFilaNomAsg(id);
  if (names.State() == dbase::TableState::Insert) insertedName_ = id;
  TimetableModel& model = Model();
  model.KeysPending = true;

  // The new abbreviation wherever the name is used: as the subject of a
  // line, as its activity, and as the subject of a teachers' subject.
  const std::string abbrev(FieldText(model.SubjectNames[static_cast<std::size_t>(id)].ABREV));
  bool lines = false;
  const int lineCount = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lineCount; ++i) {
    SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    if (line.SubjectNameIndex == id) lines = Rename(line.ASIG, abbrev) || lines;
    if (line.ActivityIndex == id) lines = Rename(line.ACTIV, abbrev) || lines;
  }
  if (lines) CargarAsig();
  bool teacherSubjects = false;
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  for (int i = 0; i < rows; ++i) {
    TeacherSubjectRecord& row = model.TeacherSubjects[static_cast<std::size_t>(i)];
    if (row.ID != NoEntry && row.SubjectNameIndex == id) teacherSubjects = Rename(row.ASIG, abbrev) || teacherSubjects;
  }
  if (teacherSubjects) {
    CargarAsigProf();
    ResolveKeys();
    CargarAsigDepart();
  }
}

bool DataWindowCycle::DBGridNomAsgFieldChanged(std::string_view field) {
  dbase::Table& names = data_.TablaNomAsg;
  if (!platform::EqualsNoCaseCp1252(field, "ACTIV") || !Editing(names) || names.GetInteger("ACTIV") != 0) return false;
  const int id = CurrentSlot(names, SubjectNameCapacity);
  if (id < 0 || !UsedAsActivity(id)) return false;
  names.SetNumber("ACTIV", 1);
  platform::UI().ShowMessage(AttentionTitle, kActivityInUse, platform::MessageIcon::Exclamation,
                             platform::MessageButtons::Ok);
  return true;
}

// --- The row-change handlers ----------------------------------------------------

void DataWindowCycle::ListenToRows() {
  TDataMod& d = data_;
  listeners_.emplace_back(&d.TablaNomAsg, d.TablaNomAsg.AddListener([this](dbase::Table&, const dbase::Notification& n) {
    NameRowsChanged(n);
  }));
  for (dbase::Table* lines : {&d.TablaAsig, &d.TablaAsigEstruct}) {
    listeners_.emplace_back(lines, lines->AddListener([this](dbase::Table& sender, const dbase::Notification& n) {
      DataSourceAsigDataChange(sender, n);
    }));
  }
}

void DataWindowCycle::StopListeningToRows() {
  for (const auto& [table, id] : listeners_) table->RemoveListener(id);
  listeners_.clear();
}

void DataWindowCycle::NameRowsChanged(const dbase::Notification& notification) {
  if (notification.change == dbase::Change::Field) {
    DataSourceNomAsgDataChange();
    return;
  }
  if (notification.change != dbase::Change::State || insertedName_ < 0) return;
  dbase::Table& names = data_.TablaNomAsg;
  if (names.State() == dbase::TableState::Insert) return;
  const int name = std::exchange(insertedName_, -1);
  if (names.State() != dbase::TableState::Browse) return;
  // Posted, the row keeps its record; cancelled, the record it was given
  // while it was typed goes with it.
  const int id = names.FieldIndex("ID");
  for (int r = 0; r < names.RowCount(); ++r) {
    const dbase::RecordView row = names.RowData(r);
    if (!row.IsBlank(id) && row.Integer(id) == name) return;
  }
  TimetableModel& model = Model();
  SubjectNameRecord& record = model.SubjectNames[static_cast<std::size_t>(name)];
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.ID = NoEntry;
  int count = std::clamp<int>(model.SubjectNameCount, 0, SubjectNameCapacity);
  while (count > 0 && model.SubjectNames[static_cast<std::size_t>(count - 1)].ID == NoEntry) --count;
  model.SubjectNameCount = count;
  model.KeysPending = true;
}
