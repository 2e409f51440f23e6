// The subject lookup of the line grids: the group of the line whose
// subjects it offers, that group's level and course, and the filters by
// level and course.
#include <string>

#include "dataentry/rules/data_window_cycle.h"
#include "storage/data_module.h"

dbase::Filter LevelCourseFilter(std::string_view levelField, std::string_view courseField, const std::string& level,
                                const std::string& course, bool anyCourse) {
  dbase::Filter thisCourse = dbase::Filter::Equal(courseField, course);
  if (anyCourse) thisCourse = dbase::Filter::Equal(courseField, "") || thisCourse;
  return dbase::Filter::Equal(levelField, level) && thisCourse;
}

std::string DataWindowCycle::SubjectLookupGroup() const {
  const TDataMod& d = data_;
  const auto current = [](const dbase::Table& table, const char* field) {
    return table.Active() && (!table.IsEmpty() || table.State() == dbase::TableState::Insert) ? table.GetText(field)
                                                                                              : std::string();
  };
  switch (page_) {
    case DataPage::TabGrupos: return current(d.TablaGrup, "ABREV");
    case DataPage::TabProfes:
    case DataPage::TabAulas: return current(d.TablaAsigEstruct, "GRUP");
    case DataPage::TabAsig: return current(d.TablaAsig, "GRUP");
    default: return {};
  }
}

bool DataWindowCycle::GroupLevelCourse(std::string_view group, std::string& level, std::string& course) const {
  // By its abbreviation, whatever order "Ordenar por" gave the list.
  const dbase::Table& groups = data_.TablaGrupList;
  if (!groups.Active() || group.empty()) return false;
  for (int r = 0; r < groups.RowCount(); ++r) {
    const dbase::RecordView row = groups.RowData(r);
    if (row.Text("ABREV") != group) continue;
    level = row.Text("NIVEL");
    course = row.Text("CURSO");
    return true;
  }
  return false;
}
