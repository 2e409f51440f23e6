// Editing a timetable by hand on the model, with a scripted change window:
// fix and mark on whole rings, the same over a timetable and the whole
// solution, a cut session keeping its state, the put of a copied session
// that is still placed, a put refused for too many rings in the way, the
// free texts that follow the timetable they are put in, and a thousand
// random edits, each first taken back (the model byte for byte as before)
// and then kept, after which the timetable holds together, the "*" teacher
// counters are what the sessions say, and every refused drag left the
// timetable as it was.
#include "solution/rules/manual_editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/model/cell_codes.h"
#include "engine/search/change_view.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_checks.h"
#include "engine/search/placement_transaction.h"
#include "engine/search/room_chooser.h"
#include "platform/user_interface.h"
#include "solution/rules/session_texts.h"
#include "solution/timetable_school.h"
#include "storage/data_set_file.h"
#include "support/data_set_builder.h"
#include "support/run_fixture.h"

namespace {

class ManualEditingTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    platform::SetUserInterface(&ui_);
    SetChangeView(&view_);
    SetRoomChooser(&rooms_);
    EditedSession = EditedFreeText = PlacingSession = -1;
    EmptyFreeText(PlacingFreeText);
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    a_ = AddEntity(EntityTable::Groups, "1A");
    b_ = AddEntity(EntityTable::Groups, "1B");
    room_ = AddEntity(EntityTable::Rooms, "R1");
    maths_ = Line(AddSubjectName("MAT"), a_, ana_, room_, "3");
    english_ = Line(AddSubjectName("ING"), b_, luis_, NoEntry, "2");
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    platform::SetUserInterface(nullptr);
    EditedSession = EditedFreeText = PlacingSession = -1;
    EmptyFreeText(PlacingFreeText);
  }

  static SessionRecord& S(int index) { return Model().Sessions[index]; }
  static uint8_t Flags(int session) { return S(session).SessionFlags; }
  static int Day(int cell) { return cell / 12; }
  static int Slot(int cell) { return cell % 12; }

  // The put command at a cell of a teacher's timetable.
  int Put(int32_t teacher, int cell) {
    PreparePut();
    return PonerSesion(EntityTable::Teachers, teacher, Day(cell), BlockStartSlot(PlacingSession, Slot(cell)));
  }

  int AddFreeText(int cell, int32_t teacher, int32_t group, std::initializer_list<const char*> lines) {
    const int k = NuevoTextoLibre();
    FreeTextRecord& text = Model().FreeTexts[k];
    text.Cell = static_cast<int16_t>(cell);
    text.TeacherId = teacher;
    text.GroupId = group;
    int n = 0;
    for (const char* line : lines) SetField(text.TextLines[n++], line);
    return k;
  }

  platform::ScriptedUserInterface ui_;
  ScriptedChangeView view_;
  ScriptedRoomChooser rooms_;
  int ana_ = 0, luis_ = 0, a_ = 0, b_ = 0, room_ = 0, maths_ = 0, english_ = 0;
};

TEST_F(ManualEditingTest, FixAndMarkActOnTheWholeRingAndExcludeEachOther) {
  const int block = Place(maths_, CellOf(0, 1), 2);
  const int second = block + 1;
  struct Step {
    void (*command)(EntityTable, int32_t, int, int);
    int cell;  // where the command is given: either unit of the block
    uint8_t expected;
  } steps[] = {
      {MarcarSesion, CellOf(0, 1), SessionMarked},
      {FijarSesion, CellOf(0, 2), SessionFixed},  // a marked ring is unmarked and fixed
      {MarcarSesion, CellOf(0, 1), SessionMarked},  // a fixed ring is unfixed and marked
      {MarcarSesion, CellOf(0, 2), 0},
      {FijarSesion, CellOf(0, 1), SessionFixed},
      {FijarSesion, CellOf(0, 1), 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "step to " << int(step.expected));
    Model().DataModified = false;
    step.command(EntityTable::Teachers, ana_, Day(step.cell), Slot(step.cell));
    EXPECT_EQ(Flags(block), step.expected);
    EXPECT_EQ(Flags(second), step.expected);
    EXPECT_TRUE(Model().DataModified) << "the flags are kept in the data set";
  }
  // An empty cell changes nothing.
  Model().DataModified = false;
  FijarSesion(EntityTable::Teachers, ana_, 3, 0);
  EXPECT_FALSE(Model().DataModified);
}

TEST_F(ManualEditingTest, ATimetableOrTheWholeSolutionTakesTheStateOfTheSessionClicked) {
  const int first = Place(maths_, CellOf(0, 0));
  const int second = Place(maths_, CellOf(1, 0), 2);
  const int other = Place(english_, CellOf(0, 0));  // LUIS's
  const int unplaced = rings_.AddBlock(1, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = room_});
  S(second).SessionFlags = S(second + 1).SessionFlags = SessionMarked | SessionSearchMark;
  S(unplaced).SessionFlags = SessionMarked;

  // From an unfixed session: ANA's timetable released and unmarked, the
  // search mark left alone; LUIS's and the unplaced session untouched.
  FijarTodoElemento(EntityTable::Teachers, ana_, 0, 0);
  EXPECT_EQ(Flags(first), 0);
  EXPECT_EQ(Flags(second), SessionSearchMark);
  EXPECT_EQ(Flags(second + 1), SessionSearchMark);
  // From a fixed one: all fixed.
  S(first).SessionFlags = SessionFixed;
  FijarTodoElemento(EntityTable::Teachers, ana_, 0, 0);
  EXPECT_EQ(Flags(second), SessionFixed | SessionSearchMark);
  EXPECT_EQ(Flags(other), 0);
  // Marked from a marked session: fixes go.
  S(first).SessionFlags = SessionMarked;
  MarcarTodoElemento(EntityTable::Teachers, ana_, 0, 0);
  EXPECT_EQ(Flags(second + 1), SessionMarked | SessionSearchMark);
  // The whole solution: every placed session, whoever teaches it.
  S(first).SessionFlags = SessionFixed;
  FijarTodasSesiones(EntityTable::Groups, a_, 0, 0);
  EXPECT_EQ(Flags(other), SessionFixed);
  EXPECT_EQ(Flags(second + 1), SessionFixed | SessionSearchMark);
  EXPECT_EQ(Flags(unplaced), SessionMarked) << "an unplaced session is left as it is";
  S(first).SessionFlags = 0;
  FijarTodasSesiones(EntityTable::Teachers, ana_, 0, 0);
  EXPECT_EQ(Flags(other), 0);
}

// A fixed block cut and put elsewhere: the unit held lands on the cell
// chosen, the block starts before it; at the first hour it starts there.
TEST_F(ManualEditingTest, ACutSessionKeepsItsStateAndItsUnitLandsWhereItIsPut) {
  const int block = Place(maths_, CellOf(0, 2), 2);
  S(block).SessionFlags = S(block + 1).SessionFlags = SessionFixed;
  S(block).ChosenRoom = room_;
  Model().DataModified = false;
  ASSERT_EQ(QuitarSesion(EntityTable::Teachers, ana_, 0, Slot(CellOf(0, 3))), 0);
  EXPECT_EQ(S(block).PlacedCell, NotPlaced);
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, ana_), CellOf(0, 2)), -1);
  EXPECT_EQ(Flags(block), SessionFixed);
  EXPECT_EQ(Flags(block + 1), SessionFixed);
  EXPECT_EQ(S(block).ChosenRoom, NoEntry);
  EXPECT_TRUE(Model().DataModified);

  struct Case {
    int cell;     // where the second unit is put
    int placed;   // where the block starts
  } cases[] = {{CellOf(2, 4), CellOf(2, 3)}, {CellOf(3, 0), CellOf(3, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    (void)QuitarSesion(EntityTable::Teachers, ana_, Day(S(block).PlacedCell), Slot(S(block).PlacedCell));
    EditedSession = block + 1;
    EXPECT_EQ(Put(ana_, c.cell), 0);
    EXPECT_EQ(S(block).PlacedCell, c.placed);
    EXPECT_EQ(Flags(block), SessionFixed);
    EXPECT_EQ(Flags(block + 1), SessionFixed);
  }
  EXPECT_TRUE(view_.ShownContents().empty()) << "nothing stood in the way";
  // No cell of the week: nothing is placed anywhere.
  (void)QuitarSesion(EntityTable::Teachers, ana_, Day(S(block).PlacedCell), Slot(S(block).PlacedCell));
  const TimetableSnapshot cut = TimetableSnapshot::Take();
  for (const auto& [day, slot] : {std::pair{-1, 0}, std::pair{Model().Parameters.DaysPerWeek, 0}, std::pair{0, 12}}) {
    EditedSession = block;
    PreparePut();
    EXPECT_EQ(PonerSesion(EntityTable::Teachers, ana_, day, slot), PutRefused);
  }
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(cut), "");
  // Nothing held: nothing happens.
  EditedSession = -1;
  EXPECT_EQ(Put(ana_, CellOf(4, 0)), PutNothingHeld);
}

TEST_F(ManualEditingTest, APlacedSessionCopiedPutsTheLowestUnplacedOneOfItsLine) {
  const int placed = Place(maths_, CellOf(0, 0));
  const int otherLine = rings_.AddBlock(1, TestMember{.line = english_, .group = b_, .teacher = luis_});
  const int first = rings_.AddBlock(1, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = room_});
  const int next = rings_.AddBlock(1, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = room_});
  EditedSession = placed;
  ASSERT_EQ(Put(ana_, CellOf(1, 0)), 0);
  EXPECT_EQ(S(first).PlacedCell, CellOf(1, 0));
  EXPECT_EQ(S(otherLine).PlacedCell, NotPlaced);
  ASSERT_EQ(Put(ana_, CellOf(2, 0)), 0);
  EXPECT_EQ(S(next).PlacedCell, CellOf(2, 0));
  EXPECT_EQ(S(placed).PlacedCell, CellOf(0, 0));

  // None left: said, and nothing changes.
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_EQ(Put(ana_, CellOf(3, 0)), 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "Todas las sesiones id\xE9nticas a la editada\n o de la misma conexi\xF3n est\xE1n colocadas");
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
}

TEST_F(ManualEditingTest, APutThatWouldDisplaceMoreThanNineRingsIsRefused) {
  // Four hours of Monday each held by three rings in the way: one of the
  // group, one of the teacher and one of the room.
  const int eva = AddEntity(EntityTable::Teachers, "EVA");
  const int other = AddEntity(EntityTable::Groups, "2A");
  const int lab = AddEntity(EntityTable::Rooms, "LAB");
  const int groupLine = Line(AddSubjectName("LEN"), a_, eva, lab);
  const int teacherLine = Line(AddSubjectName("FIS"), b_, ana_, NoEntry);
  const int roomLine = Line(AddSubjectName("HIS"), other, luis_, room_);
  for (int hour = 1; hour <= 4; ++hour) {
    for (int line : {groupLine, teacherLine, roomLine}) Place(line, CellOf(0, hour));
  }
  const int block = rings_.AddBlock(4, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = room_});
  Model().DataModified = false;
  const TimetableSnapshot before = TimetableSnapshot::Take();
  view_.QueueButton(ChangeViewPlace);
  EditedSession = block;
  EXPECT_EQ(Put(ana_, CellOf(0, 1)), PutRefused);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_FALSE(Model().DataModified);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  const ChangeViewContent& shown = view_.ShownContents()[0].Content;
  EXPECT_TRUE(shown.PlacementImpossible);
  EXPECT_FALSE(shown.OfferPlace);
  EXPECT_NE(std::find(shown.ReasonLines.begin(), shown.ReasonLines.end(), "Exceso de sesiones para desplazar."),
            shown.ReasonLines.end());
  EXPECT_EQ(shown.ReasonLines.back(), "\xA1\xA1\xA1Imposible colocar la sesi\xF3n!!!");
}

TEST_F(ManualEditingTest, AFreeTextBelongsToTheTimetableItIsPutInAndGoesWhenEmpty) {
  TimetableModel& model = Model();
  const auto textAt = [&](EntityTable table, int32_t entity, int cell) -> const FreeTextRecord* {
    return model.GetFreeText(model.BuscarTextoLibre(Day(cell), Slot(cell), table, entity));
  };
  struct Case {
    const char* name;
    bool cut;
    std::initializer_list<const char*> lines;
    bool kept;
  } cases[] = {
      {"copied", false, {"Tutor", "", "", "", "Aula 3"}, true},
      {"cut", true, {"Tutor"}, true},
      {"five empty lines", false, {"", "", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.ClearFreeTexts();
    model.FreeTextCount = 0;
    const int source = AddFreeText(CellOf(0, 0), ana_, a_, c.lines);
    model.DataModified = false;
    EditedSession = -1;
    EditedFreeText = source;
    HoldFreeText(source, c.cut);
    if (c.cut) {
      ASSERT_EQ(QuitarSesion(EntityTable::Teachers, ana_, 0, 0), 0);
    }
    PreparePut();
    ASSERT_EQ(PonerSesion(EntityTable::Groups, b_, 2, 4), 0);
    const FreeTextRecord* put = textAt(EntityTable::Groups, b_, CellOf(2, 2));
    ASSERT_EQ(put != nullptr, c.kept);
    if (put) {
      EXPECT_EQ(put->GroupId, b_);
      EXPECT_EQ(put->TeacherId, NoEntry);
      EXPECT_EQ(put->RoomId, NoEntry);
      EXPECT_EQ(FieldText(put->TextLines[0]), "Tutor");
      EXPECT_TRUE(model.DataModified);
    }
    EXPECT_EQ(textAt(EntityTable::Teachers, ana_, CellOf(0, 0)) != nullptr, !c.cut);
  }

  // A text of the same group in the way goes when the user puts the new one;
  // "&No poner" leaves both where they were.
  model.ClearFreeTexts();
  model.FreeTextCount = 0;
  const int held = AddFreeText(CellOf(0, 0), NoEntry, a_, {"Nuevo"});
  const int inTheWay = AddFreeText(CellOf(1, 1), NoEntry, a_, {"Viejo"});
  EditedFreeText = held;
  HoldFreeText(held, false);
  view_.QueueButton(ChangeViewDoNotPlace);
  PreparePut();
  EXPECT_EQ(PonerSesion(EntityTable::Groups, a_, 1, 2), PutRefused);
  EXPECT_EQ(FieldText(textAt(EntityTable::Groups, a_, CellOf(1, 1))->TextLines[0]), "Viejo");
  view_.QueueButton(ChangeViewPlace);
  PreparePut();
  EXPECT_NE(PonerSesion(EntityTable::Groups, a_, 1, 2), PutRefused);
  std::vector<std::string> there;
  for (const FreeTextRecord& text : model.FreeTexts) {
    if (text.Cell == CellOf(1, 1) && text.GroupId == a_) there.emplace_back(FieldText(text.TextLines[0]));
  }
  EXPECT_EQ(there, std::vector<std::string>{"Nuevo"});
  EXPECT_NE(FieldText(model.FreeTexts[inTheWay].TextLines[0]), "Viejo");

  // Every record in use: the limit is said and nothing is stored.
  for (int k = 0; k < FreeTextCapacity; ++k) {
    if (model.FreeTexts[k].Cell == FreeCell) AddFreeText(CellOf(4, 5), luis_, NoEntry, {"x"});
  }
  ui_.Clear();
  PreparePut();
  EXPECT_EQ(PonerSesion(EntityTable::Groups, b_, 3, 0), 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Se ha alcanzado el l\xEDmite de textos libres disponible (3000)");
  EXPECT_EQ(textAt(EntityTable::Groups, b_, CellOf(3, 0)), nullptr);
}

// The fixture school placed ring by ring, then a thousand edits at random
// cells with random answers of the change window.
class RandomEditsTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetUserInterface(&ui_);
    ui_.SetDefaultAnswer(platform::MessageAnswer::Ok);
    SetDataEntryServices(&checks_);
    SetChangeView(&view_);
    SetRoomChooser(&rooms_);
    DataFileVersion() = 'Q';
    BuildFixtureSchool();
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    EditedSession = EditedFreeText = PlacingSession = -1;
    EmptyFreeText(PlacingFreeText);
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    SetDataEntryServices(nullptr);
    platform::SetUserInterface(nullptr);
    EditedSession = EditedFreeText = PlacingSession = -1;
    EmptyFreeText(PlacingFreeText);
  }

  // Counts as the sessions say: for each row and teacher, the lines whose
  // "*" sessions hold that teacher as their choice.
  static std::vector<std::array<int, 10>> ChoicesOfTheSessions() {
    const TimetableModel& model = Model();
    std::vector<std::array<int, 10>> counts(model.TeacherSubjectCount, std::array<int, 10>{});
    std::set<std::tuple<int, int, int>> seen;  // row, slot, line
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (!IsRealSession(s) || s.Teacher != ToBeChosen || s.ChosenTeacher >= ToBeChosen) continue;
      if (s.TeacherSubject < 0 || s.TeacherSubject >= model.TeacherSubjectCount) continue;
      const TeacherSubjectRecord& row = model.TeacherSubjects[s.TeacherSubject];
      for (int k = 0; k < 10; ++k) {
        if (row.TeacherIndexes[k] != s.ChosenTeacher) continue;
        if (seen.insert({s.TeacherSubject, k, s.Line}).second) ++counts[s.TeacherSubject][k];
        break;
      }
    }
    return counts;
  }

  platform::ScriptedUserInterface ui_;
  HeadlessDataEntry checks_;
  ScriptedChangeView view_;
  ScriptedRoomChooser rooms_;
};

TEST_F(RandomEditsTest, AThousandRandomEditsKeepTheTimetableAndTheCountersRight) {
  TimetableModel& model = Model();
  std::mt19937 random(2024);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int week = model.Parameters.DaysPerWeek * 12;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (model.Sessions[i].PlacedCell != NotPlaced || !IsRealSession(model.Sessions[i])) continue;
    ChooseWildcardTeachers(i, 0);
    for (int tries = 0; tries < 40 && model.Sessions[i].PlacedCell == NotPlaced; ++tries) {
      // Only where the ring fits with nothing in its way.
      const int cell = below(week) & ~1;
      DisplacementList list;
      ClearDisplacementList(list);
      if (CollectPlacementBlockers(i, cell, list) == 0) PlaceRing(i, cell);
    }
  }
  for (int row = 0; row < model.TeacherSubjectCount; ++row) CountWildcardChoices(row);
  const EntityTable tables[] = {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms};
  // Free texts on free cells, to be cut, put and dragged too.
  for (int n = 0; n < 30; ++n) {
    const EntityTable table = tables[below(3)];
    const int32_t entity = below(model.Count(table));
    const int cell = below(week);
    if (Occupant(GridOf(table, entity), cell) >= 0) continue;
    FreeTextRecord& text = model.FreeTexts[NuevoTextoLibre()];
    text.Cell = static_cast<int16_t>(cell);
    (table == EntityTable::Teachers ? text.TeacherId : table == EntityTable::Groups ? text.GroupId : text.RoomId) =
        entity;
    SetField(text.TextLines[0], "Texto " + std::to_string(n));
  }

  int puts = 0, refusedDrags = 0, textsMoved = 0, choosing = 0;
  for (int edit = 0; edit < 1000; ++edit) {
    SCOPED_TRACE(edit);
    const EntityTable table = tables[below(3)];
    const int32_t entity = below(model.Count(table));
    const int day = below(model.Parameters.DaysPerWeek);
    const int slot = below(12) & ~1;
    const int answers[] = {ChangeViewPlace, ChangeViewDoNotPlace, ChangeViewPlaceDisplaced};
    const int answer = answers[below(3)];
    const int kind = below(8);
    const int fixOrMark = below(2);
    // A drag from a placed session's cell, mostly, so that drags do happen.
    DragSource source{day, slot, entity, SessionAtCell(table, entity, day, slot),
                      model.BuscarTextoLibre(day, slot, table, entity)};
    const SessionRecord& picked = model.Sessions[below(model.LastSessionIndex + 1)];
    const int32_t owner = picked.PlacedCell >= 0 ? PlacementEntity(picked, table) : -1;
    const int fromDay = picked.PlacedCell / 12, fromSlot = picked.PlacedCell % 12;
    if (owner >= 0 && SessionAtCell(table, owner, fromDay, fromSlot) >= 0) {
      source = DragSource{fromDay, fromSlot, owner, SessionAtCell(table, owner, fromDay, fromSlot), -1};
    }
    const int dropDay = below(model.Parameters.DaysPerWeek);
    const int dropSlot = below(12) & ~1;

    // A "*" line placed nowhere has its teacher still to choose, as after a
    // regeneration: the put chooses it.
    const auto linePlaced = [&](int32_t line) {
      for (int i = 0; i <= model.LastSessionIndex; ++i) {
        if (model.Sessions[i].Line == line && model.Sessions[i].PlacedCell != NotPlaced) return true;
      }
      return false;
    };
    if (kind == 6 && EditedSession >= 0 && model.Sessions[EditedSession].Teacher == ToBeChosen &&
        !linePlaced(model.Sessions[EditedSession].Line)) {
      for (int i = 0; i <= model.LastSessionIndex; ++i) {
        if (model.Sessions[i].Line == model.Sessions[EditedSession].Line) model.Sessions[i].ChosenTeacher = NoEntry;
      }
      CountWildcardChoices(model.Sessions[EditedSession].TeacherSubject);
      ++choosing;
    }

    // The same edit twice: rolled back, then committed.
    const int32_t edited = EditedSession, editedText = EditedFreeText;
    const auto copy = [&] {
      EditedSession = SessionAtCell(table, entity, day, slot);
      EditedFreeText = model.BuscarTextoLibre(day, slot, table, entity);
      HoldFreeText(EditedFreeText, kind == 4 && EditedSession < 0);
    };
    const auto run = [&]() {
      EditedSession = edited;
      EditedFreeText = editedText;
      view_.Clear();
      view_.QueueButton(answer);
      switch (kind) {
        case 0: FijarSesion(table, entity, day, slot); return 0;
        case 1: MarcarSesion(table, entity, day, slot); return 0;
        case 2: (fixOrMark ? FijarTodoElemento : MarcarTodoElemento)(table, entity, day, slot); return 0;
        case 3: FijarTodasSesiones(table, entity, day, slot); return 0;
        case 4: copy(); return QuitarSesion(table, entity, day, slot);
        case 5: copy(); return 0;
        case 6: PreparePut(); return PonerSesion(table, entity, day, BlockStartSlot(PlacingSession, slot));
        default: return DropDrag(source, table, entity, dropDay, dropSlot);
      }
    };
    const EditSnapshot before = EditSnapshot::Take();
    {
      PlacementTransaction trial;
      run();
      trial.RollBack();
    }
    ASSERT_EQ(EditSnapshot::Take().DifferenceFrom(before), "") << "edit " << kind << " taken back";

    PlacementTransaction kept;
    const int outcome = run();
    kept.Commit();
    if (kind == 6 && outcome != PutRefused) ++puts;
    if ((kind == 6 && PlacingSession < 0 && outcome != PutNothingHeld) || (kind == 7 && source.Session < 0)) {
      textsMoved += outcome != PutRefused && outcome != PutNothingHeld;
    }
    if (kind == 7 && outcome == PutRefused) {
      ++refusedDrags;
      ASSERT_EQ(EditSnapshot::Take().DifferenceFrom(before), "") << "a refused drag restores everything";
    }
    view_.Clear();
    const TimetableValidation validity = ValidateTimetable();
    ASSERT_TRUE(validity.Valid) << validity.Report();
    const std::vector<std::array<int, 10>> expected = ChoicesOfTheSessions();
    for (int row = 0; row < model.TeacherSubjectCount; ++row) {
      for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(model.TeacherSubjects[row].ChoiceCounters[k], expected[row][k]) << "row " << row << " slot " << k;
      }
    }
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      ASSERT_NE(model.Sessions[i].SessionFlags & (SessionFixed | SessionMarked), SessionFixed | SessionMarked) << i;
    }
  }
  // The random walk did put and refuse.
  EXPECT_GT(puts, 20);
  EXPECT_GT(refusedDrags, 5);
  EXPECT_GT(textsMoved, 5);
  EXPECT_GT(choosing, 0);
}

// The change window of a drag: "Poner desplazadas (&Generar)" when it is
// offered, else "&No poner" (the drag is then put back).
class PlaceDisplacedWhenOffered : public ChangeView {
 public:
  ChangeViewAnswer Show(const ChangeViewContent& content) override {
    return {content.OfferPlaceDisplaced ? ChangeViewPlaceDisplaced : ChangeViewDoNotPlace, content.FirstCombination};
  }
};

// A real school generated; then a session of "Filosofia" dragged in its
// teacher's timetable onto a cell the teacher has prohibited, accepted with
// "Poner desplazadas": the advanced run at power 3 places the rings it
// displaced elsewhere and leaves the one the user put where it was put.
TEST(HandPlacedRing, StaysWhereItWasPutWhileTheDisplacedOnesArePlacedAgain) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  ui.SetDefaultAnswer(platform::MessageAnswer::No);
  PlaceDisplacedWhenOffered view;
  SetChangeView(&view);
  HeadlessRunHost host;
  SetRunHost(&host);
  InjectRandomSeed(3);
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/Brazil.DAT"), 1);
  host.Settings = ConditionSettings(RunConditions::Usual, 2, false);
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const TimetableModel& model = Model();

  int dragged = -1;
  int target = -1;
  for (int i = 0; i <= model.LastSessionIndex && dragged < 0; ++i) {
    const SessionRecord& s = model.Sessions[i];
    const SubjectNameRecord* name = s.Line == NoEntry ? nullptr : Model().GetSubjectName(s.SubjectName);
    if (!name || std::string(name->ABREV).rfind("Filosofia", 0) != 0 || s.PlacedCell == NotPlaced) continue;
    const EntityRecord& teacher = model.Teachers[s.Teacher];
    for (int cell = 0; cell < WeekCellCount() && dragged < 0; cell += 2) {
      if (teacher.CUAD[cell] != 'x' && teacher.CUAD[cell] != 'z') continue;
      const int perDay = CellsPerDay();
      const DragSource source{s.PlacedCell / perDay, s.PlacedCell % perDay, s.Teacher, i, -1};
      if (DropDrag(source, EntityTable::Teachers, s.Teacher, cell / perDay, cell % perDay) == PutAndGenerateDisplaced) {
        dragged = i;
        target = cell;
      }
    }
  }
  ASSERT_GE(dragged, 0) << "a drag onto a prohibited cell that displaces rings";
  ASSERT_EQ(model.Sessions[dragged].PlacedCell, target);
  std::vector<int> displaced;
  for (int k = 0; k < DisplacedSessionCapacity && DisplacedSessions[k] != -1; ++k) displaced.push_back(DisplacedSessions[k]);
  ASSERT_FALSE(displaced.empty());
  const int32_t line = model.Sessions[dragged].Line;

  host.Settings = ConditionSettings(RunConditions::Usual, 3, true);
  EXPECT_EQ(RunHeadlessGeneration(PonerDesplazadas), RunOutcome::Finished);

  bool stays = false;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    stays |= model.Sessions[i].Line == line && model.Sessions[i].PlacedCell == target;
  }
  EXPECT_TRUE(stays) << "the hand-placed ring is where the user put it";
  for (int session : DisplacedSessions) {
    if (session == -1) break;
    EXPECT_NE(model.Sessions[session].PlacedCell, NotPlaced) << session;
  }

  SetRunHost(nullptr);
  SetChangeView(nullptr);
  InjectRandomSeed(std::nullopt);
  platform::SetUserInterface(nullptr);
}

}  // namespace
