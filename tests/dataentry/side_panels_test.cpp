// The side panels of the data window in the main window, offscreen, over a
// real school: the panel each page docks, the preference editor's feed
// (through a recording editor), the subject colour panel, the connection
// distribution panel and the preference summary, driven as the user drives
// them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/model_building.h"
#include "dataentry/connection_panel_form.h"
#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "dataentry/preference_editor.h"
#include "dataentry/recording_preference_editor.h"
#include "dataentry/subject_colour_panel_form.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/session_building.h"
#include "shell/colour_dialog.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "support/ui/ui_harness.h"
#include "widgets/colour_values.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"

namespace {

// The flexible connection the tests add to the school: two lessons on level
// 1, one on level 2, each of its own group and teacher.
constexpr int kFlexible = 600;

class SidePanelsTest : public RecordingEditorFixture {
 protected:
  // small-school with three rooms, a line in two of them (its AULA2 the
  // laboratory) and the flexible connection.
  void OpenSmallSchool(std::function<void(TimetableModel&)> more = {}) {
    // The side panel as wide as a user leaves it.
    Settings().InfoPanelWidth = 320;
    OpenSchool("small-school.DAT", [&](TimetableModel& m) {
      for (const char* room : {"R1", "R2", "LAB"}) AddEntity(EntityTable::Rooms, room);
      m.Parameters.UseAlternativeRooms = 1;
      m.Parameters.UseFlexibleConnections = 1;
      SetField(m.SubjectLines[0].AULA[0], "R1");
      SetField(m.SubjectLines[0].AULA[2], "LAB");
      const std::string subject(FieldText(m.SubjectNames[0].ABREV));
      for (int k = 0; k < 3; ++k) {
        AddLine({.subject = subject, .group = FieldText(m.Groups[k].ABREV), .teacher = FieldText(m.Teachers[k].ABREV), .hours = "1",
                 .sessions = "1", .connected = "1", .nconflex = kFlexible, .level = k < 2 ? 1 : 2});
      }
      if (more) more(m);
      m.KeysPending = true;
    });
  }

  RecordingPreferenceEditor* Editor() const { return dynamic_cast<RecordingPreferenceEditor*>(data_->FormPref()); }

  static bool Shown(QWidget* panel) { return panel && panel->isVisible(); }

  bool PanelOpen() const {
    QApplication::processEvents();
    return main_->PanelInfo()->width() > 5;
  }

  // Moves the table's cursor to the row whose field holds the text.
  static void GoTo(dbase::Table& table, const char* field, const std::string& text) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (table.RowData(r).Text(field) == text) {
        ASSERT_TRUE(table.GoToRow(r));
        QApplication::processEvents();
        return;
      }
    }
    FAIL() << "no row with " << field << " " << text;
  }

  void ShowConnection(int number) {
    ClickTab(DataPage::TabConex);
    char abbrev[8];
    std::snprintf(abbrev, sizeof abbrev, "%03d", number);
    GoTo(DataMod->TablaConex, "ABREV", abbrev);
  }

  // Presses the mouse on grid cell (column, row) of DGConex and releases it
  // on `to`.
  static void Drag(ConnectionDistributionGrid* grid, GridCell from, GridCell to) {
    const QPoint start = grid->Geometry().CellRect(from.Col, from.Row).center();
    const QPoint end = grid->Geometry().CellRect(to.Col, to.Row).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, end);
  }
};

}  // namespace

// Each page docks its own panel into PanelInfo, borderless and made once,
// and hides the others; PanelInfo is open exactly while one is shown.
TEST_F(SidePanelsTest, EachPageDocksItsPanelAndOnlyIt) {
  OpenSmallSchool();
  struct Case {
    DataPage page;
    const char* panel;  // nullptr: none
  };
  const Case cases[] = {
      {DataPage::TabNomAsg, "FormColorNomAsg"}, {DataPage::TabProfes, "FormPref"},
      {DataPage::TabConex, "FormDistriConex"},  {DataPage::TabGrupos, "FormPref"},
      {DataPage::TabDepart, nullptr},           {DataPage::TabAulas, "FormPref"},
      {DataPage::TabResPref, nullptr},          {DataPage::TabAsig, "FormPref"},
      {DataPage::TabComent, nullptr},           {DataPage::TabNomAsg, "FormColorNomAsg"},
      {DataPage::TabConex, "FormDistriConex"},
  };
  std::map<std::string, QWidget*> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(DataPageName(c.page));
    ClickTab(c.page);
    QApplication::processEvents();
    for (const char* name : {"FormPref", "FormColorNomAsg", "FormDistriConex"}) {
      QWidget* panel = LiveForm(QString::fromLatin1(name));
      const bool wanted = c.panel && std::string(name) == c.panel;
      EXPECT_EQ(Shown(panel), wanted) << name;
      if (!panel) continue;
      EXPECT_EQ(panel->parentWidget(), main_->PanelInfo()) << name;
      EXPECT_FALSE(panel->isWindow()) << name;
      if (made.contains(name)) {
        EXPECT_EQ(made[name], panel) << name << " made again";
      }
      made[name] = panel;
    }
    EXPECT_EQ(PanelOpen(), c.panel != nullptr);
  }
  EXPECT_EQ(made.size(), 3u);

  // They go with the child windows.
  main_->CloseChildWindows();
  data_ = nullptr;
  for (const char* name : {"FormPref", "FormColorNomAsg", "FormDistriConex"}) {
    EXPECT_EQ(LiveForm(QString::fromLatin1(name)), nullptr) << name;
  }
}

// The editor shows the row of the page: the teacher (none for the
// undetermined one, whose edits are disabled, and the abbreviation locked
// with the names), the line with the room of the AULA column chosen; the
// departments' page leaves it as it was.
TEST_F(SidePanelsTest, TheEditorIsFedTheRowShown) {
  OpenSmallSchool([](TimetableModel& m) {
    m.Parameters.UseUndeterminedTeacher = 1;
    m.Parameters.LockEntityNames = 1;
  });
  ClickTab(DataPage::TabProfes);
  RecordingPreferenceEditor* editor = Editor();
  ASSERT_NE(editor, nullptr);
  dbase::Table& teachers = DataMod->TablaProf;
  GoTo(teachers, "ABREV", "*");
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(PanelOpen());
  EXPECT_FALSE(FindNamed<QWidget>(data_, "wwDBEditNumProf")->isEnabled());

  const std::string teacher(FieldText(Model().Teachers[1].ABREV));
  GoTo(teachers, "ABREV", teacher);
  EXPECT_TRUE(editor->isVisible());
  ASSERT_FALSE(editor->Loads.empty());
  EXPECT_EQ(editor->Loads.back().Teacher.Abbrev, teacher);
  EXPECT_EQ(editor->Loads.back().Teacher.Text, FormatPreferenceCode(ConstPreferenceCodeRef(Model().Teachers[1].PREF)));
  EXPECT_TRUE(FindNamed<QWidget>(data_, "wwDBEditNumProf")->isEnabled());
  EXPECT_FALSE(FindNamed<QWidget>(data_, "wwDBEditAbrevProf")->isEnabled());

  ClickTab(DataPage::TabAsig);
  ASSERT_TRUE(editor->isVisible());
  GoTo(DataMod->TablaAsig, "ID", "0");
  DataGrid* lines = FindNamed<DataGrid>(data_, "DBGridAsig");
  for (const auto& [field, room] : {std::pair{"AULA2", "LAB"}, std::pair{"NHORAS", "R1"}, std::pair{"AULA2", "LAB"}}) {
    ASSERT_TRUE(lines->SetCurrentField(field));
    QApplication::processEvents();
    EXPECT_EQ(editor->Loads.back().Room.Abbrev, room) << field;
    EXPECT_EQ(editor->Loads.back().Line, 0) << field;
  }

  const std::size_t loads = editor->Loads.size();
  ClickTab(DataPage::TabDepart);
  EXPECT_FALSE(editor->isVisible());
  data_->CargarPref();
  EXPECT_EQ(editor->Loads.back().Room.Abbrev, "LAB");
  EXPECT_EQ(editor->Loads.size(), loads);
}

// "Color" opens the dialog preset from the row (an empty background keeps
// the dialog's own); OK shows the choice at once and writes the three
// fields, which reach the subject name.
TEST_F(SidePanelsTest, TheColourPanelWritesTheThreeFields) {
  OpenSmallSchool();
  ClickTab(DataPage::TabNomAsg);
  auto* panel = dynamic_cast<TFormColorNomAsg*>(data_->FormColorNomAsg());
  ASSERT_NE(panel, nullptr);
  dbase::Table& names = DataMod->TablaNomAsg;
  const int id = static_cast<int>(names.GetInteger("ID"));
  names.Edit();
  names.SetText("COLORFONDO", "");
  names.SetText("COLORFUENT", "255");
  names.Post();

  int32_t preset = -1;
  QString caption;
  WhenShown<TFormColor> user([&](TFormColor& dialog) {
    preset = dialog.BackgroundColour;
    caption = dialog.windowTitle();
    dialog.BackgroundColour = 0x00C08040;
    dialog.BrushStyle = 4;  // forward diagonal
    QTest::mouseClick(dialog.BOK(), Qt::LeftButton);
  });
  QTest::mouseClick(panel->BColorAsig(), Qt::LeftButton);
  ASSERT_EQ(user.Count(), 1);
  EXPECT_EQ(preset, TFormColor::DefaultBackground);
  EXPECT_EQ(caption, QString::fromUtf8("Color de la asignatura en el horario"));

  EXPECT_EQ(names.GetText("COLORFONDO"), std::to_string(0x00C08040));
  EXPECT_EQ(names.GetInteger("ESTILOFOND"), 4);
  EXPECT_EQ(names.GetText("COLORFUENT"), "255");
  const SubjectNameRecord& name = Model().SubjectNames[static_cast<std::size_t>(id)];
  EXPECT_EQ(name.COLORFONDO, 0x00C08040);
  EXPECT_EQ(name.ESTILOFOND, 4);
  EXPECT_EQ(name.COLORFUENT, 255);

  // The hatched sample: lines running down to the right, in the colour.
  BrushSample* shape = panel->Samples().Shape();
  EXPECT_EQ(panel->Samples().SolidShape()->Style(), Qt::SolidPattern);
  EXPECT_EQ(panel->Samples().Label()->palette().color(QPalette::WindowText), ColourOf(255));
  const QImage image = shape->grab().toImage();
  const QColor colour = ColourOf(0x00C08040);
  int down = 0;
  int up = 0;
  for (int y = 4; y < image.height() / 3; ++y) {
    for (int x = 4; x < image.width() - 4; ++x) {
      if (image.pixelColor(x, y) != colour) continue;
      down += image.pixelColor(x + 1, y + 1) == colour ? 1 : 0;
      up += image.pixelColor(x + 1, y - 1) == colour ? 1 : 0;
    }
  }
  EXPECT_GT(down, 20);
  EXPECT_EQ(up, 0);
}

// A normal connection: its layout only (U + 1 columns, no commands of a
// flexible one, no drag); "Color" cancelled still gives the model the
// row's colours; a connection without a layout hides the grid.
TEST_F(SidePanelsTest, ANormalConnectionIsShownAsItIs) {
  OpenSmallSchool([](TimetableModel&) {
    // A flexible connection whose line names no level has no layout.
    AddLine({.subject = "MAT", .hours = "1", .sessions = "1", .connected = "1", .nconflex = 601});
  });
  ClickTab(DataPage::TabConex);
  auto* panel = dynamic_cast<TFormDistriConex*>(data_->FormDistriConex());
  ASSERT_NE(panel, nullptr);
  const int connection = panel->Distribution().Connection();
  ASSERT_FALSE(panel->Distribution().Flexible());
  EXPECT_FALSE(panel->BOtra()->isVisible());
  EXPECT_FALSE(panel->BOtra2()->isVisible());
  EXPECT_FALSE(panel->CBFijarConex()->isVisible());
  EXPECT_TRUE(panel->DGConex()->isVisible());
  EXPECT_EQ(panel->DGConex()->Geometry().ColumnCount(), panel->Distribution().UsedColumns() + 1);
  EXPECT_EQ(panel->DGConex()->Geometry().RowCount(), Model().Connections[connection].Rows + 2);
  QTest::mousePress(panel->DGConex()->viewport(), Qt::LeftButton, {},
                    panel->DGConex()->Geometry().CellRect(1, 2).center());
  EXPECT_FALSE(panel->Distribution().Dragging());
  QTest::mouseRelease(panel->DGConex()->viewport(), Qt::LeftButton, {},
                      panel->DGConex()->Geometry().CellRect(1, 2).center());

  dbase::Table& conex = DataMod->TablaConex;
  conex.Edit();
  conex.SetText("COLORFONDO", "4210752");
  conex.SetNumber("ESTILOFOND", 6);
  conex.Post();
  ASSERT_NE(Model().Connections[connection].COLORFONDO, 4210752);
  QString caption;
  WhenShown<TFormColor> user([&](TFormColor& dialog) {
    caption = dialog.windowTitle();
    QTest::mouseClick(dialog.BCancelar(), Qt::LeftButton);
  });
  QTest::mouseClick(panel->BColorConex(), Qt::LeftButton);
  ASSERT_EQ(user.Count(), 1);
  EXPECT_EQ(caption, QString::fromUtf8("Color de la conexión en el horario"));
  EXPECT_EQ(Model().Connections[connection].COLORFONDO, 4210752);
  EXPECT_EQ(Model().Connections[connection].ESTILOFOND, 6);

  ShowConnection(601);
  EXPECT_EQ(panel->Distribution().Connection(), 601);
  EXPECT_FALSE(panel->DGConex()->isVisible());
  EXPECT_FALSE(panel->Draw3D8()->isVisible());
}

// A flexible connection: a block dragged with the mouse to the free column
// lands there; "Actualizar/Primera/Quitar" asks once while a session is
// placed: No leaves everything, Yes takes the ring out and lays the
// connection out afresh, its lines shown again.
TEST_F(SidePanelsTest, AFlexibleConnectionIsRearranged) {
  OpenSmallSchool();
  ShowConnection(kFlexible);
  auto* panel = dynamic_cast<TFormDistriConex*>(data_->FormDistriConex());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Distribution().Flexible());
  EXPECT_TRUE(panel->BOtra2()->isVisible());
  ASSERT_EQ(panel->Distribution().UsedColumns(), 2);
  ConnectionDistributionGrid* grid = panel->DGConex();
  EXPECT_EQ(grid->Geometry().ColumnCount(), 4);
  const auto lineAt = [](int row, int column) { return Model().GetConnectionCell(kFlexible, row, column)->Line; };
  const int32_t first = lineAt(0, 0);

  Drag(grid, {1, 2}, {3, 2});
  EXPECT_EQ(lineAt(0, 2), first);
  EXPECT_EQ(lineAt(0, 0), NoEntry);
  EXPECT_EQ(grid->Geometry().ColumnCount(), 5);
  EXPECT_TRUE(UnsavedEdits);

  // A session of the connection placed.
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  int session = -1;
  for (int i = 0; i <= Model().LastSessionIndex && session < 0; ++i) {
    if (IsRealSession(Model().Sessions[i]) && Model().Sessions[i].FlexibleConnection == kFlexible) session = i;
  }
  ASSERT_GE(session, 0);
  for (int cell = 0; cell < GridCells && Model().Sessions[session].PlacedCell == NotPlaced; cell += 2) {
    PlaceRing(session, cell);
  }
  ASSERT_NE(Model().Sessions[session].PlacedCell, NotPlaced);
  ShowConnection(1);
  ShowConnection(kFlexible);
  const std::string layout = [&] {
    std::string text;
    for (int k = 0; k < 4; ++k) text += std::to_string(lineAt(0, k)) + ",";
    return text;
  }();

  ui_.Clear();
  ui_.QueueAnswer(platform::MessageAnswer::No);
  QTest::mouseClick(panel->BActDistribSes(), Qt::LeftButton);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("Hay sesiones colocadas"), std::string::npos);
  EXPECT_NE(Model().Sessions[session].PlacedCell, NotPlaced);
  std::string after;
  for (int k = 0; k < 4; ++k) after += std::to_string(lineAt(0, k)) + ",";
  EXPECT_EQ(after, layout);

  ui_.Clear();
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  QTest::mouseClick(panel->BActDistribSes(), Qt::LeftButton);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  for (int i = 0; i <= Model().LastSessionIndex; ++i) {
    if (Model().Sessions[i].FlexibleConnection != kFlexible) continue;
    EXPECT_EQ(Model().Sessions[i].PlacedCell, NotPlaced) << i;
  }
  EXPECT_NE(lineAt(0, 0), NoEntry) << "laid out afresh from the first column";
  dbase::Table& view = DataMod->TablaAsigEstruct;
  EXPECT_EQ(view.RowCount(), 3);
  for (int r = 0; r < view.RowCount(); ++r) EXPECT_EQ(view.RowData(r).Text("NCONFLEX"), "600");
}

// The summary: the edit commands off and no side panel; the patterns start
// as "*"; the teachers' counts per hour over 2 x days + 1 columns (every
// day's second column without width in whole hours) and hours + 3 rows;
// a groups' pattern such as "1*" counts only the groups it names.
TEST_F(SidePanelsTest, TheSummaryCountsWhatThePatternsName) {
  OpenSmallSchool([](TimetableModel& m) {
    for (int g = 0; g < m.GroupCount; ++g) m.Groups[g].CUAD[0] = g % 3 == 0 ? 'x' : '.';
  });
  ClickTab(DataPage::TabResPref);
  EXPECT_EQ(data_->ActiveGrid, nullptr);
  EXPECT_EQ(data_->ActiveDataSet, nullptr);
  EXPECT_FALSE(PanelOpen());
  auto* groups = FindNamed<LookupEdit>(data_, "wwDBLookupComboDlgGrupos1");
  EXPECT_EQ(groups->text(), "*");

  QTest::mouseClick(FindNamed<QPushButton>(data_, "BPrefProf"), Qt::LeftButton);
  const GeneralParameters& p = Model().Parameters;
  QTableWidget* grid = data_->SGResPref();
  ASSERT_EQ(grid->columnCount(), 2 * p.DaysPerWeek + 1);
  ASSERT_EQ(grid->rowCount(), p.HoursPerDay + 3);
  for (int c = 1; c < grid->columnCount(); ++c) EXPECT_EQ(grid->columnWidth(c) == 0 || grid->isColumnHidden(c), c % 2 == 0) << c;
  EXPECT_EQ(grid->item(1, 0)->text(), "Hora");
  EXPECT_EQ(grid->item(3, 0)->text(), " 1");
  EXPECT_EQ(grid->item(3, 1)->text().toStdString(), std::to_string(Model().TeacherCount) + "/0");

  // Groups starting as the first one does: those allowing and forbidding
  // the first hour, counted here from the model.
  const char initial = FieldText(Model().Groups[0].ABREV)[0];
  int allowed = 0;
  int prohibited = 0;
  for (int g = 0; g < Model().GroupCount; ++g) {
    if (!FieldText(Model().Groups[g].ABREV).starts_with(initial)) continue;
    (Model().Groups[g].CUAD[0] == 'x' ? prohibited : allowed) += 1;
  }
  ASSERT_LT(allowed + prohibited, Model().GroupCount);
  groups->setText(QString(QLatin1Char(initial)) + QStringLiteral("*"));
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BPrefGrup"), Qt::LeftButton);
  EXPECT_EQ(grid->item(3, 1)->text().toStdString(), std::to_string(allowed) + "/" + std::to_string(prohibited));
}
