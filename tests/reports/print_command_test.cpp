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
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dataentry/data_window_fixture.h"
#include "widgets/data_grid.h"
#include "engine/model/text_utilities.h"
#include "engine/search/incident_list.h"
#include "generation/incidents_dialog.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "reports/pdf_words.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/cell_layout_dialog.h"
#include "reports/paper_dialog.h"
#include "reports/print_selection_dialog.h"
#include "reports/rules/list_report.h"
#include "storage/incident_table.h"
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
  // "&Imprimir" is enabled on every page that has a report.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    ReportKind report;
    bool printable;
    bool ask = false;
    bool refresh = false;
  };
  const Case cases[] = {
      {"subject names", dataOn("TabNomAsg", "DBGridNomAsg"), ReportKind::TableList, true},
      {"teachers' data", dataOn("TabProfes", "DBGridNomAsg"), ReportKind::TableList, true, true},
      {"the error list focused", dataOn("TabAsig", "gridErrores"), ReportKind::ErrorList, true, false, true},
      {"one room", solutionOn("TabAula"), ReportKind::EntityTimetables, true},
      {"one group", solutionOn("TabGrupo"), ReportKind::EntityTimetables, true},
      {"all teachers", solutionOn("TabProfes"), ReportKind::CombinedTimetables, true},
      {"unplaced sessions", solutionOn("TabSinColocar"), ReportKind::SessionList, true},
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
    EXPECT_TRUE(preview.ExportPdf(pdf));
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
  PreviewCloser previews([&](ReportPreview& preview) { EXPECT_TRUE(preview.ExportPdf(pdf)); });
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
  PreviewCloser previews([&](ReportPreview& preview) { EXPECT_TRUE(preview.ExportPdf(pdf)); });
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

// The program's own windows over a real school: what "&Imprimir" does in
// each place the user can be.
class PrintContextsTest : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    InstallPrintCommand();
    // 25/03/2024 09:05 on the clock of the machine, whatever its time zone.
    SetReportClock([] {
      std::tm local{};
      local.tm_year = 2024 - 1900;
      local.tm_mon = 2;
      local.tm_mday = 25;
      local.tm_hour = 9;
      local.tm_min = 5;
      local.tm_isdst = -1;
      return std::mktime(&local);
    });
  }
  void TearDown() override {
    SetReportClock({});
    DataWindowFixture::TearDown();
  }

  // The solution window of slot 0, open below the data window.
  TMarcoSoluc* OpenSolution() {
    main_->OpenSolutionWorkspace();
    main_->SetSolutionPanelHeight(400);
    return dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
  }

  // A click on the tab of `page`, as the user makes it.
  static void ClickPageTab(QTabWidget* pages, QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
  }

  // What pressing "&Imprimir" showed: the preview's title and pages, or
  // the message said (the entity tabs' question left out).
  struct Shown {
    int Previews = 0;
    std::string Title;
    int Pages = 0;
    std::vector<std::string> Texts;  // of the first page
    int Selections = 0;              // the timetables' print selection, cancelled
    std::string Notice;              // said in the preview
    bool NoticeShown = false;        // in a line of its own, below the tool bar
    std::string Message;
    ReportDocument Document;
    // The control the selection had the focus on when it stayed open after
    // OK (a choice the print refused); empty when it closed.
    std::string StayedOn;
  };
  // `answer` answers the entity tabs' question; `selectionOk` confirms the
  // timetables' print selection instead of cancelling it, after `choose`
  // has made its choice in the dialog.
  Shown Press(QAction* command, bool paperOk = true, PaperDialogItems items = {},
              std::optional<platform::MessageAnswer> answer = {}, bool selectionOk = false,
              const std::function<void(TFormSelecImprimir&)>& choose = {}) {
    Shown shown;
    ui_.Clear();
    if (answer) ui_.QueueAnswer(*answer);
    WhenShown<TFormConfImp> paper([paperOk, items](TFormConfImp& dialog) {
      dialog.SetItems(items);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, paperOk ? "BOK" : "BitBtn1"), Qt::LeftButton);
    });
    WhenShown<QPrintPreviewDialog> preview([&shown](QPrintPreviewDialog& dialog) {
      if (auto* report = dynamic_cast<ReportPreview*>(&dialog)) {
        shown.Document = report->Document();
        shown.Title = report->Document().Title;
        shown.Pages = static_cast<int>(report->Document().Pages.size());
        if (shown.Pages > 0) shown.Texts = PageTexts(report->Document().Pages[0]);
        shown.Notice = report->Document().Notice;
        const QToolBar* bar = report->findChild<QToolBar*>();
        shown.NoticeShown = report->Notice() && report->Notice()->isVisible() && bar &&
                            report->Notice()->geometry().top() >= bar->geometry().bottom() &&
                            report->Notice()->text() == platform::ToQString(shown.Notice);
      }
      dialog.reject();
    });
    WhenShown<TFormSelecImprimir> selection([selectionOk, &choose, &shown](TFormSelecImprimir& dialog) {
      if (choose) choose(dialog);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, selectionOk ? "BOK" : "BCancelar"), Qt::LeftButton);
      if (!dialog.isVisible()) return;
      // The dialog's own focus: whether the offscreen platform has made it
      // the active window yet is no part of what is checked.
      const QWidget* focus = dialog.focusWidget();
      shown.StayedOn = focus ? focus->objectName().toStdString() : "?";
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelar"), Qt::LeftButton);
    });
    command->trigger();
    QApplication::processEvents();
    shown.Previews = preview.Count();
    shown.Selections = selection.Count();
    for (const auto& message : ui_.Messages()) {
      if (message.buttons != platform::MessageButtons::YesNo) shown.Message = message.text;
    }
    return shown;
  }
};

TEST_F(PrintContextsTest, EachPlacePrintsItsReportOrSaysWhy) {
  QAction* print = main_->Command("MImprimir");
  main_->UpdateActions();
  EXPECT_FALSE(print->isEnabled()) << "the start menu";
  EXPECT_FALSE(main_->Command("MImprimir0")->isEnabled());
  OpenSchool("small-school.DAT");
  QApplication::setActiveWindow(main_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));

  const auto tab = [this](DataPage page) { return [this, page] { ClickTab(page); }; };
  TMarcoSoluc* solution = nullptr;
  // The user clicks the page's tab (and the tab of "Otros informes"), which
  // takes them into the solution window from wherever they were.
  const auto solutionPage = [&](const char* page, const char* other = nullptr) {
    return [=, this, &solution] {
      if (!solution) solution = OpenSolution();
      ASSERT_NE(solution, nullptr);
      ClickPageTab(solution->PageControl(), FindNamed<QWidget>(solution, page));
      if (other) ClickPageTab(solution->PageControlOtros(), FindNamed<QWidget>(solution, other));
    };
  };
  const std::string nothing = ": no hay nada que imprimir.";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool enabled;
    std::optional<platform::MessageAnswer> question;  // the entity tabs' question, answered
    const char* preview;                              // the preview's title
    std::string message;                              // or how what is said ends
    bool timetables = false;                          // the print selection opens instead
    bool selectionOk = false;                         // and is confirmed
  };
  const Case cases[] = {
      {"subject names", tab(DataPage::TabNomAsg), true, {}, "Lista de nombres de asignaturas", {}},
      {"teachers with their lines", tab(DataPage::TabProfes), true, platform::MessageAnswer::Yes,
       "Lista de profesores", {}},
      {"teachers as a list", tab(DataPage::TabProfes), true, platform::MessageAnswer::No, "Lista de profesores", {}},
      {"groups", tab(DataPage::TabGrupos), true, platform::MessageAnswer::No, "Lista de grupos", {}},
      {"rooms: the school has none", tab(DataPage::TabAulas), true, platform::MessageAnswer::Yes, nullptr,
       "Lista de aulas" + nothing},
      {"subject lines", tab(DataPage::TabAsig), true, {}, "Lista de asignaturas", {}},
      {"connections", tab(DataPage::TabConex), true, {}, "Conexi\xF3nes", {}},
      {"departments", tab(DataPage::TabDepart), false, {}, nullptr, {}},
      {"the cross table",
       [this] {
         Model().Parameters.UseTeacherGroupRoomView = 1;
         data_->PonerTextos();
         ClickTab(DataPage::TabPGA);
       },
       true, {}, "Cuadro de asignaturas por profesor y grupo", {}},
      {"the preference summary, nothing counted yet", tab(DataPage::TabResPref), true, {}, nullptr,
       "Recuento de preferencias" + nothing},
      {"the preference summary of the teachers",
       [this] { QTest::mouseClick(FindNamed<QPushButton>(data_, "BPrefProf"), Qt::LeftButton); }, true, {},
       "Recuento de preferencias", {}},
      {"the comment", tab(DataPage::TabComent), false, {}, nullptr, {}},
      {"one teacher's timetable", solutionPage("TabProfe"), true, {}, nullptr, {}, true},
      {"all teachers' timetables", solutionPage("TabProfes"), true, {}, nullptr, {}, true},
      {"one room's timetable: the school has none", solutionPage("TabAula"), true, {}, nullptr,
       "Horarios" + nothing, true, true},
      {"all rooms' timetables: the school has none", solutionPage("TabAulas"), true, {}, nullptr,
       "Horarios" + nothing, true, true},
      // The data set has no timetable yet: each page fills its list from it.
      {"unplaced sessions", solutionPage("TabSinColocar"), true, {}, "Sesiones sin colocar", {}},
      {"placed sessions", solutionPage("TabColocadas"), true, {}, nullptr, "Sesiones colocadas" + nothing},
      {"fixed sessions", solutionPage("TabOtros", "TabFijas"), true, {}, nullptr, "Sesiones fijadas" + nothing},
      {"teachers' statistics", solutionPage("TabOtros", "TabInfHorProf"), true, {}, "Informe de horarios de profesores",
       {}},
      {"teachers' free hours", solutionPage("TabOtros", "TabProfDisp"), true, {},
       "Disponibilidad de horas de profesores", {}},
      {"rooms' free hours: the school has none", solutionPage("TabOtros", "TabAulasDisp"), true, {}, nullptr,
       "Disponibilidad de horas de aulas" + nothing},
      {"the solution's comments", solutionPage("TabComent"), false, {}, nullptr, {}},
      {"the error list", [this] {
         // A line of a group the school does not have, found by the check.
         dbase::Table& lines = DataMod->TablaAsig;
         lines.First();
         lines.Edit();
         lines.SetText("GRUP", "ZZZ");
         lines.Post();
         ASSERT_NE(data_->ComprobarDatos(), 0);
         data_->GridErrores()->setFocus();
       },
       true, {}, "Errores", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previews and dialogs of the case before have closed.
    QApplication::setActiveWindow(main_.get());
    c.arrange();
    QApplication::processEvents();
    EXPECT_EQ(print->isEnabled(), c.enabled);
    EXPECT_EQ(main_->Command("MImprimir0")->isEnabled(), c.enabled);
    EXPECT_EQ(FindNamed<QToolButton>(main_.get(), "SpeedButton9")->isEnabled(), c.enabled);
    // Every tool button shows what its menu item will show when the menu
    // opens (and sets the states afresh): none is left as it was before.
    std::map<std::string, bool> shownStates;
    for (QToolButton* button : main_->SpeedBarInicio()->findChildren<QToolButton*>()) {
      shownStates[button->objectName().toStdString()] = button->isEnabled();
    }
    main_->UpdateActions();
    for (QToolButton* button : main_->SpeedBarInicio()->findChildren<QToolButton*>()) {
      EXPECT_EQ(shownStates[button->objectName().toStdString()], button->isEnabled()) << button->objectName().toStdString();
    }
    if (!c.enabled) continue;
    const Shown shown = Press(print, true, {}, c.question, c.selectionOk);
    if (c.preview) {
      EXPECT_EQ(shown.Previews, 1);
      EXPECT_EQ(shown.Title, c.preview);
      EXPECT_EQ(shown.Message, "");
    } else {
      EXPECT_EQ(shown.Previews, 0);
      EXPECT_TRUE(shown.Message.ends_with(c.message)) << shown.Message;
    }
    EXPECT_EQ(shown.Selections, c.timetables ? 1 : 0);
    if (c.question == platform::MessageAnswer::Yes && c.preview) {
      EXPECT_EQ(shown.Pages, DataMod->TablaProf.RowCount()) << "a page per teacher";
    }
  }
}

// A choice in the print selection that keeps no timetable, single or
// combined, of teachers or of groups: the user is told, no page is
// printed, not even the bare headers, and the dialog stays open on the
// choice to make again.
TEST_F(PrintContextsTest, AChoiceThatSelectsNoTimetableSaysSoAndPrintsNothing) {
  OpenSchool("primaria.DAT");
  QApplication::setActiveWindow(main_.get());
  QAction* print = main_->Command("MImprimir");
  TMarcoSoluc* solution = OpenSolution();
  ASSERT_NE(solution, nullptr);
  const auto typed = [](const char* name, const char* text) {
    return [=](TFormSelecImprimir& dialog) {
      auto* edit = FindNamed<QLineEdit>(&dialog, name);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
    };
  };
  const std::function<void(TFormSelecImprimir&)> choices[] = {
      {},  // everything: the place prints
      typed("EdAbrevHorarios", "ZZZQ"),
      [&](TFormSelecImprimir& dialog) {
        typed("EdDesde", "500")(dialog);
        typed("EdHasta", "600")(dialog);
        // The focus elsewhere when OK is pressed.
        FindNamed<QLineEdit>(&dialog, "EditMargenSup")->setFocus();
      },
  };
  const char* const stayedOn[] = {"", "EdAbrevHorarios", "EdDesde"};
  for (const char* page : {"TabProfe", "TabProfes", "TabGrupo", "TabGrupos"}) {
    for (std::size_t c = 0; c < std::size(choices); ++c) {
      SCOPED_TRACE(std::string(page) + ", choice " + std::to_string(c));
      QApplication::setActiveWindow(main_.get());
      ClickPageTab(solution->PageControl(), FindNamed<QWidget>(solution, page));
      QApplication::processEvents();
      const Shown shown = Press(print, true, {}, {}, true, choices[c]);
      EXPECT_EQ(shown.Selections, 1);
      if (c == 0) {
        EXPECT_EQ(shown.Previews, 1);
        EXPECT_GT(shown.Pages, 0);
        EXPECT_EQ(shown.Message, "");
      } else {
        EXPECT_EQ(shown.Previews, 0) << shown.Pages << " pages";
        EXPECT_EQ(shown.Message, "Horarios: no hay nada que imprimir.");
      }
      EXPECT_EQ(shown.StayedOn, stayedOn[c]);
    }
  }
  // A paper the week's days do not fit is said alike, the dialog staying on
  // the paper; cancelled then, the layout keeps its columns.
  ClickPageTab(solution->PageControl(), FindNamed<QWidget>(solution, "TabProfe"));
  QApplication::processEvents();
  const int columns = solution->CurrentLayout()->Layout.Columns;
  const Shown shown = Press(print, true, {}, {}, true, typed("EditColumnas", "9"));
  EXPECT_EQ(shown.Previews, 0);
  EXPECT_NE(shown.Message, "");
  EXPECT_EQ(shown.StayedOn, "CBTamPapel");
  EXPECT_EQ(solution->CurrentLayout()->Layout.Columns, columns);
}

// Every list of a real school on A3 landscape and on A4 upright, read back
// from its PDF: on the first page each heading and each text stands whole
// inside its column, clear of its neighbours, within the printable width;
// a column the paper cannot hold is left out whole, and the page itself
// names it.
TEST_F(PrintContextsTest, EveryListPrintsItsTextsWholeInsideTheirColumns) {
  OpenSchool("primaria.DAT");
  QApplication::setActiveWindow(main_.get());
  QAction* print = main_->Command("MImprimir");
  const auto tab = [this](DataPage page) { return [this, page] { ClickTab(page); }; };
  TMarcoSoluc* solution = nullptr;
  const auto solutionPage = [&](const char* page, const char* other = nullptr) {
    return [=, this, &solution] {
      if (!solution) solution = OpenSolution();
      ASSERT_NE(solution, nullptr);
      ClickPageTab(solution->PageControl(), FindNamed<QWidget>(solution, page));
      if (other) ClickPageTab(solution->PageControlOtros(), FindNamed<QWidget>(solution, other));
    };
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::optional<platform::MessageAnswer> question;  // the entity tabs' question, answered
  };
  const Case cases[] = {
      {"subject names", tab(DataPage::TabNomAsg), {}},
      {"teachers", tab(DataPage::TabProfes), platform::MessageAnswer::No},
      {"teachers with their lines", tab(DataPage::TabProfes), platform::MessageAnswer::Yes},
      {"groups", tab(DataPage::TabGrupos), platform::MessageAnswer::No},
      {"groups with their lines", tab(DataPage::TabGrupos), platform::MessageAnswer::Yes},
      {"subject lines", tab(DataPage::TabAsig), {}},
      {"connections", tab(DataPage::TabConex), {}},
      {"the cross table",
       [this] {
         Model().Parameters.UseTeacherGroupRoomView = 1;
         data_->PonerTextos();
         ClickTab(DataPage::TabPGA);
       },
       {}},
      {"the preference summary",
       [this] {
         ClickTab(DataPage::TabResPref);
         QTest::mouseClick(FindNamed<QPushButton>(data_, "BPrefProf"), Qt::LeftButton);
       },
       {}},
      {"unplaced sessions", solutionPage("TabSinColocar"), {}},
      {"teachers' statistics", solutionPage("TabOtros", "TabInfHorProf"), {}},
  };
  int leftOut = 0;
  for (const PaperDialogItems paper : {PaperDialogItems{1, 1}, PaperDialogItems{0, 0}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (paper.Paper ? " on A3 landscape" : " on A4 upright"));
      QApplication::setActiveWindow(main_.get());
      c.arrange();
      QApplication::processEvents();
      const Shown shown = Press(print, true, paper, c.question);
      ASSERT_EQ(shown.Previews, 1) << shown.Message;
      ASSERT_FALSE(shown.Document.Pages.empty());
      const std::string pdf = folder_.File("list.pdf");
      ASSERT_TRUE(WritePdf(shown.Document, pdf));
      const std::vector<std::vector<Word>> pages = Words(pdf);
      ASSERT_FALSE(pages.empty());
      const PageSetup& setup = shown.Document.Setup;
      const double edge = MillimetresToPixels(setup.MarginLeft) + setup.UsableWidth();
      pdf_words::ExpectTextsWholeAndApart(shown.Document.Pages[0], pages[0], edge);
      for (const Word& w : pages[0]) EXPECT_LE(w.xMax, edge * 0.75 + 0.3) << w.text.toStdString();
      // The page says what the preview says of the columns left out.
      QStringList printed;
      for (const Word& w : pages[0]) printed << w.text;
      const QString notice = platform::ToQString(shown.Notice).simplified();
      EXPECT_TRUE(printed.join(' ').contains(notice)) << shown.Notice;
      if (!notice.isEmpty()) ++leftOut;
    }
  }
  EXPECT_GE(leftOut, 3) << "A4 upright leaves columns out of the widest lists";
}

// The lists of a real school: each column A4 upright leaves out is named
// in its notice exactly as A3 landscape heads it, whole on one line or two,
// or cut after a whole letter.
TEST_F(PrintContextsTest, TheNoticeNamesAColumnLeftOutAsTheWidePageHeadsItWhole) {
  OpenSchool("primaria.DAT");
  QAction* print = main_->Command("MImprimir");
  struct Case {
    const char* what;
    DataPage page;
    std::optional<platform::MessageAnswer> question;
  };
  const Case cases[] = {
      {"subject lines", DataPage::TabAsig, {}},
      {"teachers with their lines", DataPage::TabProfes, platform::MessageAnswer::Yes},
      {"groups with their lines", DataPage::TabGrupos, platform::MessageAnswer::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QApplication::setActiveWindow(main_.get());
    ClickTab(c.page);
    QApplication::processEvents();
    const Shown wide = Press(print, true, PaperDialogItems{1, 1}, c.question);
    ASSERT_EQ(wide.Previews, 1) << wide.Message;
    EXPECT_EQ(wide.Notice, "") << "A3 landscape shows every column";
    QApplication::setActiveWindow(main_.get());
    const Shown upright = Press(print, true, PaperDialogItems{0, 0}, c.question);
    ASSERT_EQ(upright.Previews, 1) << upright.Message;
    const std::string lead = "las columnas: ";
    const std::size_t from = upright.Notice.find(lead);
    ASSERT_NE(from, std::string::npos) << upright.Notice;
    const std::size_t to = upright.Notice.find(". ", from);
    const std::string names = upright.Notice.substr(from + lead.size(), to - from - lead.size());
    // The headings as the wide page prints them whole, read back from its
    // PDF, the words of a heading of two lines joined by a blank.
    const std::string pdf = folder_.File("lines.pdf");
    ASSERT_TRUE(WritePdf(wide.Document, pdf));
    const std::vector<std::vector<Word>> pages = Words(pdf);
    ASSERT_FALSE(pages.empty());
    std::vector<std::string> headed;
    for (const pdf_words::ReadText& text : pdf_words::ReadTexts(wide.Document.Pages[0], pages[0])) {
      std::string read;
      if (platform::FromQString(text.Text(), read)) headed.push_back(read);
    }
    int named = 0;
    for (std::size_t at = 0; at <= names.size(); ++named) {
      const std::size_t comma = std::min(names.find(", ", at), names.size());
      const std::string name = names.substr(at, comma - at);
      EXPECT_NE(std::find(headed.begin(), headed.end(), name), headed.end()) << name;
      at = comma + 2;
    }
    EXPECT_GE(named, 3);
  }
}

TEST_F(PrintContextsTest, AListLeavesItsTableWhereItWasAndCancelPrintsNothing) {
  OpenSchool("small-school.DAT");
  QApplication::setActiveWindow(main_.get());
  ClickTab(DataPage::TabAsig);
  dbase::Table& lines = DataMod->TablaAsig;
  ASSERT_TRUE(lines.GoToRow(3));
  const dbase::Table::Bookmark before = lines.GetBookmark();
  QAction* print = main_->Command("MImprimir");
  ASSERT_TRUE(print->isEnabled());
  const Shown cancelled = Press(print, false);
  EXPECT_EQ(cancelled.Previews, 0);
  EXPECT_EQ(cancelled.Message, "") << "Cancel says nothing";
  const Shown shown = Press(print);
  ASSERT_EQ(shown.Previews, 1);
  // The header, and the lines' columns titled with the looked-up words (a
  // title too wide for its column cut after a whole letter).
  for (const char* text : {"Lista de asignaturas", "25/03/2024 09:05", "ZedavOzi V14", "Aula1"}) {
    EXPECT_NE(std::find(shown.Texts.begin(), shown.Texts.end(), text), shown.Texts.end()) << text;
  }
  EXPECT_TRUE(std::any_of(shown.Texts.begin(), shown.Texts.end(), [](const std::string& text) {
    return text.size() >= 2 && std::string("Alum").starts_with(text);
  }));
  // The lines' columns do not fit A4 portrait: the preview says so.
  EXPECT_TRUE(shown.Notice.starts_with("No caben en el ancho de la p\xE1gina las columnas: ")) << shown.Notice;
  EXPECT_TRUE(shown.NoticeShown);
  EXPECT_EQ(lines.GetBookmark(), before);
  EXPECT_FALSE(lines.ControlsDisabled());
}

TEST_F(PrintContextsTest, TheIncidentsWindowPrintsItsList) {
  OpenSchool("small-school.DAT");
  RunIncidents().Clear();
  RunIncidents().Add(3, "La asignatura MAT no tiene profesor");
  RunIncidents().Add(1, "La asignatura LEN no tiene profesor");
  ASSERT_TRUE(WriteIncidentTable());
  Shown shown;
  WhenShown<TFormIncidencias> incidents([&](TFormIncidencias& window) {
    QPushButton* button = FindNamed<QPushButton>(&window, "BImprimir");
    EXPECT_TRUE(button->isEnabled());
    // As the user's click finds it: the active window.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    WhenShown<TFormConfImp> paper(
        [](TFormConfImp& dialog) { QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton); });
    WhenShown<QPrintPreviewDialog> preview([&shown](QPrintPreviewDialog& dialog) {
      if (auto* report = dynamic_cast<ReportPreview*>(&dialog)) shown.Texts = PageTexts(report->Document().Pages[0]);
      dialog.reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    shown.Previews = preview.Count();
    window.accept();
  });
  ASSERT_TRUE(TFormIncidencias::Run(main_.get()));
  ASSERT_EQ(incidents.Count(), 1);
  EXPECT_EQ(shown.Previews, 1);
  // Titled as the window's list, in the lines' order.
  const auto at = [&](const char* text) {
    return std::find(shown.Texts.begin(), shown.Texts.end(), text) - shown.Texts.begin();
  };
  EXPECT_LT(at("Lista de incidencias"), at("Advertencias"));
  EXPECT_LT(at("Advertencias"), at("La asignatura LEN no tiene profesor"));
  EXPECT_LT(at("La asignatura LEN no tiene profesor"), at("La asignatura MAT no tiene profesor"));
  EXPECT_LT(at("La asignatura MAT no tiene profesor"), static_cast<long>(shown.Texts.size()));
}

}  // namespace
}  // namespace report
