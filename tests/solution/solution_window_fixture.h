// The solution windows in the main window that hosts them, over a fresh
// StartFolder: the teachers', groups' and rooms' tables written as the data
// window writes them, and the session panel the windows fill.
#pragma once

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/model_building.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "shell/workspace_doubles.h"
#include "solution/session_panel_form.h"
#include "solution/solution_window.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/ui/ui_harness.h"

// One row of a working table: its ID and abbreviation (ToBeChosen and "*"
// for the undetermined teacher or room).
struct TableRow {
  int32_t id;
  const char* abbrev;
};

class SolutionWindowFixture : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ResetCurrentModel();
    SetDefaultSettings();
    ui_.SetDefaultAnswer(platform::MessageAnswer::No);
    autoReorganise_ = AutoReorganise;
    AutoReorganise = false;
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
  }
  void TearDown() override {
    SetRunHost(nullptr);
    InjectRandomSeed(std::nullopt);
    AutoReorganise = autoReorganise_;
    ShellFixture::TearDown();
  }

  // Teachers ANA, LUIS and EVA, groups 1A, 1B and a group called "*",
  // rooms R1 and R2, in the model; the tables list them in another order,
  // the "*" teacher first and the "*" room last.
  void SmallSchool() {
    for (const char* name : {"ANA", "LUIS", "EVA"}) AddEntity(EntityTable::Teachers, name);
    SetField(Model().Teachers[0].NOMBRE, "Ana Ruiz");
    SetField(Model().Teachers[1].NOMBRE, "Luis Gil");
    for (const char* name : {"1A", "1B", "*"}) AddEntity(EntityTable::Groups, name);
    for (const char* name : {"R1", "R2"}) AddEntity(EntityTable::Rooms, name);
    WriteTable("prof.dbf", {{ToBeChosen, "*"}, {2, "EVA"}, {0, "ANA"}, {1, "LUIS"}});
    WriteTable("grup.DBF", {{0, "1A"}, {1, "1B"}, {2, "*"}});
    WriteTable("aula.DBF", {{0, "R1"}, {1, "R2"}, {ToBeChosen, "*"}});
  }

  // The rows appended to the working table as the data window fills it,
  // numbered in this order from `firstN`.
  void WriteTable(const char* file, const std::vector<TableRow>& rows, int firstN = 1) {
    dbase::Table table;
    table.SetDatabaseName(DatabaseRozedu);
    table.SetTableName(file);
    table.Open();
    int n = firstN;
    for (const TableRow& row : rows) {
      table.Append();
      table.SetNumber("N", n++);
      table.SetNumber("ID", row.id);
      table.SetText("ABREV", row.abbrev);
      table.Post();
    }
    table.Close();
  }

  // Every record of the model in its working table, in model order, with
  // the texts the window shows above a one-entity grid.
  void WriteModelTables() {
    const std::pair<EntityTable, const char*> files[] = {
        {EntityTable::Teachers, "prof.dbf"}, {EntityTable::Groups, "grup.DBF"}, {EntityTable::Rooms, "aula.DBF"}};
    for (const auto& [kind, file] : files) {
      dbase::Table table;
      table.SetDatabaseName(DatabaseRozedu);
      table.SetTableName(file);
      table.Open();
      for (int i = 0; i < Model().Count(kind); ++i) {
        const EntityRecord& record = *Model().GetEntity(kind, i);
        if (record.ID == NoEntry) continue;
        table.Append();
        table.SetNumber("N", i + 1);
        table.SetNumber("ID", i);
        table.SetText("ABREV", FieldText(record.ABREV));
        if (kind == EntityTable::Groups) {
          table.SetText("TURNO", FieldText(record.TURNO));
          table.SetText("NIVEL", FieldText(record.NIVEL));
          table.SetText("GRUPO", FieldText(record.GRUPO));
          table.SetText("CURSO", FieldText(record.CURSO));
        } else {
          table.SetText("NOMBRE", FieldText(record.NOMBRE));
        }
        table.Post();
      }
      table.Close();
    }
  }

  // The small real school, placed by the generator (seed 1), with its
  // tables written.
  void SolvedSmallSchool() {
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
    HeadlessRunHost host;
    host.Settings = ConditionSettings(RunConditions::Designed, 4, false);
    SetRunHost(&host);
    InjectRandomSeed(1);
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    SetRunHost(nullptr);
    WriteModelTables();
  }

  TMarcoSoluc* Window(int slot) const { return dynamic_cast<TMarcoSoluc*>(window_->ListaMarcoSoluc(slot)); }
  void ShowPage(TMarcoSoluc* window, const char* page) {
    window->PageControl()->setCurrentWidget(FindNamed<QWidget>(window, page));
  }
  // The main window on screen and active, the solution panel half its
  // height.
  void ShowMainWindow() {
    window_->resize(1280, 900);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->LayoutClick(window_->Command("SBLayout1"));
  }
  bool ButtonShown(const char* name) const { return window_->Command(name)->isVisible(); }
  // The session panel the solution windows dock in the main window, and
  // the summary it shows.
  static TFormInfoSesion* Panel() { return dynamic_cast<TFormInfoSesion*>(LiveForm(QStringLiteral("FormInfoSesion"))); }
  static QString Hours() { return Panel() ? Panel()->LabHoras()->text() : QString(); }

  bool autoReorganise_ = true;
};

