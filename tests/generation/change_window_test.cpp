// The change window on real widgets: a placement by hand shows its reasons
// and the mini timetables of the rings it moves, and its buttons give the
// placement transaction the answers it acts on; advanced generation's
// proposals are paged through cheapest first and the one placed is the one
// shown; the colours of the cells a combination leaves and fills, probed on
// the grabbed mini timetables.
#include "generation/change_window.h"
#include "generation/run_sounds.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_checks.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/ring_scheduling.h"
#include "engine/search/room_chooser.h"
#include "engine/search/run_state.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/settings_file.h"
#include "support/data_set_builder.h"
#include "support/proposals_run.h"
#include "support/run_fixture.h"
#include "support/school_in_the_way.h"
#include "support/timetable_builder.h"
#include "support/ui/ui_harness.h"

void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name().toStdString(); }

namespace {

constexpr int kCellsPerDay = 12;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kWhite(Qt::white);

// Runs `act` on the change window once it is shown modally; a window that
// `act` leaves open is closed, so that a failing test does not hang.
void WhenShown(std::function<void(TFormVerCambios&)> act, int tries = 200) {
  QTimer::singleShot(tries == 200 ? 0 : 10, [act, tries] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<TFormVerCambios*>(widget);
      if (!form || !form->isVisible()) continue;
      act(*form);
      if (form->isVisible()) {
        ADD_FAILURE() << "the change window stayed open";
        form->reject();
      }
      return;
    }
    if (tries > 0) {
      WhenShown(act, tries - 1);
    } else {
      ADD_FAILURE() << "no change window was shown";
    }
  });
}

void Click(TFormVerCambios& form, const char* button) {
  QPushButton* found = FindNamed<QPushButton>(&form, button);
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(found->isVisible()) << button;
  QTest::mouseClick(found, Qt::LeftButton);
}

QString LabelText(const TFormVerCambios& form, const char* name) {
  const QLabel* label = FindNamed<QLabel>(&form, name);
  return label ? label->text() : QString();
}

bool Shown(const TFormVerCambios& form, const char* name) {
  const QWidget* widget = FindNamed<QWidget>(&form, name);
  return widget && widget->isVisibleTo(&form);
}

// The colour of the middle of the right end of a part of a cell of a mini
// timetable, clear of the texts (part 0 the whole cell or its upper half,
// part 1 its lower half).
QColor PartColour(MiniTimetableGrid& grid, int day, int hour, int part = 0) {
  const QImage image = grid.grab().toImage();
  const QRect cell = grid.CellRect(day + 1, hour + 1);
  const int half = cell.height() / 2;
  const bool halves = Model().Parameters.HalfHourMode;
  const int y = !halves ? cell.center().y() : part == 0 ? cell.top() + half / 2 : cell.top() + half + half / 2;
  return image.pixelColor(cell.right() - 1, y);
}

MiniTimetableGrid* GridOfEntity(const TFormVerCambios& form, EntityTable table, int entity) {
  for (MiniTimetableGrid* grid : form.MiniTimetables(table)) {
    if (grid->Entity() == entity) return grid;
  }
  return nullptr;
}

// --- A placement by hand ---------------------------------------------------------------

// MAT for 1A with ANA in R1 or R2 to be placed on Monday's first hour,
// where LEN (1B, ANA, R3) and HIS (1A, LUIS, R2) stand in its way.
class PlacementByHandTest : public PreparedRunFixture {
 protected:
  void SetUp() override {
    PreparedRunFixture::SetUp();
    SetDefaultSettings();
    SetRoomChooser(&rooms_);
    SetChangeView(&window_);
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetRunHost(&run_);
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    PreparedRunFixture::TearDown();
  }

  void BuildSchool() {
    ResetCurrentModel();
    ASSERT_NO_FATAL_FAILURE(BuildSchoolInTheWay(school_));
  }

  ScriptedRoomChooser rooms_;
  QtChangeView window_;
  HeadlessRunHost run_;
  SchoolInTheWay school_;
};

TEST_F(PlacementByHandTest, TheWindowShowsTheReasonsAndItsButtonsGiveTheAnswersTheTransactionActsOn) {
  struct Case {
    const char* name;
    const char* button;  // nullptr: the window is closed
    int answer;
    bool placed;
  };
  const Case cases[] = {
      {"placed", "BPoner", WorkingCombination, true},
      {"refused", "BNoPoner", ChangeViewDoNotPlace, false},
      {"closed", nullptr, ChangeViewDoNotPlace, false},
      {"placed and the displaced to generate", "BPonerDesplazadas", ChangeViewPlaceDisplaced, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildSchool();
    const TimetableSnapshot before = TimetableSnapshot::Take();
    QStringList reasons;
    bool placeDisplacedOffered = false, haltOffered = true, navigationOffered = true, gridShown = true;
    QColor anaMonday, groupLeft, groupFilled;
    Qt::CursorShape cursorShown = Qt::BlankCursor;
    QString currentValue;
    WhenShown([&](TFormVerCambios& form) {
      const QListWidget* list = FindNamed<QListWidget>(&form, "ListBox");
      for (int i = 0; list && i < list->count(); ++i) reasons << list->item(i)->text();
      placeDisplacedOffered = Shown(form, "BPonerDesplazadas");
      haltOffered = Shown(form, "BAlto");
      navigationOffered = Shown(form, "BSiguiente") || Shown(form, "LCombinaciones");
      gridShown = Shown(form, "StringGridCambios") || Shown(form, "LPropuesta") || Shown(form, "labValor");
      currentValue = LabelText(form, "labValor0");
      if (const QCursor* cursor = QApplication::overrideCursor()) cursorShown = cursor->shape();
      // ANA leaves LEN and takes MAT on Monday's first hour; 1B only
      // loses LEN there; 1A's MAT arrives where its HIS leaves.
      const auto monday = [&](EntityTable table, int entity) {
        MiniTimetableGrid* grid = GridOfEntity(form, table, entity);
        return grid ? PartColour(*grid, 0, 0) : QColor();
      };
      anaMonday = monday(EntityTable::Teachers, school_.ana);
      groupLeft = monday(EntityTable::Groups, school_.group1B);
      groupFilled = monday(EntityTable::Groups, school_.group1A);
      EXPECT_EQ(form.MiniTimetables(EntityTable::Teachers).size(), 2u);  // ANA and LUIS
      if (c.button) {
        Click(form, c.button);
      } else {
        form.close();
      }
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BeginManualChange();
    PlacementDiagnosis diagnosis;
    EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0), &diagnosis), c.answer);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();

    QStringList expected;
    for (const std::string& line : diagnosis.ReasonLines) expected << platform::ToQString(line);
    EXPECT_EQ(reasons, expected);
    EXPECT_GE(reasons.size(), 3);  // what to place, and the two rings in its way
    EXPECT_EQ(cursorShown, Qt::ArrowCursor);
    EXPECT_TRUE(placeDisplacedOffered);  // the session's move and two rings displaced
    EXPECT_FALSE(haltOffered);
    EXPECT_FALSE(navigationOffered);
    EXPECT_FALSE(gridShown);
    EXPECT_EQ(currentValue.toStdString(), ValuationTexts(Model().Combinations[CostStatisticsSlot])[6]);
    EXPECT_EQ(anaMonday, kYellow);
    EXPECT_EQ(groupLeft, kLime);
    EXPECT_EQ(groupFilled, kYellow);

    if (c.placed) {
      EXPECT_EQ(Model().Sessions[school_.matSession].PlacedCell, Cell(0, 0));
      EXPECT_TRUE(ValidateTimetable().Valid) << ValidateTimetable().Report();
    } else {
      EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
      EXPECT_FALSE(Model().DataModified);
    }
  }
}

TEST_F(PlacementByHandTest, AnImpossiblePlacementOffersOnlyNotToPlace) {
  BuildSchool();
  // LEN, in the way on Monday's first hour, is fixed.
  const int len = FindRingHead(Model().Occupancy(EntityTable::Groups, school_.group1B)[Cell(0, 0)]);
  WalkRing(len, [](int i) {
    Model().Sessions[i].SessionFlags = SessionFixed;
    return true;
  });
  const TimetableSnapshot before = TimetableSnapshot::Take();
  bool placeOffered = true, placeDisplacedOffered = true;
  QString lastReason;
  WhenShown([&](TFormVerCambios& form) {
    placeOffered = Shown(form, "BPoner");
    placeDisplacedOffered = Shown(form, "BPonerDesplazadas");
    const QListWidget* list = FindNamed<QListWidget>(&form, "ListBox");
    if (list && list->count() > 0) lastReason = list->item(list->count() - 1)->text();
    Click(form, "BNoPoner");
  });
  BeginManualChange();
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0)), ChangeViewDoNotPlace);
  EXPECT_FALSE(placeOffered);
  EXPECT_FALSE(placeDisplacedOffered);
  EXPECT_EQ(lastReason, QString::fromUtf8("¡¡¡Imposible colocar la sesión!!!"));
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
}

// "Huecos en Profesores" counts the teachers' gaps only, though the groups
// and rooms have gaps of their own.
TEST_F(PlacementByHandTest, TheTeachersGapsAreTheTeachersOnly) {
  BuildSchool();
  // MAT's other two hours on Monday's fourth and sixth: ANA and 1A wait
  // through the third and fifth hours, R1 through the fifth.
  int hour = 3;
  for (int i = school_.matSession + 1; i <= Model().LastSessionIndex && hour <= 5; ++i) {
    if (Model().Sessions[i].Line != school_.mat) continue;
    PlaceRing(i, Cell(0, hour));
    hour += 2;
  }
  // Gap hours counted apart: empty hours between two taught ones.
  const auto gapHours = [](EntityTable table) {
    int gaps = 0;
    for (int e = 0; e < Model().Count(table); ++e) {
      const int32_t* occupancy = Model().Occupancy(table, e);
      for (int day = 0; day < Model().Parameters.DaysPerWeek; ++day) {
        int first = -1, last = -1, used = 0;
        for (int h = 0; h < Model().Parameters.HoursPerDay; ++h) {
          if (occupancy[Cell(day, h)] == FreeCell) continue;
          if (first < 0) first = h;
          last = h;
          ++used;
        }
        if (first >= 0) gaps += last - first + 1 - used;
      }
    }
    return gaps;
  };
  const int teachers = gapHours(EntityTable::Teachers);
  ASSERT_EQ(teachers, 2);
  ASSERT_EQ(gapHours(EntityTable::Groups), 2);

  QString total, mean;
  WhenShown([&](TFormVerCambios& form) {
    total = LabelText(form, "labHuecosp0");
    mean = LabelText(form, "labHuecospm0");
    Click(form, "BNoPoner");
  });
  BeginManualChange();
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0)), ChangeViewDoNotPlace);
  EXPECT_EQ(total, QString::number(teachers) + ".0");
  EXPECT_EQ(mean, "1.00");  // two gaps, two teachers
}

// --- Advanced generation's proposals ------------------------------------------------------

class ProposalsTest : public PreparedRunFixture {
 protected:
  void SetUp() override {
    PreparedRunFixture::SetUp();
    SetDefaultSettings();
    SetChangeView(&window_);
    SetRunHost(&run_);
  }
  void TearDown() override {
    SetChangeView(nullptr);
    PreparedRunFixture::TearDown();
  }

  QtChangeView window_;
  HeadlessRunHost run_;
};

TEST_F(ProposalsTest, TheProposalsArePagedCheapestFirstAndTheOneShownIsPlaced) {
  ResetCurrentModel();
  int ring = -1;
  ASSERT_NO_FATAL_FAILURE(PrepareProposalsRun(run_.Settings, ring));
  TimetableModel& model = Model();

  QString count;
  std::vector<double> values;
  QStringList actual;
  bool placeDisplacedOffered = true;
  QString firstRow;
  WhenShown([&](TFormVerCambios& form) {
    count = LabelText(form, "LCombinaciones");
    placeDisplacedOffered = Shown(form, "BPonerDesplazadas");
    EXPECT_TRUE(Shown(form, "BAlto") && Shown(form, "StringGridCambios") && Shown(form, "labValor"));
    EXPECT_FALSE(Shown(form, "ListBox"));
    const QTableWidget* grid = FindNamed<QTableWidget>(&form, "StringGridCambios");
    if (grid && grid->item(0, 1)) firstRow = grid->item(0, 1)->text();
    EXPECT_EQ(grid->horizontalHeaderItem(9)->text(), "Destino");
    // Page through every proposal, and once past the last.
    for (int k = 0; k <= model.CombinationCount; ++k) {
      values.push_back(LabelText(form, "labValor").toDouble());
      actual << LabelText(form, "LActual");
      Click(form, "BSiguiente");
    }
    Click(form, "BPrimera");
    Click(form, "BAnterior");
    actual << LabelText(form, "LActual");
    Click(form, "BUltima");
    actual << LabelText(form, "LActual");
    Click(form, "BPrimera");
    Click(form, "BSiguiente");
    Click(form, "BSiguiente");
    Click(form, "BPoner");
  });
  std::vector<RunSound> heard;
  SetRunSoundPlayer([&](RunSound sound) { heard.push_back(sound); });
  EXPECT_EQ(ScheduleRing(ring, -1), 1);
  SetRunSoundPlayer(nullptr);
  EXPECT_EQ(heard, std::vector<RunSound>{RunSound::Finished}) << "the proposals are announced";

  const int proposals = model.CombinationCount;
  ASSERT_GE(proposals, 3);
  EXPECT_EQ(count, "Combinaciones:  " + QString::number(proposals));
  EXPECT_FALSE(placeDisplacedOffered);
  EXPECT_EQ(firstRow, "LEN");
  ASSERT_EQ(static_cast<int>(values.size()), proposals + 1);
  EXPECT_EQ(values[proposals], values[proposals - 1]);  // "&Siguiente" on the last changes nothing
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_LT(values.front(), values.back());  // the proposals differ in cost
  for (int k = 0; k < proposals; ++k) {
    EXPECT_NEAR(values[k], model.Combinations[k].TotalValue, 0.05);
    EXPECT_EQ(actual[k], "Actual:  " + QString::number(k + 1));
  }
  EXPECT_EQ(actual[proposals + 1], "Actual:  1");  // "&Anterior" on the first changes nothing
  EXPECT_EQ(actual[proposals + 2], "Actual:  " + QString::number(proposals));

  const CombinationRecord& chosen = model.Combinations[2];
  ASSERT_EQ(chosen.MoveCount, 1);
  EXPECT_EQ(CurrentCombinationIndex, 2);
  EXPECT_EQ(RingCell(model.Sessions[FindRingHead(ring)]), chosen.Moves[0].NewCell);
  EXPECT_TRUE(ValidateTimetable().Valid) << ValidateTimetable().Report();
}

// --- The window without a modal loop ----------------------------------------------------

class ChangeWindowTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    SetDefaultSettings();
    ClearCombinations(0);
    group_ = AddEntity(EntityTable::Groups, "1A");
    teacher_ = AddEntity(EntityTable::Teachers, "ANA");
    room_ = AddEntity(EntityTable::Rooms, "R1");
  }
  void TearDown() override {
    SetSaveStateCommand(nullptr);
    RunFixture::TearDown();
  }

  // A block of two time units of MAT for 1A with ANA in R1; its first
  // session.
  int Block() {
    const int subject = AddSubjectName("MAT");
    const int line = AddSubjectLine("MAT", group_, teacher_, room_);
    RingBuilder rings;
    const int block =
        rings.AddBlock(2, TestMember{.line = line, .group = group_, .teacher = teacher_, .room = room_});
    for (int i : {block, block + 1}) Model().Sessions[i].SubjectName = subject;
    return block;
  }

  static void SetMoves(int slot, std::initializer_list<MoveEntry> moves, float value) {
    CombinationRecord& record = Model().Combinations[slot];
    int n = 0;
    for (const MoveEntry& move : moves) record.Moves[n++] = move;
    record.MoveCount = n;
    record.TotalValue = value;
  }

  int group_ = 0, teacher_ = 0, room_ = 0;
};

TEST_F(ChangeWindowTest, CellsLeftFilledOrBothAreLimeAquaAndYellow) {
  struct Probe {
    int hour;
    int part;
    QColor colour;
  };
  struct Case {
    const char* name;
    bool halfHours;
    int from, to;  // the block's old and new anchor cells
    std::vector<Probe> probes;
  };
  // A two-hour block moved an hour later leaves its first hour, keeps the
  // second and fills the third; in half-hour mode a block of two halves
  // moved half an hour later does the same with the halves of a cell.
  const Case cases[] = {
      {"whole hours", false, Cell(0, 0), Cell(0, 1),
       {{0, 0, kLime}, {1, 0, kYellow}, {2, 0, kAqua}, {3, 0, kWhite}}},
      {"half hours", true, Cell(0, 0), Cell(0, 0) + 1,
       {{0, 0, kLime}, {0, 1, kYellow}, {1, 0, kAqua}, {1, 1, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model().Parameters.HalfHourMode = c.halfHours;
    const int block = Block();
    SetMoves(WorkingCombination, {{FindRingPredecessor(block), c.to, c.from}}, 0);
    ChangeViewContent content;
    content.FirstCombination = WorkingCombination;
    content.CombinationCount = 1;
    content.OfferPlace = true;
    TFormVerCambios form;
    form.Load(content);
    form.resize(900, 700);
    for (EntityTable table : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
      ASSERT_EQ(form.MiniTimetables(table).size(), 1u);
      MiniTimetableGrid& grid = *form.MiniTimetables(table)[0];
      EXPECT_EQ(grid.size(), QSize(MiniTimetableGrid::GridWidth(), MiniTimetableGrid::GridHeight()));
      for (const Probe& p : c.probes) {
        EXPECT_EQ(PartColour(grid, 0, p.hour, p.part), p.colour) << "hour " << p.hour << " part " << p.part;
        EXPECT_EQ(PartColour(grid, 1, p.hour, p.part), kWhite);  // Tuesday is not touched
      }
    }
    Model().Parameters.HalfHourMode = false;
  }
}

TEST_F(ChangeWindowTest, TheButtonsCloseWithTheirResultsAndSavingAStateKeepsItOpen) {
  const int block = Block();
  SetMoves(0, {{FindRingPredecessor(block), Cell(1, 0), -1}}, 10);
  SetMoves(1, {{FindRingPredecessor(block), Cell(2, 0), -1}}, 20);
  ChangeViewContent content;
  content.Mode = ChangeViewMode::Proposals;
  content.CombinationCount = 2;
  content.OfferPlace = content.OfferHalt = content.OfferNavigation = true;
  struct Case {
    const char* button;  // nullptr: closed
    int result;
  };
  for (const Case& c : {Case{"BPoner", ChangeViewPlace}, Case{"BNoPoner", ChangeViewDoNotPlace},
                        Case{"BAlto", ChangeViewHalt}, Case{nullptr, ChangeViewDoNotPlace}}) {
    SCOPED_TRACE(c.button ? c.button : "closed");
    TFormVerCambios form;
    form.Load(content);
    form.show();
    Click(form, "BSiguiente");
    if (c.button) {
      Click(form, c.button);
    } else {
      form.close();
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Answer().Button, c.result);
    EXPECT_EQ(form.Answer().ShownCombination, 1);
  }

  // "Salvar &estado actual" runs the shell's command and leaves the window
  // open; without a command it cannot be pressed.
  TFormVerCambios form;
  form.Load(content);
  form.show();
  EXPECT_FALSE(FindNamed<QPushButton>(&form, "BSalvarEstado")->isEnabled());
  int saved = 0;
  SetSaveStateCommand([&] { ++saved; });
  form.Load(content);
  Click(form, "BSalvarEstado");
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(form.isVisible());

  // No proposals: nothing to place, and nothing drawn of what slot 0 held.
  content.CombinationCount = 0;
  content.OfferPlace = false;
  form.Load(content);
  EXPECT_FALSE(FindNamed<QPushButton>(&form, "BPoner")->isVisible());
  EXPECT_TRUE(form.MiniTimetables(EntityTable::Teachers).empty());
  EXPECT_EQ(FindNamed<QTableWidget>(&form, "StringGridCambios")->item(0, 1), nullptr);
}

}  // namespace
