// The data grid over asig.dbf as the working tables create it: the model's
// rows against the table's view through every kind of change, posts made
// through another cursor, editing in place, the key handler and pictures,
// title clicks, deletes, fixed columns and the program's own selection,
// look-ups; then the bound edit, label and navigator.
#include "widgets/data_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QMimeData>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_lookup.h"
#include "widgets/field_keys.h"

namespace {

// Collects Qt's warnings, where the model tester reports what it finds.
class QtWarnings {
 public:
  QtWarnings() {
    active_ = this;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type != QtDebugMsg && type != QtInfoMsg) active_->messages.push_back(text.toStdString());
    });
  }
  ~QtWarnings() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
  }
  std::vector<std::string> messages;

 private:
  static inline QtWarnings* active_ = nullptr;
  QtMessageHandler previous_;
};

struct Line {
  int n;
  const char* asig;
  const char* prof;
};

class DataGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetUserInterface(&ui_);
    CreateWorkTable(*FindWorkTable("Asig"), folder_.Path());
    path_ = WorkTablePath(*FindWorkTable("Asig"), folder_.Path());
    Declare(lines_, "N");
    Declare(other_, "ASIG");
  }
  void TearDown() override {
    lines_.Close();
    other_.Close();
    platform::SetUserInterface(nullptr);
  }

  void Declare(dbase::Table& table, const char* index) {
    table.SetTableName(path_);
    table.SetIndexName(index);
    table.Open();
  }

  static void Add(dbase::Table& table, const Line& line) {
    table.Append();
    table.SetNumber("N", line.n);
    table.SetNumber("ID", line.n - 1);
    table.SetText("ASIG", line.asig);
    table.SetText("PROF", line.prof);
    table.Post();
  }

  // Lines numbered 1 to `count`, their subjects in another order.
  void Fill(int count) {
    static const char* const subjects[] = {"MAT", "LEN", "FIS", "ING", "HIS", "BIO", "QUI", "EF"};
    for (int n = 1; n <= count; ++n) Add(other_, {n, subjects[n % 8], n % 2 ? "P1" : "P2"});
    lines_.First();
  }

  static std::vector<DataGridColumn> Columns() {
    std::vector<DataGridColumn> columns = {{"N", "N", 3},      {"ASIG", "Asig."},        {"PROF", "Prof."},
                                           {"NHORAS", "N\u00BA~Hor"}, {"SESI", "Sesiones"}, {"EDIFICIO", "Edif"}};
    columns[0].ReadOnly = true;
    return columns;
  }

  // What the grid shows in a column, top to bottom.
  static std::vector<std::string> Shown(const DataGridModel& model, const char* field) {
    std::vector<std::string> texts;
    for (int r = 0; r < model.rowCount(); ++r) texts.push_back(model.Text(r, model.ColumnOfField(field)).toStdString());
    return texts;
  }

  // The model's rows are the table's view, the new row where it is pending.
  static void ExpectRowsOfTheView(const DataGridModel& model, const dbase::Table& table) {
    std::vector<dbase::Table::Bookmark> view;
    for (int r = 0; r < table.RowCount(); ++r) view.push_back(table.RowRecNo(r));
    if (table.PendingRow() >= 0) view.insert(view.begin() + table.PendingRow(), 0);
    std::vector<dbase::Table::Bookmark> shown;
    for (int r = 0; r < model.rowCount(); ++r) shown.push_back(model.BookmarkAt(r));
    EXPECT_EQ(shown, view);
    EXPECT_EQ(model.CursorRow(), table.State() == dbase::TableState::Insert ? table.PendingRow() : table.Row());
  }

  // A grid in a shown, active window, its cursor on line `n`.
  void Show(DataGrid& grid, QWidget& window) {
    grid.SetColumns(Columns());
    grid.SetTable(&lines_);
    window.resize(640, 300);
    grid.resize(640, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid.setFocus();
  }

  void GoTo(int n) { ASSERT_TRUE(lines_.FindKey(n)); }


  platform::ScriptedUserInterface ui_;
  TempFolder folder_;
  std::string path_;
  dbase::Table lines_{"TablaAsig"};
  dbase::Table other_{"TablaAsigEstruct"};
};

}  // namespace

TEST_F(DataGridTest, ThePassesModelTesterThroughEveryKindOfChange) {
  Fill(20);
  QtWarnings warnings;
  DataGridModel model(lines_);
  model.SetColumns(Columns());
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  ExpectRowsOfTheView(model, lines_);

  // An edit through the other cursor that moves its row in this order.
  ASSERT_TRUE(other_.FindKey("QUI"));
  other_.Edit();
  other_.SetNumber("N", 25);
  other_.Post();
  ExpectRowsOfTheView(model, lines_);
  // Rows added and deleted elsewhere, in a batch of disabled controls.
  lines_.DisableControls();
  Add(other_, {0, "ART", "P9"});
  Add(other_, {30, "MUS", "P9"});
  ASSERT_TRUE(other_.FindKey("EF"));
  other_.Delete();
  lines_.EnableControls();
  ExpectRowsOfTheView(model, lines_);
  // Another order, a filter, a new row pending, cancelled, then posted.
  lines_.SetIndexName("PROF");
  ExpectRowsOfTheView(model, lines_);
  lines_.SetFilterText("PROF='P1'");
  lines_.SetFiltered(true);
  ExpectRowsOfTheView(model, lines_);
  lines_.MoveBy(3);
  lines_.Insert();
  ExpectRowsOfTheView(model, lines_);
  lines_.Cancel();
  ExpectRowsOfTheView(model, lines_);
  lines_.Append();
  lines_.SetText("PROF", "P1");
  ExpectRowsOfTheView(model, lines_);
  lines_.Post();
  ExpectRowsOfTheView(model, lines_);
  lines_.SetFiltered(false);
  // Closed, reopened and emptied.
  lines_.Close();
  EXPECT_EQ(model.rowCount(), 0);
  lines_.Open();
  ExpectRowsOfTheView(model, lines_);
  dbase::EmptyTable(path_);
  ExpectRowsOfTheView(model, lines_);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_TRUE(warnings.messages.empty()) << warnings.messages.front();
}

TEST_F(DataGridTest, PostsThroughAnotherCursorShowAtOnceAndTheCurrentRowKeepsItsRecord) {
  Fill(10);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  DataGridModel& model = *grid.GridModel();
  GoTo(5);
  const dbase::Table::Bookmark fifth = lines_.GetBookmark();
  EXPECT_EQ(grid.currentIndex().row(), 4);

  // No event loop runs between the posts and the checks.
  ASSERT_TRUE(other_.FindKey("HIS"));
  other_.Edit();
  other_.SetText("ASIG", "GEO");
  other_.Post();
  Add(other_, {0, "ART", "P3"});
  EXPECT_EQ(model.rowCount(), 11);
  EXPECT_EQ(Shown(model, "ASIG")[0], "ART");
  EXPECT_EQ(Shown(model, "ASIG")[4], "GEO") << "line 4 was HIS";
  EXPECT_EQ(lines_.GetBookmark(), fifth);
  EXPECT_EQ(grid.currentIndex().row(), 5) << "the current cell stays on its record, one row lower";

  // A batch of posts with the grid's table disabled shows when enabled.
  lines_.DisableControls();
  for (int n = 11; n <= 13; ++n) Add(other_, {n, "TEC", "P4"});
  EXPECT_EQ(model.rowCount(), 11);
  lines_.EnableControls();
  EXPECT_EQ(model.rowCount(), 14);
  EXPECT_EQ(Shown(model, "ASIG").back(), "TEC");
}

TEST_F(DataGridTest, TypingIntoAnEmptyGridBeginsItsFirstRow) {
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  TypeKeys("ART");
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  EXPECT_EQ(lines_.GetText("ASIG"), "ART");
  // Down posts it and begins the next, which stays while untouched.
  PressKey(Qt::Key_Down);
  EXPECT_EQ(lines_.RowCount(), 1);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  PressKey(Qt::Key_Down);
  EXPECT_EQ(lines_.RowCount(), 1);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(lines_.State(), dbase::TableState::Browse);
  EXPECT_EQ(lines_.RowData(0).Text("ASIG"), "ART");
  dbase::EmptyTable(path_);
  // Not where rows cannot be added.
  grid.SetAllowInsert(false);
  TypeKeys("X");
  EXPECT_EQ(lines_.State(), dbase::TableState::Browse);
  EXPECT_TRUE(lines_.IsEmpty());
}

TEST_F(DataGridTest, TheKeysMoveOverTheCellsAsInATableEditor) {
  Fill(5);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  // Tab passes over a column that cannot be typed into.
  grid.UpdateColumn("PROF", [](DataGridColumn& c) { c.ReadOnly = true; });
  const struct {
    int n;
    const char* field;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int toN;
    const char* toField;
  } cases[] = {
      {2, "ASIG", Qt::Key_Tab, Qt::NoModifier, 2, "NHORAS"},
      {2, "EDIFICIO", Qt::Key_Tab, Qt::NoModifier, 3, "ASIG"},
      {3, "ASIG", Qt::Key_Backtab, Qt::ShiftModifier, 2, "EDIFICIO"},
      {1, "ASIG", Qt::Key_Backtab, Qt::ShiftModifier, 1, "ASIG"},
      {2, "NHORAS", Qt::Key_Home, Qt::NoModifier, 2, "ASIG"},
      {2, "NHORAS", Qt::Key_End, Qt::NoModifier, 2, "EDIFICIO"},
      {3, "SESI", Qt::Key_Home, Qt::ControlModifier, 1, "SESI"},
      {3, "SESI", Qt::Key_End, Qt::ControlModifier, 5, "SESI"},
      {2, "SESI", Qt::Key_Enter, Qt::NoModifier, 3, "SESI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + c.field + " " + std::to_string(c.key));
    GoTo(c.n);
    ASSERT_TRUE(grid.SetCurrentField(c.field));
    PressKey(c.key, c.modifiers);
    EXPECT_EQ(lines_.GetNumber("N"), c.toN);
    EXPECT_EQ(grid.CurrentField(), c.toField);
    EXPECT_EQ(lines_.State(), dbase::TableState::Browse);
  }

  // Tab off the last row begins a new one at its first column; off a new
  // row nothing was typed into, it stays there.
  GoTo(5);
  ASSERT_TRUE(grid.SetCurrentField("EDIFICIO"));
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  EXPECT_EQ(grid.CurrentField(), "ASIG");
  EXPECT_EQ(grid.currentIndex().row(), 5);
  PressKey(Qt::Key_End);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(grid.GridModel()->rowCount(), 6);
  EXPECT_EQ(grid.CurrentField(), "ASIG");
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(lines_.RowCount(), 5);

  // A row whose post moves it elsewhere in the order: the cell goes on to
  // the row that stood below it, and every key typed lands there.
  lines_.SetIndexName("ASIG");
  lines_.First();
  const dbase::Table::Bookmark below = lines_.RowRecNo(1);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  TypeKeys("ZZZ");
  PressKey(Qt::Key_Enter);  // the editor closed, its text written
  PressKey(Qt::Key_End);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(other_.BookmarkData(lines_.RowRecNo(lines_.RowCount() - 1)).Text("ASIG"), "ZZZ") << "posted, now last";
  EXPECT_EQ(lines_.GetBookmark(), below);
  EXPECT_EQ(grid.CurrentField(), "ASIG");
  TypeKeys("AB");
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.GetText("ASIG"), "AB");
  EXPECT_EQ(lines_.GetBookmark(), below);
  lines_.Cancel();
}

TEST_F(DataGridTest, EditingACellPostsTheRowWhenTheCursorLeavesItAndEscapeCancels) {
  Fill(5);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  GoTo(2);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  const dbase::Table::Bookmark second = lines_.GetBookmark();
  std::vector<std::string> changed;
  grid.OnFieldChanged = [&](const std::string& field) { changed.push_back(field); };

  TypeKeys("FIS2");  // the first key opens the editor with itself
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.State(), dbase::TableState::Edit);
  EXPECT_EQ(lines_.GetText("ASIG"), "FIS2");
  EXPECT_EQ(other_.BookmarkData(second).Text("ASIG"), "FIS") << "not posted yet";
  EXPECT_EQ(changed, std::vector<std::string>{"ASIG"});
  PressKey(Qt::Key_Down);
  EXPECT_EQ(lines_.State(), dbase::TableState::Browse);
  EXPECT_EQ(other_.BookmarkData(second).Text("ASIG"), "FIS2");
  EXPECT_EQ(lines_.GetNumber("N"), 3);

  // A typed row cancelled with Escape keeps what it had.
  TypeKeys("XX");
  PressKey(Qt::Key_Enter);
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(lines_.State(), dbase::TableState::Browse);
  EXPECT_EQ(lines_.GetText("ASIG"), "ING");  // line 3's
  // The number column cannot be typed into, nor does typing there move.
  ASSERT_TRUE(grid.SetCurrentField("N"));
  TypeKeys("5");
  EXPECT_EQ(lines_.GetNumber("N"), 3);
  EXPECT_EQ(lines_.State(), dbase::TableState::Browse);

  // Down on the last row appends a new row; an untouched one goes again.
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  lines_.Last();
  PressKey(Qt::Key_Down);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  EXPECT_EQ(grid.GridModel()->rowCount(), 6);
  EXPECT_EQ(grid.currentIndex().row(), 5);
  PressKey(Qt::Key_Up);
  EXPECT_EQ(grid.GridModel()->rowCount(), 5);
  EXPECT_EQ(lines_.RowCount(), 5);

  // A post the record hook refuses keeps the cursor, the current cell and
  // the typed value on their row.
  lines_.SetBeforePost([](dbase::Table&) { throw dbase::Abort(); });
  GoTo(2);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  TypeKeys("Z");
  PressKey(Qt::Key_Enter);
  PressKey(Qt::Key_Down);
  EXPECT_EQ(lines_.State(), dbase::TableState::Edit);
  EXPECT_EQ(lines_.GetNumber("N"), 2);
  EXPECT_EQ(lines_.GetText("ASIG"), "Z");
  EXPECT_EQ(grid.currentIndex().row(), 1);
  EXPECT_TRUE(ui_.Messages().empty()) << "a refusal by the hook shows nothing of its own";
  lines_.SetBeforePost(nullptr);
  lines_.Cancel();
}

TEST_F(DataGridTest, TypedKeysGoThroughTheKeyHandlerAndThePicture) {
  Fill(8);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.UpdateColumn("NHORAS", [](DataGridColumn& column) { column.Picture = "*3[#,\xBD]"; });
  struct Case {
    int n;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {1, "2\"", "2\xBD"},    // the substitution
      {2, "a1 b", "1"},       // letters and blanks dropped
      {3, "1234", "123"},     // the picture holds three
      {4, "\"1\"", "\xBD" "1\xBD"},
  };
  for (const Case& c : cases) {
    GoTo(c.n);
    ASSERT_TRUE(grid.SetCurrentField("NHORAS"));
    TypeKeys(c.typed);
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(lines_.GetText("NHORAS"), c.stored) << c.typed;
    lines_.Cancel();
  }
  // A field without a rule of its keys takes every key.
  GoTo(5);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  TypeKeys("2a");
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.GetText("ASIG"), "2a");
  lines_.Cancel();
}

// A character as the system composes it (a dead key, an input method): an
// input-method event with the character to commit.
static void Compose(const QString& text, QWidget* to = nullptr) {
  QInputMethodEvent composed;
  composed.setCommitString(text);
  QApplication::sendEvent(to ? to : QApplication::focusWidget(), &composed);
  QApplication::processEvents();
}

TEST_F(DataGridTest, ComposedCharactersGoIntoTheCellAsTypedOnes) {
  Fill(3);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.OnKeyPress = [&](char& key) {
    if (grid.CurrentField() == "NHORAS" && (key < '0' || key > '9')) key = 0;
  };
  // No editor open: the composed letter opens it and stays, as a typed one.
  GoTo(1);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  Compose(QString::fromUtf8("\xC3\x89"));
  TypeKeys("TI");
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.GetText("ASIG"), "\xC9TI");
  lines_.Post();
  // The editor open: the letter goes where the cursor is.
  GoTo(2);
  const std::string before = lines_.GetText("ASIG");
  PressKey(Qt::Key_F2);
  PressKey(Qt::Key_End);
  Compose(QString::fromUtf8("\xC3\xA1"));
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.GetText("ASIG"), before + "\xE1");
  lines_.Cancel();
  // Held to the same rules: the key handler, the code page (an emoji named
  // in one message, where it is typed).
  GoTo(3);
  ASSERT_TRUE(grid.SetCurrentField("NHORAS"));
  Compose(QStringLiteral("a"));
  EXPECT_EQ(QApplication::focusWidget(), &grid);
  ASSERT_TRUE(grid.SetCurrentField("PROF"));
  PressKey(Qt::Key_F2);
  PressKey(Qt::Key_End);
  ui_.Clear();
  Compose(QString::fromUtf8("\xF0\x9F\x98\x80"));
  // As X11 sends a key whose character lies outside the first plane.
  TypeKeys("x");
  QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
  QApplication::sendEvent(QApplication::focusWidget(), &emoji);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_NE(ui_.Messages()[0].text.find("U+1F600"), std::string::npos) << ui_.Messages()[0].text;
  PressKey(Qt::Key_Enter);
  EXPECT_EQ(lines_.GetText("PROF"), "P1x");
  lines_.Cancel();
}

// A letter typed with a dead key as the system delivers it: composed for a
// widget that says it takes composed letters, else its bare keys.
static void TypeWithDeadKey(const QString& composed, const char* bare) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(focus, &query);
  if (query.value(Qt::ImEnabled).toBool()) Compose(composed, focus);
  else TypeKeys(bare);
}

TEST_F(DataGridTest, AnEmptyGridTakesALetterComposedWithADeadKeyIntoItsFirstRow) {
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  ASSERT_FALSE(grid.currentIndex().isValid());
  TypeWithDeadKey(QString::fromUtf8("\xC3\x89"), "E");
  TypeKeys("T");
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(lines_.GetText("ASIG"), "\xC9T");
  // A grid that edits nothing asks for no composed letter.
  grid.SetReadOnly(true);
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(&grid, &query);
  EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
}

TEST_F(DataGridTest, APastedOrDroppedTextIsHeldToTheTypingsRulesWhole) {
  Fill(10);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  // A drop from outside, at the end of the editor's text.
  const auto drop = [](const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    QMimeData data;
    data.setText(text);
    const QPoint at(edit->width() - 2, edit->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &dropped);
  };
  struct Case {
    const char* how;  // "V" Ctrl+V, "I" Shift+Insert, "D" a drop
    const char* field;
    const char* pasted;  // UTF-8
    const char* stored;  // nullptr: refused, with one message
  };
  const Case cases[] = {
      {"V", "NHORAS", "2\"", "2\xBD"}, {"V", "NHORAS", "2,5", nullptr}, {"I", "NHORAS", "1x1", nullptr},
      {"D", "NHORAS", "4,5", nullptr}, {"D", "NHORAS", "12", "12"},     {"V", "SESI", "1x1", nullptr},
      {"V", "ASIG", "1x1", "1x1"},     {"V", "ASIG", "1\xE2\x82\xAC" "1\n", "1\x80" "1"},
      {"V", "SESI", "1\t1", nullptr}, {"I", "SESI", "1\xF0\x9F\x98\x80", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.field + " " + c.pasted);
    GoTo(++n);
    ASSERT_TRUE(grid.SetCurrentField(c.field));
    const std::string before = lines_.GetText(c.field);
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    ui_.Clear();
    if (c.how[0] == 'V') PressKey(Qt::Key_V, Qt::ControlModifier);
    else if (c.how[0] == 'I') PressKey(Qt::Key_Insert, Qt::ShiftModifier);
    else drop(QString::fromUtf8(c.pasted));
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(lines_.GetText(c.field), c.stored ? c.stored : before);
    EXPECT_EQ(ui_.Messages().size(), c.stored ? 0u : 1u);
    lines_.Cancel();
  }
  // A long text refused is quoted by its beginning: the message stays on
  // the screen.
  GoTo(1);
  ASSERT_TRUE(grid.SetCurrentField("NHORAS"));
  PressKey(Qt::Key_F2);
  QApplication::clipboard()->setText(QString(300, QLatin1Char('x')));
  ui_.Clear();
  PressKey(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const std::string& said = ui_.Messages()[0].text;
  EXPECT_NE(said.find("\"xxxxxxxxxx"), std::string::npos) << said;
  EXPECT_LT(said.size(), 120u) << said;
  PressKey(Qt::Key_Escape);
  lines_.Cancel();
}

TEST_F(DataGridTest, ATitleClickOrdersByItsIndexAndTheSortTitleIsRed) {
  Fill(8);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  std::string sortField = "N";
  grid.OnTitleButtonClick = [&](const std::string& field) {
    if (grid.OrderByField(field)) sortField = field;
  };
  grid.OnCalcTitleAttributes = [&](const std::string& field, QColor& color) {
    if (field == sortField) color = QColor(255, 0, 0);
  };
  GoTo(3);
  const dbase::Table::Bookmark third = lines_.GetBookmark();
  const auto clickTitle = [&](const char* field) {
    QHeaderView* titles = grid.horizontalHeader();
    const int section = grid.GridModel()->ColumnOfField(field);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(section) + 4, 4));
  };

  clickTitle("ASIG");
  const std::vector<std::string> bySubject = {"BIO", "EF", "FIS", "HIS", "ING", "LEN", "MAT", "QUI"};
  EXPECT_EQ(Shown(*grid.GridModel(), "ASIG"), bySubject);
  EXPECT_EQ(lines_.GetBookmark(), third);
  EXPECT_EQ(grid.GridModel()->BookmarkAt(grid.currentIndex().row()), third) << "the current row keeps its record";
  const DataGridModel& model = *grid.GridModel();
  EXPECT_EQ(model.headerData(model.ColumnOfField("ASIG"), Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(model.headerData(model.ColumnOfField("PROF"), Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(model.headerData(model.ColumnOfField("NHORAS"), Qt::Horizontal).toString(), "N\u00BA\nHor");

  // SESI has no index: the order stays.
  clickTitle("SESI");
  EXPECT_EQ(sortField, "ASIG");
  EXPECT_EQ(Shown(*grid.GridModel(), "ASIG"), bySubject);
  clickTitle("N");
  EXPECT_EQ(Shown(*grid.GridModel(), "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(DataGridTest, ADeletedRowGoesFromTheGridAndItsSelection) {
  Fill(6);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetMultiSelect(true);
  GoTo(2);
  grid.SelectRecord(lines_.GetBookmark());
  GoTo(4);
  grid.SelectRecord(lines_.GetBookmark());

  // Deleted through the other cursor.
  ASSERT_TRUE(other_.FindKey("FIS"));
  other_.Delete();
  EXPECT_EQ(grid.GridModel()->rowCount(), 5);
  EXPECT_EQ(grid.SelectedList().size(), 1u);
  EXPECT_EQ(lines_.GetNumber("N"), 4);
  // The grid's own row deleted elsewhere: the current cell goes where the
  // cursor went, and the cursor stays there.
  GoTo(3);
  ASSERT_TRUE(other_.FindKey("ING"));
  other_.Delete();
  EXPECT_EQ(lines_.GetNumber("N"), 4) << "the next row";
  EXPECT_EQ(grid.GridModel()->BookmarkAt(grid.currentIndex().row()), lines_.GetBookmark());
  Add(other_, {3, "ING", "P1"});
  GoTo(4);

  // Ctrl+Delete in the grid, after the question.
  ui_.QueueAnswer(platform::MessageAnswer::Cancel);
  PressKey(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(lines_.RowCount(), 5);
  ui_.QueueAnswer(platform::MessageAnswer::Ok);
  PressKey(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(lines_.RowCount(), 4);
  EXPECT_EQ(grid.GridModel()->rowCount(), 4);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[0].text, "\xBF" "Borrar registro actual?");
  EXPECT_TRUE(grid.SelectedList().empty());
  EXPECT_EQ(Shown(*grid.GridModel(), "N"), (std::vector<std::string>{"1", "3", "5", "6"}));
  EXPECT_EQ(grid.GridModel()->BookmarkAt(grid.currentIndex().row()), lines_.GetBookmark());

  // Without AllowDelete the key deletes nothing.
  grid.SetAllowDelete(false);
  PressKey(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(lines_.RowCount(), 4);
}

// Insert and Ctrl+Delete typed into a cell's editor are the editor's: no
// row is begun or deleted, the word goes from the editor's text, and Escape
// brings the cell back; on the rows, Insert begins a row. Ctrl+U, the key
// that empties a whole line under X11, reaches no kind of text field (under
// the offscreen platform's bindings it would empty none, so what is checked
// is that the field never gets it), while other keys still do.
TEST_F(DataGridTest, KeysTypedIntoACellEditorAreTheEditorsAndNoFieldGetsTheLineDeletion) {
  InstallFieldKeys();
  Fill(3);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  GoTo(2);
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  const std::string stored = lines_.GetText("ASIG");
  PressKey(Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  PressKey(Qt::Key_Home);
  PressKey(Qt::Key_Insert);
  EXPECT_EQ(QApplication::focusWidget(), editor);
  EXPECT_NE(lines_.State(), dbase::TableState::Insert);
  EXPECT_EQ(grid.GridModel()->rowCount(), 3);
  PressKey(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), QString());
  EXPECT_EQ(lines_.RowCount(), 3);
  EXPECT_TRUE(ui_.Messages().empty()) << "no question to delete the row";
  KeyProbe probe(editor, Qt::Key_U);
  PressKey(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(probe.Seen(), 0);
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), &grid);
  EXPECT_EQ(lines_.GetText("ASIG"), stored);
  PressKey(Qt::Key_Escape);
  PressKey(Qt::Key_Insert);
  EXPECT_EQ(lines_.State(), dbase::TableState::Insert);
  lines_.Cancel();

  QLineEdit line(&window);
  QSpinBox spin(&window);
  QComboBox list(&window);
  list.setEditable(true);
  QPlainTextEdit memo(&window);
  line.setText("texto");
  spin.setValue(12);
  list.setEditText("lista");
  memo.setPlainText("memo");
  for (QWidget* field : std::initializer_list<QWidget*>{&line, &spin, &list, &memo}) {
    SCOPED_TRACE(field->metaObject()->className());
    field->show();
    field->setFocus();
    KeyProbe probe(field, Qt::Key_U);
    PressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(probe.Seen(), 0);
    PressKey(Qt::Key_U, Qt::ShiftModifier);
    EXPECT_EQ(probe.Seen(), 1) << "a plain key reaches it";
  }

  // Nor through the list of a field's completer, which hands the field the
  // keys typed while it shows.
  struct CountingEdit : QLineEdit {
    using QLineEdit::QLineEdit;
    int seen = 0;
    void keyPressEvent(QKeyEvent* event) override {
      if (event->key() == Qt::Key_U) ++seen;
      QLineEdit::keyPressEvent(event);
    }
  };
  CountingEdit completed(&window);
  completed.setCompleter(new QCompleter(QStringList{"uno", "unos"}, &completed));
  completed.show();
  completed.setFocus();
  TypeKeys("u");
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  const int typed = completed.seen;
  PressKey(Qt::Key_U, Qt::ControlModifier, popup);
  EXPECT_EQ(completed.seen, typed);
  EXPECT_EQ(completed.text(), "u");
}

TEST_F(DataGridTest, BesideFixedColumnsTheBodyScrollsByWholeColumns) {
  Fill(3);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  grid.SetColumnWidth("ASIG", 9);
  grid.resize(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2) + 40, 300);
  QApplication::processEvents();
  const int fixedWidth = grid.columnWidth(0);
  // No column lies partly under the fixed one, whatever moved the body.
  const auto expectWholeColumns = [&](const char* after) {
    for (int c = 1; c < grid.GridModel()->columnCount(); ++c) {
      const int left = grid.columnViewportPosition(c);
      EXPECT_TRUE(left >= fixedWidth || left + grid.columnWidth(c) <= fixedWidth)
          << after << ": column " << c << " at " << left;
    }
  };
  ASSERT_TRUE(grid.SetCurrentField("EDIFICIO"));
  QApplication::processEvents();
  ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
  expectWholeColumns("the last column current");
  const QRect last = grid.visualRect(grid.currentIndex());
  EXPECT_LE(last.right(), grid.viewport()->width()) << "the current column is shown whole";
  grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  expectWholeColumns("a step back");
  grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  expectWholeColumns("a step on");
  ASSERT_TRUE(grid.SetCurrentField("ASIG"));
  EXPECT_GE(grid.visualRect(grid.currentIndex()).left(), fixedWidth);
}

TEST_F(DataGridTest, FixedColumnsNeverTakeTheCellAndTheSelectionIsTheProgramsOwn) {
  Fill(8);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  grid.SetMultiSelect(true);
  EXPECT_FALSE(grid.SetCurrentField("N"));
  EXPECT_EQ(grid.CurrentField(), "ASIG");
  grid.setCurrentIndex(grid.GridModel()->index(2, 0));
  EXPECT_EQ(grid.CurrentField(), "ASIG") << "a click on a fixed cell takes only its row";
  EXPECT_EQ(lines_.GetNumber("N"), 3);

  // Range selection by number, downwards from the first selected row.
  GoTo(3);
  grid.SelectRecord(lines_.GetBookmark());
  GoTo(6);
  grid.SelectRangeByNumber("N");
  std::vector<int> selected;
  for (dbase::Table::Bookmark b : grid.SelectedList()) selected.push_back(static_cast<int>(lines_.BookmarkData(b).Number("N")));
  EXPECT_EQ(selected, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(lines_.GetNumber("N"), 6);
  // Upwards from the last selected row; nothing with an empty selection.
  GoTo(1);
  grid.SelectRangeByNumber("N");
  EXPECT_EQ(grid.SelectedList().size(), 6u);
  grid.UnselectAll();
  GoTo(8);
  grid.SelectRangeByNumber("N");
  EXPECT_TRUE(grid.SelectedList().empty());
  // Shift+Down selects the rows passed over.
  GoTo(7);
  PressKey(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedList().size(), 2u);

  // The window's cell colours see the selected state.
  std::vector<bool> highlights;
  grid.OnCalcCellColors = [&](const std::string& field, const dbase::RecordView& row, bool highlight, bool,
                              QColor& background, QColor& text) {
    highlights.push_back(highlight);
    if (highlight && field != "N") {
      background = QColor(0, 0, 255);
      text = Qt::white;
    } else if (field == "ASIG" && row.Text("ASIG") == "LEN") {
      background = QColor(255, 255, 0);
    }
  };
  QColor background, text;
  const DataGridModel& model = *grid.GridModel();
  grid.CellColors(model.index(model.RowOf(grid.SelectedList()[0]), 1), background, text);
  EXPECT_EQ(background, QColor(0, 0, 255));
  grid.CellColors(model.index(0, 1), background, text);  // line 1 has LEN, not selected
  EXPECT_EQ(background, QColor(255, 255, 0));
  EXPECT_EQ(highlights, (std::vector<bool>{true, false}));
  grid.CellColors(model.index(0, 0), background, text);
  EXPECT_EQ(background, grid.TitleColor().isValid() ? grid.TitleColor() : grid.palette().color(QPalette::Button));
}

// A row added at the foot is wholly in view, and the fixed column beside
// every row is that row's, however the row came and the scroll bars with it.
TEST_F(DataGridTest, TheFixedColumnStaysBesideItsRowsAsRowsAreAddedAtTheFoot) {
  Fill(30);
  QWidget window;
  DataGrid grid(&window);
  Show(grid, window);
  grid.SetFixedColumns(1);
  auto* fixed = FindNamed<QTableView>(&grid, "FixedColumns");
  ASSERT_NE(fixed, nullptr);
  const DataGridModel& model = *grid.GridModel();
  const auto expectInStep = [&](const char* what) {
    SCOPED_TRACE(what);
    QApplication::processEvents();
    const QModelIndex current = grid.currentIndex();
    const QRect body = grid.visualRect(current);
    EXPECT_GE(body.top(), 0);
    EXPECT_LE(body.bottom(), grid.viewport()->height()) << "the current row under the scroll bar";
    for (const int row : {current.row(), current.row() - 1}) {
      const QRect left = fixed->visualRect(model.index(row, 0));
      EXPECT_EQ(fixed->viewport()->mapTo(&grid, left.topLeft()).y(),
                grid.viewport()->mapTo(&grid, grid.visualRect(model.index(row, 1)).topLeft()).y())
          << "row " << row;
    }
  };
  GoTo(30);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(lines_.State(), dbase::TableState::Insert);
  expectInStep("Down on the last row");
  TypeKeys("MAT");
  PressKey(Qt::Key_Enter);  // the editor closed
  PressKey(Qt::Key_Enter);  // and a new row after it
  ASSERT_EQ(model.rowCount(), 32);
  expectInStep("Enter on the last row");
  // A column grown past the window's width brings the horizontal scroll
  // bar, which takes the foot of the view.
  lines_.Cancel();
  grid.SetColumnWidth("SESI", 90);
  expectInStep("the horizontal scroll bar shown");
  PressKey(Qt::Key_End, Qt::ControlModifier);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(model.rowCount(), 32);
  expectInStep("Down on the last row with the horizontal scroll bar");
  lines_.Cancel();
}

TEST_F(DataGridTest, ALookUpWritesTheChosenValueBeforeTheWindowsCloseUp) {
  Fill(3);
  // The teachers' abbreviations, as their list view shows them.
  CreateWorkTable(*FindWorkTable("Prof"), folder_.Path());
  dbase::Table teachers("TablaProfList");
  teachers.SetTableName(WorkTablePath(*FindWorkTable("Prof"), folder_.Path()));
  teachers.SetIndexName("ABREV");
  teachers.Open();
  for (const char* abbrev : {"ROS", "GIL", "PAZ"}) {
    teachers.Append();
    teachers.SetText("ABREV", abbrev);
    teachers.Post();
  }
  DataLookup lookup(nullptr, DataLookup::Style::Dialog);
  lookup.setObjectName("wwDBLookupComboDlgProfes");
  lookup.SetLookupTable(&teachers);
  lookup.SetLookupField("ABREV");
  lookup.SetCaption("Lista de profesores");
  int entered = 0;
  std::vector<std::pair<std::string, bool>> closed;
  lookup.OnEnter = [&](DataLookup&) { ++entered; };
  lookup.OnCloseUp = [&](DataLookup& l, dbase::Table* fill, bool chosen) {
    closed.emplace_back(fill ? fill->GetText("PROF") : "", chosen);
    if (chosen) fill->SetText("EDIFICIO", l.LookupTable()->GetText("ABREV").substr(0, 1));
  };
  {
    QWidget window;
    DataGrid grid(&window);
    Show(grid, window);
    grid.UpdateColumn("PROF", [&](DataGridColumn& column) { column.Lookup = &lookup; });
    GoTo(2);
    ASSERT_TRUE(grid.SetCurrentField("PROF"));
    // F4 opens the cell's editor and its list; the user searches "PA" in
    // the dialog and accepts.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<LookupDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Lista de profesores");
      QTest::keyClicks(dialog->SearchEdit(), "PA");
      EXPECT_EQ(teachers.GetText("ABREV"), "PAZ");
      QTest::keyClick(dialog->SearchEdit(), Qt::Key_Enter);
    });
    PressKey(Qt::Key_F4);
    auto* edit = grid.findChild<LookupEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(lines_.GetText("PROF"), "PAZ");
    EXPECT_EQ(lines_.GetText("EDIFICIO"), "P");
    // Closed without choosing: nothing written.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(edit->OpenList());
    EXPECT_EQ(closed, (std::vector<std::pair<std::string, bool>>{{"PAZ", true}, {"PAZ", false}}));
    PressKey(Qt::Key_Enter, Qt::NoModifier, edit);
    lines_.Post();
  }
  EXPECT_EQ(other_.BookmarkData(2).Text("PROF"), "PAZ");
  teachers.Close();
}

TEST_F(DataGridTest, ABoundEditWritesWhatWasTypedWhenTheNavigatorMoves) {
  Fill(4);
  QWidget window;
  DataNavigator navigator("wwDBNavigator1", &window);
  DataEdit edit(&window);
  DataLabel label(&window);
  navigator.SetTable(&lines_);
  edit.Bind(&lines_, "ASIG");
  label.Bind(&lines_, "PROF");
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(edit.text(), "LEN");
  EXPECT_EQ(label.text(), "P1");
  QToolButton* first = FindNamed<QToolButton>(&window, "wwDBNavigator1First");
  QToolButton* next = FindNamed<QToolButton>(&window, "wwDBNavigator1Next");
  ASSERT_TRUE(first && next);
  EXPECT_FALSE(first->isEnabled()) << "on the first row";

  // Typed, never left: the move writes it and posts the row.
  edit.setFocus();
  edit.selectAll();
  TypeKeys("GEO");
  EXPECT_EQ(lines_.State(), dbase::TableState::Edit);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(other_.BookmarkData(1).Text("ASIG"), "GEO");
  EXPECT_EQ(edit.text(), "FIS") << "the edit follows the cursor";
  EXPECT_EQ(label.text(), "P2");
  EXPECT_TRUE(first->isEnabled());

  // Escape brings the value back; the row stays as it was.
  TypeKeys("X");
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(edit.text(), "FIS");
  QTest::mouseClick(FindNamed<QToolButton>(&window, "wwDBNavigator1Last"), Qt::LeftButton);
  EXPECT_EQ(other_.BookmarkData(2).Text("ASIG"), "FIS");
  EXPECT_FALSE(next->isEnabled()) << "on the last row";

  // Deleting asks first; the bookmark buttons come back to a saved row.
  QTest::mouseClick(FindNamed<QToolButton>(&window, "wwDBNavigator1SaveBookmark"), Qt::LeftButton);
  const dbase::Table::Bookmark saved = lines_.GetBookmark();
  lines_.First();
  QTest::mouseClick(FindNamed<QToolButton>(&window, "wwDBNavigator1RestoreBookmark"), Qt::LeftButton);
  EXPECT_EQ(lines_.GetBookmark(), saved);
  ui_.QueueAnswer(platform::MessageAnswer::Cancel);
  QTest::mouseClick(FindNamed<QToolButton>(&window, "wwDBNavigator1Delete"), Qt::LeftButton);
  EXPECT_EQ(lines_.RowCount(), 4);
  QTest::mouseClick(FindNamed<QToolButton>(&window, "wwDBNavigator1Delete"), Qt::LeftButton);
  EXPECT_EQ(lines_.RowCount(), 3);

  // A text the code page cannot hold is refused with a message, and the
  // edit shows again what the row holds.
  const QString held = edit.text();
  edit.setText(QStringLiteral("F\u0151S"));
  EXPECT_FALSE(edit.Link().Write());
  EXPECT_EQ(ui_.Messages().back().text.find("U+0151") != std::string::npos, true);
  EXPECT_EQ(edit.text(), held);
  lines_.Cancel();
}
