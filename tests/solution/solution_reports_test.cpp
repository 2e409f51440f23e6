// The report pages and the comments page of the solution window, driven as
// the user drives them: the lists after a generation from the menu, the
// order chosen by a title click in every window, the columns a week leaves
// out, the row commands and the session panel, the comments kept as typed.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/model/session_rings.h"
#include "platform/qt/qt_text.h"
#include "engine/search/generation_run.h"
#include "generation/generation_form.h"
#include "generation/incidents_dialog.h"
#include "solution/rules/solution_comments.h"
#include "solution/solution_window_fixture.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "support/timetable_builder.h"
#include "widgets/data_grid.h"

namespace {

class SolutionReportsTest : public SolutionWindowFixture {
 protected:
  void TearDown() override {
    TMarcoSoluc::SetSessionEditor({});
    ReportSortKey.clear();
    SolutionWindowFixture::TearDown();
  }

  // The solution window's "Comentarios" page, its timetable ANA's.
  TMarcoSoluc* CommentsOfAna() {
    window_->OpenSolutionWorkspace();
    ShowMainWindow();
    TMarcoSoluc* window = Window(0);
    window->TablaProf().Next();
    ShowPage(window, "TabComent");
    return window;
  }

  // The small school with a timetable: MAT of 1A with ANA twice (Monday
  // and Tuesday, first hour), FIS of 1B with LUIS left unplaced, and LEN
  // of 1B with EVA unplaced, in the tables and a solution window.
  TMarcoSoluc* SchoolWithATimetable() {
    SmallSchool();
    // The rings name their line's number as their subject name.
    for (const char* subject : {"MAT", "FIS", "LEN"}) AddSubjectName(subject);
    const int maths = AddSubjectLine("MAT", 0, 0, 0);
    const int physics = AddSubjectLine("FIS", 1, 1, 1);
    const int language = AddSubjectLine("LEN", 1, 2, 1);
    for (int day : {0, 1}) PlaceRing(rings_.AddBlock(1, TestMember{.line = maths, .group = 0, .teacher = 0, .room = 0}), day * 12);
    unplaced_ = {rings_.AddBlock(1, TestMember{.line = physics, .group = 1, .teacher = 1, .room = 1}),
                 rings_.AddBlock(1, TestMember{.line = language, .group = 1, .teacher = 2, .room = 1})};
    Model().SolutionPresent = true;
    window_->OpenSolutionWorkspace();
    ShowMainWindow();
    return Window(0);
  }

  static std::vector<int> Positions(dbase::Table& table) {
    std::vector<int> sessions;
    for (int row = 0; row < table.RowCount(); ++row) {
      sessions.push_back(static_cast<int>(table.RowData(row).Integer("POSICION")));
    }
    return sessions;
  }

  static QColor TitleColour(DataGrid* grid, const char* field) {
    return grid->GridModel()->headerData(grid->GridModel()->ColumnOfField(field), Qt::Horizontal, Qt::ForegroundRole)
        .value<QColor>();
  }

  static void ClickTitle(DataGrid* grid, const char* field) {
    QHeaderView* header = grid->horizontalHeader();
    const int section = grid->GridModel()->ColumnOfField(field);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 5));
  }

  RingBuilder rings_;
  std::vector<int> unplaced_;
};

QPushButton* Button(QWidget& window, const char* name) { return FindNamed<QPushButton>(&window, name); }

}  // namespace

// A real school generated from the menu: "Sin colocar" lists exactly the
// sessions the run left unplaced, "Colocadas" the others, each by its
// length.
TEST_F(SolutionReportsTest, AfterARunFromTheMenuTheListsHoldWhatItLeft) {
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
  WriteModelTables();
  Model().SolutionPresent = true;
  window_->ShowDataWorkspace(0);
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  window->CurrentGrid()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();

  SetGenerationStarter({});
  InjectRandomSeed(1);
  WhenShown<TFormGenerar> user([](TFormGenerar& run) {
    for (int presses = 0; presses < 500 && run.isVisible() && !Button(run, "BGenerar")->isHidden(); ++presses) {
      QTest::mouseClick(Button(run, "BGenerar"), Qt::LeftButton);
    }
    QTest::mouseClick(Button(run, "BSalir"), Qt::LeftButton);
  });
  WhenShown<TFormIncidencias> incidents([](TFormIncidencias& list) { list.reject(); });
  QAction* everything = window_->Command("MPonerTodas");
  ASSERT_TRUE(everything->isEnabled());
  everything->trigger();
  ASSERT_EQ(user.Count(), 1);
  const int unplacedUnits = CountUnplacedSessions();
  ASSERT_GT(unplacedUnits, 0) << "the run leaves something to list";

  const auto listed = [&](const char* page, dbase::Table& table, bool placed) {
    SCOPED_TRACE(page);
    ShowPage(window, page);
    EXPECT_EQ(window->ReportKind(), page == std::string("TabSinColocar") ? "sincolocar" : "colocadas");
    double hours = 0;
    for (int row = 0; row < table.RowCount(); ++row) {
      const dbase::RecordView values = table.RowData(row);
      EXPECT_EQ(values.Integer("NUM"), row + 1);
      const SessionRecord& s = Model().Sessions[values.Integer("POSICION")];
      EXPECT_EQ(s.PlacedCell != NotPlaced, placed) << "row " << row + 1;
      EXPECT_EQ(s.BlockPosition, 0);
      hours += values.Number("SESION");
    }
    return hours;
  };
  // Every unit is an hour here.
  EXPECT_EQ(listed("TabSinColocar", DataMod->TablaSinColocar, false), unplacedUnits);
  int placedUnits = 0;
  for (int s = 0; s <= Model().LastSessionIndex; ++s) {
    placedUnits += IsRealSession(Model().Sessions[s]) && Model().Sessions[s].PlacedCell != NotPlaced;
  }
  EXPECT_EQ(listed("TabColocadas", DataMod->TablaColocadas, true), placedUnits);
}

// "Poner (Generar)" on a row of "Sin colocar" places its session, and the
// page shown lists it no more once the run's window is closed.
TEST_F(SolutionReportsTest, SinColocarFollowsARunFromItsRow) {
  ASSERT_NO_FATAL_FAILURE(SolvedSmallSchool());
  // A session of one unit taken out, its cell left free for it.
  int taken = -1;
  for (int s = 0; s <= Model().LastSessionIndex && taken < 0; ++s) {
    const SessionRecord& record = Model().Sessions[s];
    if (IsRealSession(record) && record.PlacedCell != NotPlaced && record.NextInRing == s) taken = s;
  }
  ASSERT_GE(taken, 0);
  RemoveRing(taken);
  Model().SolutionPresent = true;
  window_->ShowDataWorkspace(0);
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  ShowPage(window, "TabSinColocar");
  dbase::Table& table = DataMod->TablaSinColocar;
  const auto listed = [&] {
    const std::vector<int> sessions = Positions(table);
    return std::find(sessions.begin(), sessions.end(), taken) != sessions.end();
  };
  ASSERT_TRUE(listed());
  table.First();
  while (table.Current().Integer("POSICION") != taken) table.Next();

  SetGenerationStarter({});
  WhenShown<TFormGenerar> user([](TFormGenerar& run) {
    QTest::mouseClick(Button(run, "BGenerar"), Qt::LeftButton);
    QTest::mouseClick(Button(run, "BSalir"), Qt::LeftButton);
  });
  WhenShown<TFormIncidencias> incidents([](TFormIncidencias& list) { list.reject(); });
  emit window->PopupMenuSinColocar()->aboutToShow();
  QAction* place = window->PopupMenuItem("MPonerGenerar");
  ASSERT_TRUE(place->isEnabled());
  place->trigger();
  ASSERT_EQ(user.Count(), 1);
  ASSERT_NE(Model().Sessions[taken].PlacedCell, NotPlaced) << "the run placed it";
  for (int waited = 0; waited < 20 && listed(); ++waited) QTest::qWait(50);
  EXPECT_FALSE(listed());
  EXPECT_EQ(window->PageControl()->currentWidget()->objectName(), "TabSinColocar");
}

// "Prof. disp" of a 5 x 6 week: the hours of the week shown; a title click
// orders by the hour, free teachers first, with the title red in every
// window, also after the page is filled again; a column without an index
// changes nothing.
TEST_F(SolutionReportsTest, TheFreeHoursSortByATitleInEveryWindow) {
  TMarcoSoluc* first = SchoolWithATimetable();
  window_->OpenSolutionWorkspace();
  TMarcoSoluc* second = Window(1);
  ASSERT_TRUE(first && second);
  first->PageControlOtros()->setCurrentWidget(FindNamed<QWidget>(first, "TabProfDisp"));
  ShowPage(first, "TabOtros");
  EXPECT_EQ(first->ReportKind(), "profdisp");
  DataGrid* grid = first->ReportGrid(ReportTab::ProfDisp);
  for (const char* field : {"L1", "V6", "NOMPROF"}) EXPECT_TRUE(grid->ColumnVisible(field)) << field;
  for (const char* field : {"L7", "V20", "S1", "D6"}) EXPECT_FALSE(grid->ColumnVisible(field)) << field;
  EXPECT_FALSE(first->ReportGrid(ReportTab::Colocadas)->ColumnVisible("CONFLEX"));
  EXPECT_FALSE(first->ReportGrid(ReportTab::Colocadas)->ColumnVisible("NIVELCON"));

  dbase::Table& table = DataMod->TablaProfDisp;
  ASSERT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.RowData(0).Text("PROF"), "ANA") << "in NUM order";
  EXPECT_EQ(table.RowData(0).Text("L1"), "");
  ClickTitle(grid, "L1");
  EXPECT_EQ(table.IndexName(), "L1");
  EXPECT_EQ(ReportSortKey, "TablaProfDispL1");
  EXPECT_EQ(table.RowData(0).Text("L1"), "D") << "the free ones first";
  EXPECT_EQ(table.RowData(2).Text("PROF"), "ANA");
  const DataGrid* other = second->ReportGrid(ReportTab::ProfDisp);
  EXPECT_EQ(TitleColour(grid, "L1"), QColor(255, 0, 0));
  EXPECT_EQ(TitleColour(const_cast<DataGrid*>(other), "L1"), QColor(255, 0, 0));
  EXPECT_EQ(TitleColour(grid, "L2"), QColor(Qt::black));

  // Without an index: nothing.
  for (const char* field : {"S3", "L12"}) first->DBGridSinColocarTitleButtonClick(grid, field);
  EXPECT_EQ(ReportSortKey, "TablaProfDispL1");
  EXPECT_EQ(table.IndexName(), "L1");

  // Filled again, the rows keep the order their red title names.
  ShowPage(first, "TabProfe");
  ShowPage(first, "TabOtros");
  EXPECT_EQ(table.IndexName(), "L1");
  EXPECT_EQ(table.RowData(2).Text("PROF"), "ANA");
}

// With nothing listed, no command acts on a session; without a solution
// the row menus offer only "&Copiar" and the wizard.
TEST_F(SolutionReportsTest, RowCommandsNeedARowAndASolution) {
  SmallSchool();
  int edited = 0;
  TMarcoSoluc::SetSessionEditor([&](TMarcoSoluc&, int, int) { ++edited; });
  window_->OpenSolutionWorkspace();
  TMarcoSoluc* window = Window(0);
  ShowPage(window, "TabSinColocar");
  ASSERT_TRUE(DataMod->TablaSinColocar.IsEmpty());

  const auto enabled = [&](QMenu* menu) {
    emit menu->aboutToShow();
    std::string items;
    for (QAction* action : menu->actions()) items += action->isEnabled() ? action->objectName().toStdString() + " " : "";
    return items;
  };
  EXPECT_EQ(enabled(window->PopupMenuSinColocar()), "MCopiar1 MAsistentePonerGenerar ");
  EXPECT_EQ(enabled(window->PopupMenuOtrosInformes()), "MCopiar2 MAsistenteMoverGenerar ");
  Model().SolutionPresent = true;
  EXPECT_EQ(enabled(window->PopupMenuSinColocar()), "MCopiar1 MEditar2 MPonerGenerar MAsistentePonerGenerar ");

  log_.clear();
  EditedSession = -1;
  window->MCopiar1Click();
  window->MEditar2Click();
  window->MPonerGenerarClick();
  EXPECT_EQ(EditedSession, -1);
  EXPECT_EQ(edited, 0);
  EXPECT_EQ(Logged(), "");
}

// A row selected shows its session in the session panel; copy, edit and
// "&Poner (Generar)" take the row's session, from the menu, its keys and
// the main window's buttons.
TEST_F(SolutionReportsTest, TheSelectedRowIsTheSessionOfTheCommands) {
  std::vector<std::string> edits;
  TMarcoSoluc::SetSessionEditor([&](TMarcoSoluc& window, int day, int slot) {
    edits.push_back(std::to_string(EditedSession) + " " + std::to_string(window.Tag) + " " + std::to_string(day) + " " +
                    std::to_string(slot));
  });
  TMarcoSoluc* window = SchoolWithATimetable();
  ShowPage(window, "TabSinColocar");
  dbase::Table& table = DataMod->TablaSinColocar;
  EXPECT_EQ(Positions(table), unplaced_);
  EXPECT_EQ(CurrentSession, unplaced_[0]);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->parentWidget(), window_->PanelInfo());
  EXPECT_TRUE(Panel()->isVisibleTo(window_.get()));
  EXPECT_EQ(Hours(), "") << "the summary is no row's";

  DataGrid* grid = window->ReportGrid(ReportTab::SinColocar);
  grid->setFocus();
  PressKey(Qt::Key_Down, Qt::NoModifier, grid);
  EXPECT_EQ(CurrentSession, unplaced_[1]);

  PressKey(Qt::Key_C, Qt::ControlModifier, grid);
  EXPECT_EQ(EditedSession, unplaced_[1]);
  EXPECT_NE(window_->StatusSession()->text().indexOf("LEN"), -1) << window_->StatusSession()->text().toStdString();

  table.First();
  QAction* edit = window_->Command("SpeedButtonEditar");
  ASSERT_TRUE(edit->isEnabled());
  edit->trigger();
  const QRect second = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(edits, (std::vector<std::string>{std::to_string(unplaced_[0]) + " 0 0 0",
                                             std::to_string(unplaced_[1]) + " 0 0 0"}));
  EXPECT_EQ(EditedSession, unplaced_[1]) << "then copied";

  log_.clear();
  window->PopupMenuItem("MPonerGenerar")->trigger();
  EXPECT_EQ(Logged(), "run PonerEditada");
  EXPECT_EQ(EditedSession, unplaced_[1]);
  // The same from "Colocadas" is no place command.
  ShowPage(window, "TabColocadas");
  log_.clear();
  window->MPonerGenerarClick();
  EXPECT_EQ(Logged(), "");
}

// The comments page: the solution's comment is in the model as it is
// typed, the note goes to the timetables the pattern matches when the page
// is left (or the data set saved) and to none before, a cleared note stays
// cleared after saving and opening again, and the texts come back as they
// were kept.
TEST_F(SolutionReportsTest, CommentsAreKeptAsTyped) {
  SmallSchool();
  StoreSolutionComment("primera l\xEDnea\r\n");
  ASSERT_EQ(ApplyEntityNote(EntityTable::Teachers, "vieja", "*"), 3);
  TMarcoSoluc* window = CommentsOfAna();
  auto* memo = FindNamed<QPlainTextEdit>(window, "MemoComent");
  auto* note = FindNamed<QPlainTextEdit>(window, "MemoComentIndiv");
  auto* pattern = FindNamed<QLineEdit>(window, "EdAplicar");
  EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("primera línea")) << "no empty line after it";
  EXPECT_EQ(note->toPlainText(), "vieja");
  EXPECT_EQ(pattern->text(), "ANA");

  // Typed and saved without leaving the page.
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  TypeKeys("!");
  note->setFocus();
  note->selectAll();
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(SolutionCommentText(), "primera l\xEDnea!");
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 0), "vieja") << "not yet written";
  const std::string file = folder_.File("comentarios.DAT");
  Model().DataLoaded = true;
  DataFilePath = file;
  SplitDataFilePath();
  window_->UpdateActions();
  QAction* save = window_->Command("MSalvarDatos");
  ASSERT_TRUE(save && save->isEnabled());
  save->trigger();
  DataFilePath.clear();
  SplitDataFilePath();
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 0), "") << "cleared, not kept";
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(file), 1);
  EXPECT_EQ(SolutionCommentText(), "primera l\xEDnea!");
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 0), "");
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 1), "vieja");

  // The note goes where the pattern points when the page is left: to the
  // timetables it matches then, to none when it matches none, and to none
  // while the user is still typing.
  const auto notes = [] {
    std::vector<std::string> kept;
    for (int teacher = 0; teacher < 3; ++teacher) kept.push_back(EntityNoteText(EntityTable::Teachers, teacher));
    return kept;
  };
  const auto typeNote = [&](const char* text, const char* to) {
    ShowPage(window, "TabComent");
    note->setFocus();
    note->selectAll();
    TypeKeys(text);
    pattern->setFocus();
    pattern->selectAll();
    TypeKeys(to);
  };
  using Notes = std::vector<std::string>;
  ShowPage(window, "TabProfe");
  typeNote("nueva", "ZZ*");
  ShowPage(window, "TabProfe");
  EXPECT_EQ(notes(), (Notes{"", "vieja", "vieja"})) << "a pattern matching none";
  typeNote("Nota para LUIS", "LUIS");  // typed while the pattern said ANA
  ShowPage(window, "TabProfe");
  EXPECT_EQ(notes(), (Notes{"", "Nota para LUIS", "vieja"})) << "the pattern changed while typing";
  typeNote("nueva", "*");
  EXPECT_EQ(notes(), (Notes{"", "Nota para LUIS", "vieja"})) << "still on the page";
  window->CurrentGrid()->setFocus();  // the page left for another control
  QApplication::processEvents();
  EXPECT_EQ(notes(), (Notes{"nueva", "nueva", "nueva"}));

  // The memos keep what the model keeps: 1190 characters of the comment.
  ShowPage(window, "TabComent");
  memo->setFocus();
  memo->selectAll();
  memo->insertPlainText(QString(1200, QLatin1Char('x')));
  EXPECT_EQ(memo->toPlainText().size(), 1190);
  EXPECT_EQ(SolutionCommentText(), std::string(1190, 'x'));
  ShowPage(window, "TabProfe");
  ShowPage(window, "TabComent");
  EXPECT_EQ(memo->toPlainText(), QString(1190, QLatin1Char('x')));
}

// A character the code page lacks is refused where it is typed or pasted,
// named by its code, and the rest is kept; after a save the memos show what
// the file holds.
TEST_F(SolutionReportsTest, CommentsRefuseWhatCannotBeSavedAndKeepTheRest) {
  SmallSchool();
  TMarcoSoluc* window = CommentsOfAna();
  auto* memo = FindNamed<QPlainTextEdit>(window, "MemoComent");
  auto* note = FindNamed<QPlainTextEdit>(window, "MemoComentIndiv");
  memo->setFocus();
  memo->selectAll();
  for (const QChar ch : QString::fromUtf8("Sol “q” 5€ ő ű fin")) {
    QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QApplication::processEvents();
  }
  note->setFocus();
  note->selectAll();
  QApplication::clipboard()->setText(QString::fromUtf8("Nota € Ő č fin"));
  PressKey(Qt::Key_V, Qt::ControlModifier);
  // The focus taken from the page and given back (as a message's window
  // takes it), the note typed on is kept too.
  window->CurrentGrid()->setFocus();
  QApplication::processEvents();
  note->setFocus();
  note->moveCursor(QTextCursor::End);
  TypeKeys("!");
  const QString comment = QString::fromUtf8("Sol “q” 5€   fin");
  const QString noted = QString::fromUtf8("Nota €   fin!");
  EXPECT_EQ(memo->toPlainText(), comment);
  EXPECT_EQ(note->toPlainText(), noted);
  std::vector<std::string> named;
  for (const auto& message : ui_.Messages()) named.push_back(message.text.substr(message.text.rfind(": ") + 2));
  EXPECT_EQ(named, (std::vector<std::string>{"U+0151", "U+0171", "U+0150, U+010D"})) << "the paste's each";

  const std::string file = folder_.File("comentarios.DAT");
  Model().DataLoaded = true;
  DataFilePath = file;
  SplitDataFilePath();
  window_->UpdateActions();
  window_->Command("MSalvarDatos")->trigger();
  DataFilePath.clear();
  SplitDataFilePath();
  EXPECT_EQ(memo->toPlainText(), comment);
  EXPECT_EQ(note->toPlainText(), noted);
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(file), 1);
  EXPECT_EQ(platform::ToQString(SolutionCommentText()), comment);
  EXPECT_EQ(platform::ToQString(EntityNoteText(EntityTable::Teachers, 0)), noted);
  EXPECT_EQ(ui_.Messages().size(), 3u) << ui_.Messages().back().text;
}
