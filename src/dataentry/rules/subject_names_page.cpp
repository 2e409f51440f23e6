// The subject-names page of the data window: its show and exit, the levels
// and courses of its lists, and the activity a name keeps while lines use
// it.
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
}

void DataWindowCycle::TabNomAsgExit() {
  TDataMod& d = data_;
  if (d.TablaNomAsg.Active()) {
    dataentry::EndPendingEdit(d.TablaNomAsg);
    d.TablaNomAsg.FlushBuffers();
  }
  if (d.TablaNomAsgList.Active()) d.TablaNomAsgList.Refresh();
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
