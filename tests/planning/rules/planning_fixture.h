// The planning rules over the data window's rules and the working tables of
// a temporary StartFolder: the small school of ChecksFixture loaded into
// its tables, the data module's hooks on, and the template "general" of
// the base set written by the program.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/table_guards.h"
#include "dataentry/rules/window_cycle_fixture.h"
#include "planning/rules/templates.h"
#include "storage/template_tables.h"

class PlanningFixture : public WindowCycleFixture<DataWindowCycle> {
 protected:
  void SetUp() override {
    WindowCycleFixture::SetUp();
    MakeWindow();
    ASSERT_TRUE(EnsureTemplateTables());
  }

  // The values of a field in the table's present order.
  static std::vector<std::string> Column(const dbase::Table& table, const char* field) {
    std::vector<std::string> values;
    for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
    return values;
  }

  // A row appended and posted with the given texts, as the program writes
  // one (no new-record hooks of the data set's tables).
  void AddRow(dbase::Table& table, std::initializer_list<std::pair<const char*, std::string>> fields) {
    dataentry::HooksOff quiet(*data_);
    table.Append();
    for (const auto& [field, value] : fields) table.SetText(field, value);
    table.Post();
  }

  // The template "general" current, with its subject names and, for level
  // ESO course 1, three common subjects (BLOQUE "C"), two optional ones
  // ("O"), one with a lower-case "c" and one with no BLOQUE; ESO 2 has FIS.
  void WriteTemplate() {
    planning::SwitchTemplate(*data_, "general");
    const std::vector<std::pair<const char*, const char*>> names = {
        {"LEN", "Lengua"},   {"MAT", "Matem\xE1ticas"}, {"ING", "Ingl\xE9s"},      {"FRA", "Franc\xE9s"},
        {"MUS", "M\xFAsica"}, {"REL", "Religi\xF3n"},   {"TEC", "Tecnolog\xED" "a"}, {"FIS", "F\xEDsica"}};
    for (const auto& [abbrev, name] : names) {
      AddRow(data_->TablaNomAsgPl, {{"ABREV", abbrev}, {"ABREV8", abbrev}, {"NOMBRE", name}});
    }
    AddRow(data_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "1"}});
    AddRow(data_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "2"}});
    const std::vector<std::vector<const char*>> subjects = {
        {"ESO1", "LEN", "C", "4", "22"}, {"ESO1", "MAT", "C", "4", "211"}, {"ESO1", "FRA", "O", "2", "11"},
        {"ESO1", "ING", "C", "3", "111"}, {"ESO1", "MUS", "O", "2", "2"},  {"ESO1", "REL", "c", "1", "1"},
        {"ESO1", "TEC", "", "2", "2"},    {"ESO2", "FIS", "C", "3", "21"}};
    for (const auto& s : subjects) {
      // The lower-case "c" no window writes stands as a file from elsewhere
      // may hold it.
      std::optional<dataentry::RecordsCopied> asFound;
      if (std::string_view(s[2]) == "c") asFound.emplace(*data_);
      AddRow(data_->TablaAsigCurPl,
             {{"NIVCUR", s[0]}, {"ABREV", s[1]}, {"BLOQUE", s[2]}, {"NHORAS", s[3]}, {"SESIONES", s[4]}});
    }
    ASSERT_TRUE(data_->TablaNivCurPl.FindKey(dbase::Key("ESO1")));
  }
};
