// The print command in the main window: what the user looks at (the
// workspace entered, its page, the focused error list, the incidents
// window) chooses the report; in a solution window on a one-entity page it
// asks for the selection and prints the timetables of the view in the
// order of the window's table, which the preview exports to a PDF. And the
// solution window's other layout command, the cell editor.
#include "reports/print_command.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QToolButton>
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
#include "reports/cell_layout_dialog.h"
#include "reports/print_selection_dialog.h"
#include "reports/report_school.h"
#include "shell/workspace_doubles.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "widgets/model_change_hub.h"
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

  // The workspaces bring the commands up to date on every page change; the
  // stand-ins do not.
  void Print() {
    window_->UpdateActions();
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
  // "&Imprimir" is enabled only where the report exists in the program:
  // the timetables so far.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    ReportKind report;
    bool printable;
    bool ask = false;
    bool refresh = false;
  };
  const Case cases[] = {
      {"subject names", dataOn("TabNomAsg", "DBGridNomAsg"), ReportKind::TableList, false},
      {"teachers' data", dataOn("TabProfes", "DBGridNomAsg"), ReportKind::TableList, false, true},
      {"the error list focused", dataOn("TabAsig", "gridErrores"), ReportKind::ErrorList, false, false, true},
      {"one room", solutionOn("TabAula"), ReportKind::EntityTimetables, true},
      {"one group", solutionOn("TabGrupo"), ReportKind::EntityTimetables, true},
      {"all teachers", solutionOn("TabProfes"), ReportKind::CombinedTimetables, true},
      {"unplaced sessions", solutionOn("TabSinColocar"), ReportKind::SessionList, false},
      {"comments", solutionOn("TabComent"), ReportKind::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const PrintChoice choice = ChooseShownReport(*window_);
    EXPECT_EQ(choice.Report, c.report);
    EXPECT_EQ(choice.AskSubjectList, c.ask);
    EXPECT_EQ(choice.RefreshPreferences, c.refresh);
    for (const char* command : {"MImprimir", "MImprimir0"}) {
      EXPECT_EQ(window_->Command(command)->isEnabled(), c.printable) << command;
    }
    EXPECT_EQ(FindNamed<QToolButton>(window_.get(), "SpeedButton9")->isEnabled(), c.printable);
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
  // Where the report does not exist yet the command is disabled, and
  // triggered anyway it does nothing.
  const auto printAnyway = [&] {
    window_->UpdateActions();
    EXPECT_FALSE(window_->Command("MImprimir")->isEnabled());
    window_->Command("MImprimir")->trigger();
  };
  // The teachers' tab would ask whether to list the subjects, for two
  // reports that do not exist yet.
  window_->EnterDataWorkspace();
  Data()->Pages()->setCurrentWidget(FindNamed<QWidget>(Data(), "TabProfes"));
  printAnyway();
  window_->EnterSolutionWorkspace(0);
  Solution(0)->ShowPage("TabSinColocar");
  printAnyway();
  // A solution window of another kind than the program's prints nothing,
  // though its page would have a report.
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
    InstallCellLayoutCommand();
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

  // The print selection dialog answered as the user would: `fill` sets it,
  // then OK or Cancel.
  static std::function<void(TFormSelecImprimir&)> Answer(bool ok, std::function<void(TFormSelecImprimir&)> fill = {}) {
    return [ok, fill](TFormSelecImprimir& dialog) {
      if (fill) fill(dialog);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, ok ? "BOK" : "BCancelar"), Qt::LeftButton);
    };
  }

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
  {
    // Cancel in the selection prints nothing.
    WhenShown<TFormSelecImprimir> selection(Answer(false));
    Print();
    QApplication::processEvents();
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(previews.Count(), 0);
  }
  WhenShown<TFormSelecImprimir> selection(Answer(true));
  Print();
  ASSERT_EQ(selection.Count(), 1);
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

// On the all-groups page "&Imprimir" asks for the selection and previews
// every group as a row of one table, in the window's order; Cancel prints
// nothing, and a draft's colour choice holds for that print only.
TEST_F(SolutionPrintTest, AllGroupsPrintAsOneTableInTheWindowsOrder) {
  ShowPage("TabGrupos");
  CombinedTimetablesPrint shown = ShownCombinedPrint(*solution_);
  EXPECT_EQ(shown.PrintKind, PrintAllGroups);
  EXPECT_EQ(shown.Layout, &CellLayouts[AllGroupsLayout]);
  EXPECT_EQ(shown.Rows, (std::vector<int32_t>{school_.g1C, school_.g1A, school_.g1B}));
  {
    WhenShown<TFormSelecImprimir> selection(Answer(false));
    PreviewCloser previews;
    Print();
    QApplication::processEvents();
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(previews.Count(), 0);
  }
  const std::string pdf = platform::JoinPath(folder_.Path(), "todos.pdf");
  QString caption;
  WhenShown<TFormSelecImprimir> selection(Answer(true, [&](TFormSelecImprimir& dialog) {
    caption = dialog.windowTitle();
    FindNamed<QCheckBox>(&dialog, "CBBorrador")->setChecked(true);
  }));
  PreviewCloser previews([&](ReportPreview& preview) { EXPECT_TRUE(preview.ExportPdf(QString::fromStdString(pdf))); });
  Print();
  ASSERT_EQ(selection.Count(), 1);
  ASSERT_EQ(previews.Count(), 1);
  EXPECT_EQ(caption.toStdString(), "Selección de horarios de grupos");
  const CellLayout& layout = CellLayouts[AllGroupsLayout].Layout;
  EXPECT_EQ(layout.Draft, 1);
  EXPECT_EQ(layout.InColour, 1) << "put back after the preview";

  const std::vector<std::vector<Word>> pages = Words(pdf);
  ASSERT_FALSE(pages.empty());
  const std::vector<Word>& words = pages[0];
  const std::optional<Word> first = pdf_words::First(words, "1C");
  const std::optional<Word> second = pdf_words::First(words, "1A");
  const std::optional<Word> third = pdf_words::First(words, "1B");
  ASSERT_TRUE(first && second && third);
  EXPECT_LT(first->yMin, second->yMin);
  EXPECT_LT(second->yMin, third->yMin);
  EXPECT_TRUE(pdf_words::First(words, "LUNES") && pdf_words::First(words, "IES")) << "the day row and the centre";
}

TEST_F(SolutionPrintTest, TheSelectionPrintsLandscapePagesOneTimetableEach) {
  ShowPage("TabProfe");
  const std::string pdf = platform::JoinPath(folder_.Path(), "apaisado.pdf");
  QString caption;
  WhenShown<TFormSelecImprimir> selection(Answer(true, [&](TFormSelecImprimir& dialog) {
    caption = dialog.windowTitle();
    QRadioButton* landscape = FindNamed<QRadioButton>(&dialog, "RGOrienta1");
    QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(8, landscape->height() / 2));
    EXPECT_EQ(FindNamed<QLineEdit>(&dialog, "EditAncho")->text(), "297");
    EXPECT_EQ(FindNamed<QLineEdit>(&dialog, "EditAlto")->text(), "210");
    FindNamed<QCheckBox>(&dialog, "CBUnoSolo")->setChecked(true);
  }));
  PreviewCloser previews([&](ReportPreview& preview) { EXPECT_TRUE(preview.ExportPdf(QString::fromStdString(pdf))); });
  Print();
  ASSERT_EQ(selection.Count(), 1);
  ASSERT_EQ(previews.Count(), 1);
  EXPECT_EQ(caption.toStdString(), "Selección de profesores");
  const CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  EXPECT_EQ(layout.Orientation, 1);
  EXPECT_EQ(layout.OnePerSheet, 1);

  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  // 841.89 x 595.28 points, rounded by some versions of the tool.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.89)? x 595(\\.28)? pts"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << "Pepe, Ana and Luis; the stars are skipped";
  const std::vector<std::vector<Word>> pages = Words(pdf);
  ASSERT_EQ(pages.size(), 3u);
  const char* const order[] = {"PEPE", "ANA", "LUIS"};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pdf_words::First(pages[p], order[p])) << order[p];
    EXPECT_TRUE(pdf_words::First(pages[p], "VIERNES")) << "every day on every page";
  }
}

TEST_F(SolutionPrintTest, TheCellEditorLaysTheViewOutAgainWhateverItsAnswer) {
  ShowPage("TabGrupo");
  QAction* command = window_->Command("SpeedButtonConfCelda");
  ASSERT_TRUE(command->isEnabled());
  TimetableGrid* grid = solution_->CurrentGrid();
  const int narrow = grid->Geometry().ColumnWidth(1);
  // The large model widens the cells at once; it stands after Cancel.
  QString caption;
  WhenShown<TFormConfCelda> editor([&](TFormConfCelda& dialog) {
    caption = dialog.windowTitle();
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BDefecto2"), Qt::LeftButton);
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelar"), Qt::LeftButton);
  });
  command->trigger();
  ASSERT_EQ(editor.Count(), 1);
  EXPECT_EQ(caption, QString::fromUtf8("Configuración de celda de Grupo"));
  EXPECT_EQ(CellLayouts[SingleGroupLayout].Layout.CellWidth, 172);
  EXPECT_EQ(grid->Geometry().ColumnWidth(1), narrow + 172 - 92);
  EXPECT_EQ(CellLayouts[SingleTeacherLayout].Layout.CellWidth, 92) << "only the view's layout";

  // Without a solution the command is not offered.
  Model().SolutionPresent = false;
  ChangeHub().NotifyTimetableChanged();
  EXPECT_FALSE(command->isEnabled());
}

}  // namespace
}  // namespace report
