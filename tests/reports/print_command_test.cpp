// The print command in the main window: what the user looks at (the
// workspace entered, its page, the focused error list, the incidents
// window) chooses the report; in a solution window on a one-entity page it
// prints every timetable of the view in the order of the window's table,
// which the preview exports to a PDF.
#include "reports/print_command.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/text_utilities.h"
#include "generation/incidents_dialog.h"
#include "platform/file_system.h"
#include "reports/pdf_words.h"
#include "reports/report_preview.h"
#include "reports/report_school.h"
#include "shell/workspace_doubles.h"
#include "solution/solution_window.h"
#include "support/ui/ui_harness.h"

namespace report {
namespace {

using pdf_words::RunTool;
using pdf_words::Word;
using pdf_words::Words;

// Counts the previews that open and closes them.
class PreviewCloser {
 public:
  explicit PreviewCloser(std::function<void(ReportPreview&)> act = {})
      : watch_([act](QPrintPreviewDialog& dialog) {
          auto* preview = dynamic_cast<ReportPreview*>(&dialog);
          if (preview && act) act(*preview);
          dialog.reject();
        }) {}
  int Count() const { return watch_.Count(); }

 private:
  WhenShown<QPrintPreviewDialog> watch_;
};

class PrintCommandTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    InstallPrintCommand();
  }

  void ShowMainWindow() {
    window_->resize(1000, 700);
    window_->show();
    // The solution panel open, where the user can go.
    window_->SetSolutionPanelHeight(300);
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  void Print() {
    QAction* print = window_->Command("MImprimir");
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
  }
};

TEST_F(PrintCommandTest, WhatTheMainWindowShowsChoosesTheReport) {
  EXPECT_EQ(ChooseShownReport(*window_).Report, ReportKind::None) << "no workspace yet";
  OpenWorkspaces();
  ShowMainWindow();
  const auto dataOn = [&](const char* tab, const char* focus) {
    return [=, this] {
      Data()->Pages()->setCurrentWidget(FindNamed<QWidget>(Data(), tab));
      FindNamed<QWidget>(Data(), focus)->setFocus();
    };
  };
  const auto solutionOn = [&](const char* tab) {
    return [=, this] {
      Solution(0)->ShowPage(tab);
      QWidget* page = Solution(0)->Pages()->currentWidget();
      page->setFocusPolicy(Qt::StrongFocus);
      page->setFocus();
    };
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    ReportKind report;
    bool ask = false;
    bool refresh = false;
  };
  const Case cases[] = {
      {"subject names", dataOn("TabNomAsg", "DBGridNomAsg"), ReportKind::TableList},
      {"teachers' data", dataOn("TabProfes", "DBGridNomAsg"), ReportKind::TableList, true},
      {"the error list focused", dataOn("TabAsig", "gridErrores"), ReportKind::ErrorList, false, true},
      {"one room", solutionOn("TabAula"), ReportKind::EntityTimetables},
      {"one group", solutionOn("TabGrupo"), ReportKind::EntityTimetables},
      {"all teachers", solutionOn("TabProfes"), ReportKind::CombinedTimetables},
      {"comments", solutionOn("TabComent"), ReportKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const PrintChoice choice = ChooseShownReport(*window_);
    EXPECT_EQ(choice.Report, c.report);
    EXPECT_EQ(choice.AskSubjectList, c.ask);
    EXPECT_EQ(choice.RefreshPreferences, c.refresh);
  }

  // The incidents window active lists the incidents, whatever is shown.
  solutionOn("TabProfe")();
  {
    TFormIncidencias incidents(window_.get());
    incidents.show();
    QApplication::setActiveWindow(&incidents);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&incidents));
    EXPECT_EQ(ChooseShownReport(*window_).Report, ReportKind::IncidentList);
  }
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  EXPECT_EQ(ChooseShownReport(*window_).Report, ReportKind::EntityTimetables);
}

TEST_F(PrintCommandTest, ReportsStillToComeAskNothingAndShowNothing) {
  OpenWorkspaces();
  ShowMainWindow();
  PreviewCloser previews;
  // The teachers' tab would ask whether to list the subjects, for two
  // reports that do not exist yet.
  window_->EnterDataWorkspace();
  Data()->Pages()->setCurrentWidget(FindNamed<QWidget>(Data(), "TabProfes"));
  Print();
  window_->EnterSolutionWorkspace(0);
  Solution(0)->ShowPage("TabGrupos");
  Print();
  // A solution window of another kind than the program's prints nothing.
  Solution(0)->ShowPage("TabProfe");
  Print();
  QApplication::processEvents();
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(previews.Count(), 0);
}

// The small school of the report tests in a real solution window, whose
// tables list the teachers and groups in an order of their own.
class SolutionPrintTest : public PrintCommandTest {
 protected:
  void SetUp() override {
    PrintCommandTest::SetUp();
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
    school_ = report_school::MakeSchool();
    ASSERT_TRUE(platform::WriteFileAtomically(platform::IniFilePath(), "[Centro]\r\nNombre=IES Prueba\r\n"));
    WriteTable("prof.dbf", {{ToBeChosen, "*"}, {school_.pepe, "PEPE"}, {school_.nuevo, "*NUEVO"},
                            {school_.ana, "ANA"}, {school_.luis, "LUIS"}});
    WriteTable("grup.DBF", {{school_.g1C, "1C"}, {school_.g1A, "1A"}, {school_.g1B, "1B"}});
    WriteTable("aula.DBF", {{school_.r1, "R1"}, {school_.r2, "R2"}});
    window_->OpenSolutionWorkspace();
    window_->EnterSolutionWorkspace(0);
    solution_ = dynamic_cast<TMarcoSoluc*>(window_->MarcoSoluc());
    ASSERT_NE(solution_, nullptr);
  }

  struct Row {
    int32_t id;
    const char* abbrev;
  };
  void WriteTable(const char* file, const std::vector<Row>& rows) {
    dbase::Table table;
    table.SetDatabaseName(DatabaseRozedu);
    table.SetTableName(file);
    table.Open();
    int n = 1;
    for (const Row& row : rows) {
      table.Append();
      table.SetNumber("N", n++);
      table.SetNumber("ID", row.id);
      table.SetText("ABREV", row.abbrev);
      table.Post();
    }
    table.Close();
  }

  void ShowPage(const char* page) { solution_->PageControl()->setCurrentWidget(FindNamed<QWidget>(solution_, page)); }

  report_school::School school_{};
  TMarcoSoluc* solution_ = nullptr;
};

TEST_F(SolutionPrintTest, TheShownViewGivesItsLayoutTableOrderAndTimetable) {
  ShowPage("TabProfe");
  EntityTimetablePrint print = ShownTimetablesPrint(*solution_);
  EXPECT_EQ(print.PrintKind, PrintTeachers);
  EXPECT_EQ(print.Layout, &CellLayouts[SingleTeacherLayout]);
  // Every row counts for the numbers, the undetermined teacher too.
  EXPECT_EQ(print.Entities, (std::vector<int32_t>{-1, school_.pepe, school_.nuevo, school_.ana, school_.luis}));
  EXPECT_EQ(print.CurrentAbbrev, "PEPE") << "the window passes over the \"*\" row";
  EXPECT_EQ(print.CentreName, "IES Prueba");

  ShowPage("TabAula");
  solution_->TablaAula().Last();
  print = ShownTimetablesPrint(*solution_);
  EXPECT_EQ(print.PrintKind, PrintRooms);
  EXPECT_EQ(print.Layout, &CellLayouts[SingleRoomLayout]);
  EXPECT_EQ(print.CurrentAbbrev, "R2");

  ShowPage("TabGrupos");
  EXPECT_EQ(ShownTimetablesPrint(*solution_).PrintKind, 0) << "not a one-entity view";
}

TEST_F(SolutionPrintTest, PrintingAGroupsPageExportsEveryGroupsTimetable) {
  ShowPage("TabGrupo");
  solution_->TablaGrup().Next();
  ASSERT_EQ(solution_->CurrentEntity(), school_.g1A);
  CellLayouts[SingleGroupLayout].Layout.OnePerSheet = 1;
  const std::string pdf = platform::JoinPath(folder_.Path(), "grupos.pdf");
  int documentPages = 0;
  PreviewCloser previews([&](ReportPreview& preview) {
    documentPages = static_cast<int>(preview.Document().Pages.size());
    EXPECT_TRUE(preview.ExportAction()->isEnabled());
    EXPECT_TRUE(preview.ExportPdf(QString::fromStdString(pdf)));
  });
  Print();
  ASSERT_EQ(previews.Count(), 1);
  EXPECT_EQ(documentPages, 3);

  // One page per group in the table's order: 1C, 1A, 1B.
  const std::vector<std::vector<Word>> pages = Words(pdf);
  ASSERT_EQ(pages.size(), 3u);
  const auto has = [](const std::vector<Word>& words, const char* text) {
    return std::any_of(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
  };
  EXPECT_TRUE(has(pages[0], "1C") && has(pages[1], "1A") && has(pages[2], "1B"));
  EXPECT_TRUE(has(pages[0], "IES") && has(pages[0], "Prueba")) << "the school's name in the head";

  // 1A's Lengua stands in Wednesday's column, in the row of its hour 2.
  const std::vector<Word>& words = pages[1];
  const std::optional<Word> len = pdf_words::First(words, "LEN");
  const std::optional<Word> monday = pdf_words::First(words, "LUNES");
  const std::optional<Word> wednesday = pdf_words::First(words, "MIERCOLES");
  const std::optional<Word> thursday = pdf_words::First(words, "JUEVES");
  ASSERT_TRUE(len && monday && wednesday && thursday);
  ASSERT_NO_FATAL_FAILURE(pdf_words::ExpectInCell(words, *len, *monday, *wednesday, *thursday, "2", "3"));
  const QString second = RunTool("pdftotext", {"-layout", "-f", "2", "-l", "2", QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(second.contains(QString::fromUtf8("Nº 2")) && second.contains("P.: 2")) << second.toStdString();
}

}  // namespace
}  // namespace report
