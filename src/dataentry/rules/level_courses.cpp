/*
 * Turns the groups' levels and courses into numbered rows, writes those rows into a freshly made
 * table, and lets a choice from that table fill the other field of a row being edited.
 * LevelCourseRows builds the list. WriteLevelCourseTable closes the table, recreates its file and
 * posts each row. FillOtherHalf then reads the open table's current row.
 */
#include "dataentry/rules/level_courses.h"

#include <unordered_set>

#include "platform/code_page.h"
#include "platform/dbase_table.h"

std::vector<LevelCourseRow> LevelCourseRows(const std::vector<std::pair<std::string, std::string>>& groups,
                                            LevelCourseMode mode) {
  std::vector<LevelCourseRow> rows;
  // The empty pair always comes first as N 1, so the groups' rows are numbered from 2.
  rows.push_back({1, {}, {}});
  std::unordered_set<std::string> written;
  const auto add = [&](const std::string& level, const std::string& course) {
    // The upper-cased level and course joined form the key. For example, level "1" with course
    // "ESO" and level "1E" with course "SO" both give "1ESO", so only the first is kept.
    if (!written.insert(platform::ToUpperCp1252(level + course)).second) return;
    rows.push_back({static_cast<int>(rows.size()) + 1, level, course});
  };
  for (const auto& [level, course] : groups) {
    if (mode == LevelCourseMode::LevelsAndCourses) add(level, {});
    add(level, course);
  }
  return rows;
}

void WriteLevelCourseTable(dbase::Table& table, const std::vector<LevelCourseRow>& rows) {
  table.Close();
  dbase::CreateTable(table.Path(),
                     {dbase::FieldDef::SmallInt("N"), dbase::FieldDef::Text("NIVEL", 5), dbase::FieldDef::Text("CURSO", 3)},
                     {dbase::IndexDef("NIVEL"), dbase::IndexDef("CURSO")});
  table.Open();
  table.DisableControls();
  // Controls are turned back on whether posting succeeds or throws, and the error still reaches
  // the caller.
  try {
    for (const LevelCourseRow& row : rows) {
      table.Append();
      table.SetNumber("N", row.N);
      table.SetText("NIVEL", row.Level);
      table.SetText("CURSO", row.Course);
      table.Post();
    }
    table.First();
  } catch (...) {
    table.EnableControls();
    throw;
  }
  table.EnableControls();
}

void FillOtherHalf(const dbase::Table& levelsAndCourses, std::string_view sourceField, dbase::Table* filled,
                   std::string_view otherField, bool chosen) {
  if (!chosen || !filled || !levelsAndCourses.Active() || levelsAndCourses.IsEmpty()) return;
  if (filled->State() != dbase::TableState::Edit && filled->State() != dbase::TableState::Insert) return;
  filled->SetText(otherField, levelsAndCourses.GetText(sourceField));
}
