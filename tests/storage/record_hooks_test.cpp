// The data module's record hooks over the fixture school: a new row takes
// the first free slot of its model table and its defaults, a full table
// refuses the row with a message, a delete frees the record and clears every
// reference to it (asking first for a name in use), the guards keep the
// hooks out of each other's way, and the template tables refuse duplicate
// keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/dbase_error.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "record_hooks_fixture.h"

namespace {

using namespace fixture_school;
using dbase::TableState;
using platform::MessageAnswer;
using Call = FakeDataWindow::Call;

void FreeEntityRecord(EntityTable table, int index) {
  EntityRecord& record = Model().Table(table)[index];
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.ID = NoEntry;
}

const std::string kDots(200, '.');

// The fixture school's subject names ING and EF, by index.
constexpr int ING = 5;
constexpr int EF = 6;

class RecordHooks : public RecordHooksTest {};

TEST_F(RecordHooks, NewTeachersGroupsAndRoomsTakeTheFirstFreeSlotNumberedInTensAndAreStored) {
  struct Case {
    EntityTable table;
    dbase::Table TDataMod::*component;
    const char* store;
  };
  const Case cases[] = {{EntityTable::Teachers, &TDataMod::TablaProf, "GuardarFilaProf"},
                        {EntityTable::Groups, &TDataMod::TablaGrup, "GuardarFilaGrup"},
                        {EntityTable::Rooms, &TDataMod::TablaAula, "GuardarFilaAula"}};
  TimetableModel& model = Model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    std::vector<EntityRecord>& records = model.Table(c.table);
    records[0].N = 10;
    records[2].N = 50;
    records[1].N = 70;
    FreeEntityRecord(c.table, 1);  // the first free slot; its N no longer counts
    dbase::Table& table = (*dataMod_).*c.component;
    const int rows = table.RowCount();
    window_.calls.clear();
    window_.DataChangedFlag = window_.LinesChangedFlag = 0;

    table.Append();
    EXPECT_EQ(table.State(), TableState::Browse) << "posted by the hook";
    EXPECT_EQ(table.RowCount(), rows + 1);
    EXPECT_EQ(table.GetInteger("ID"), 1);
    EXPECT_EQ(table.GetInteger("N"), 60);
    EXPECT_EQ(table.GetText("ABREV"), "60");
    EXPECT_EQ(table.GetText("CUAD1"), kDots);
    EXPECT_EQ(table.GetText("CUAD2"), kDots);
    if (c.table == EntityTable::Teachers) {
      EXPECT_EQ(table.GetInteger("MAXHDIA"), 5);
      EXPECT_EQ(table.GetInteger("MINHDIA"), 2);
    } else {
      EXPECT_EQ(table.GetText("MAXALUM"), "0");
    }
    // The panel is redrawn while the slot is being filled, the row stored
    // once the slot is off.
    EXPECT_EQ(window_.calls, (std::vector<Call>{{"RefreshPrefPanel", -1, 1, false}, {c.store, 1, -1, false}}));
    EXPECT_EQ(records[1].ID, 1);
    EXPECT_EQ(FieldText(records[1].ABREV), "60");
    EXPECT_EQ(window_.DataChangedFlag, 1);
    EXPECT_EQ(window_.LinesChangedFlag, 1);
    EXPECT_EQ(dataMod_->InsertingSlot, -1);
  }

  // With no teacher in use the numbering starts at 10.
  for (int i = 0; i < TeacherCapacity; ++i) FreeEntityRecord(EntityTable::Teachers, i);
  dataMod_->TablaProf.Append();
  EXPECT_EQ(dataMod_->TablaProf.GetInteger("ID"), 0);
  EXPECT_EQ(dataMod_->TablaProf.GetText("ABREV"), "10");
}

TEST_F(RecordHooks, NewNamesTeacherSubjectsAndDepartmentLinesTakeTheirSlotRowNumberAndDefaults) {
  TimetableModel& model = Model();
  model.SubjectNames[2].ID = NoEntry;
  dbase::Table& names = dataMod_->TablaNomAsg;
  names.Append();
  EXPECT_EQ(names.State(), TableState::Insert) << "left for the user to fill";
  // Record 2 is free, but a row still names it (a placeholder keeps its
  // record): the new name takes the first record no row names.
  EXPECT_EQ(names.GetInteger("ID"), 7);
  EXPECT_EQ(dataMod_->NewRowN, 8);
  EXPECT_EQ(names.GetInteger("N"), 8);
  EXPECT_EQ(names.GetInteger("POND"), 1);
  EXPECT_EQ(names.GetText("COLORFONDO"), std::to_string(model.ColourPalette[8]));
  EXPECT_EQ(names.GetInteger("ESTILOFOND"), 4);
  EXPECT_EQ(names.GetText("COLORFUENT"), "0");
  EXPECT_EQ(window_.LinesChangedFlag, 1);
  EXPECT_EQ(window_.DataChangedFlag, 0) << "a subject name sets only the lines flag";
  names.First();
  EXPECT_EQ(names.RowCount(), 7) << "an untouched new name goes";

  dbase::Table& teacherSubjects = dataMod_->TablaAsigProf;
  dataMod_->TablaNomAsgList.Last();
  teacherSubjects.Append();
  EXPECT_EQ(dataMod_->TablaNomAsgList.Row(), 0);
  EXPECT_EQ(teacherSubjects.State(), TableState::Insert);
  EXPECT_EQ(teacherSubjects.GetInteger("ID"), 1);
  EXPECT_EQ(teacherSubjects.GetInteger("N"), 2);
  EXPECT_EQ(teacherSubjects.GetText("ASIG"), ".");
  EXPECT_EQ(window_.DataChangedFlag, 1);
  teacherSubjects.Cancel();

  // A department line is posted and left in edit mode; its record is taken
  // at once, so a second new line gets the next one.
  dataMod_->NewRowN = 0;  // no row under a grid's cursor
  dbase::Table& departments = dataMod_->TablaDepart;
  departments.Append();
  departments.SetText("DEP", "Ciencias");
  departments.Post();
  dbase::Table& lines = dataMod_->TablaAsigDepart;
  lines.Append();
  EXPECT_EQ(lines.State(), TableState::Edit);
  EXPECT_EQ(lines.RowCount(), 1);
  EXPECT_EQ(dataMod_->NewRowN, 1);
  EXPECT_EQ(lines.GetInteger("N"), 1);
  EXPECT_EQ(lines.GetInteger("ID"), 0);
  EXPECT_TRUE(lines.GetBool("MARCA"));
  EXPECT_EQ(lines.GetText("DEPART"), "Ciencias");
  EXPECT_EQ(lines.GetText("ASIG"), ".");
  EXPECT_EQ(model.DepartmentLines[0].ID, 0);
  EXPECT_EQ(model.DepartmentLineCount, 1);
  // Numbered after the line before, whatever number was left pending.
  dataMod_->NewRowN = 1;
  lines.Append();
  EXPECT_EQ(lines.GetInteger("ID"), 1);
  EXPECT_EQ(lines.GetInteger("N"), 2);
  EXPECT_EQ(Column(lines, "ID"), (std::vector<std::string>{"0", "1"}));
}

TEST_F(RecordHooks, NewLinesTakeTheQuickFiltersOrTheEntityOfTheTab) {
  Model().Connections[FlexibleConnection].ConnectionKind = 1;
  Model().Connections[NormalConnection].ConnectionKind = 0;
  struct FilterCase {
    FakeDataWindow::LineFilters filters;
    std::vector<std::pair<const char*, const char*>> expected;  // field, text
  };
  // Subject, teacher, group, room, connection.
  const auto filters = [](const char* asig, const char* prof, const char* grup, const char* aula, const char* conex) {
    FakeDataWindow::LineFilters f;
    f.CBAsigFiltro = asig;
    f.CBProfFiltro = prof;
    f.CBGrupFiltro = grup;
    f.CBAulaFiltro = aula;
    f.CBConexFiltro = conex;
    return f;
  };
  const FilterCase filterCases[] = {
      {filters("", "", "", "A12", ""), {{"ASIG", "."}, {"PROF", ""}, {"GRUP", ""}, {"AULA0", "A12"}, {"NCON", ""}}},
      {filters("MAT", "ANA", "1A", "", "5"),
       {{"ASIG", "MAT"}, {"PROF", "ANA"}, {"GRUP", "1A"}, {"NCON", "5"}, {"NCONFLEX", ""}}},
      {filters("   ", "", "", "", "8"), {{"ASIG", "."}, {"NCON", ""}, {"NCONFLEX", "8"}}},
      {filters("", "", "", "", "abc"), {{"NCON", ""}, {"NCONFLEX", ""}}},
      {filters("", "", "", "", "1000"), {{"NCON", ""}, {"NCONFLEX", ""}}},
      {filters("", "", "", "", "2.5"), {{"NCON", ""}, {"NCONFLEX", ""}}},
  };
  dbase::Table& lines = dataMod_->TablaAsig;
  for (const FilterCase& c : filterCases) {
    SCOPED_TRACE(c.filters.CBConexFiltro + "/" + c.filters.CBAulaFiltro);
    window_.filters = c.filters;
    window_.DataChangedFlag = window_.LinesChangedFlag = 0;
    lines.Append();
    EXPECT_EQ(lines.State(), TableState::Insert);
    EXPECT_EQ(lines.IndexName(), "N");
    EXPECT_EQ(lines.GetInteger("ID"), 8);
    EXPECT_EQ(lines.GetInteger("N"), 9);
    for (const auto& [field, text] : c.expected) EXPECT_EQ(lines.GetText(field), text) << field;
    EXPECT_EQ(window_.DataChangedFlag, 1);
    EXPECT_EQ(window_.LinesChangedFlag, 1);
    lines.Cancel();
  }

  // The line view of one entity: the entity of the active tab. A "*" room
  // row leaves the room to be chosen.
  struct TabCase {
    FakeDataWindow::Tab tab;
    const char* field;
    const char* value;
  };
  const TabCase tabCases[] = {{FakeDataWindow::Tab::TabProfes, "PROF", "LUIS"},
                        {FakeDataWindow::Tab::TabGrupos, "GRUP", "1B"},
                        {FakeDataWindow::Tab::TabAulas, "AULA0", "*"},
                        {FakeDataWindow::Tab::TabConex, "NCONFLEX", "008"},
                        {FakeDataWindow::Tab::TabConex, "NCON", "008"}};
  dataMod_->SuppressHooks = 1;
  dataMod_->TablaAula.Append();
  dataMod_->TablaAula.SetText("ABREV", "*");
  dataMod_->TablaAula.SetNumber("ID", ToBeChosen);
  dataMod_->TablaAula.Post();
  dataMod_->TablaConex.Append();
  dataMod_->TablaConex.SetText("ABREV", "008");
  dataMod_->TablaConex.Post();
  dataMod_->SuppressHooks = 0;
  ASSERT_TRUE(GoToId(dataMod_->TablaProf, LUIS));
  ASSERT_TRUE(GoToId(dataMod_->TablaGrup, G1B));
  dbase::Table& view = dataMod_->TablaAsigEstruct;
  // Numbered after every line, as the lines' page numbers a line typed
  // there, whatever number was left pending.
  dataMod_->NewRowN = 4;
  for (const auto& c : tabCases) {
    SCOPED_TRACE(c.field);
    window_.tab = c.tab;
    window_.flexLabel = std::string(c.field) == "NCONFLEX" ? "Flexible" : "";
    window_.calls.clear();
    view.Append();
    EXPECT_EQ(view.State(), TableState::Insert);
    EXPECT_EQ(view.GetInteger("ID"), 8);
    EXPECT_EQ(view.GetInteger("N"), 9);
    EXPECT_EQ(view.GetText("ASIG"), ".");
    EXPECT_EQ(view.GetText(c.field), c.value);
    EXPECT_EQ(view.IndexName(), "N");
    EXPECT_EQ(window_.calls, (std::vector<Call>{{"ActiveTab", -1, 8, true}})) << "grid held while the slot is filled";
    EXPECT_FALSE(view.ControlsDisabled());
    if (c.tab == FakeDataWindow::Tab::TabAulas) {
      EXPECT_EQ(view.GetInteger("AULAN"), ToBeChosen);
    }
    view.Cancel();
  }
}

TEST_F(RecordHooks, AFullModelTableRefusesTheNewRowWithAMessage) {
  TimetableModel& model = Model();
  const auto fill = [](auto& records, int capacity) {
    for (int i = 0; i < capacity; ++i) records[i].ID = i;
  };
  struct Case {
    dbase::Table TDataMod::*component;
    std::function<void()> fillModel;
    const char* capacity;
  };
  const Case cases[] = {
      {&TDataMod::TablaNomAsg, [&] { fill(model.SubjectNames, SubjectNameCapacity); }, "4000"},
      {&TDataMod::TablaProf, [&] { fill(model.Teachers, TeacherCapacity); }, "1000"},
      {&TDataMod::TablaGrup, [&] { fill(model.Groups, GroupCapacity); }, "1000"},
      {&TDataMod::TablaAula, [&] { fill(model.Rooms, RoomCapacity); }, "1000"},
      {&TDataMod::TablaAsig, [&] { fill(model.SubjectLines, SubjectLineCapacity); }, "10000"},
      {&TDataMod::TablaAsigEstruct, [&] { fill(model.SubjectLines, SubjectLineCapacity); }, "10000"},
      {&TDataMod::TablaAsigProf, [&] { fill(model.TeacherSubjects, TeacherSubjectCapacity); }, "1000"},
      {&TDataMod::TablaAsigDepart, [&] { fill(model.DepartmentLines, DepartmentLineCapacity); }, "1000"},
  };
  for (const Case& c : cases) {
    dbase::Table& table = (*dataMod_).*c.component;
    SCOPED_TRACE(table.Name());
    c.fillModel();
    const int rows = table.RowCount();
    ui_.Clear();
    table.Append();
    EXPECT_EQ(table.State(), TableState::Browse);
    EXPECT_EQ(table.RowCount(), rows);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(c.capacity), std::string::npos) << ui_.Messages()[0].text;
    EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(dataMod_->InsertingSlot, -1);
    ResetCurrentModel();
    BuildFixtureSchool();
  }

  // A teachers' table already holding 1000 rows refuses too.
  dataMod_->SuppressHooks = 1;
  dbase::Table& teachers = dataMod_->TablaProf;
  while (teachers.RowCount() < TeacherCapacity) {
    teachers.Append();
    teachers.SetText("ABREV", "X");
    teachers.Post();
  }
  dataMod_->SuppressHooks = 0;
  ui_.Clear();
  teachers.Append();
  EXPECT_EQ(teachers.RowCount(), TeacherCapacity);
  EXPECT_EQ(ui_.Messages().size(), 1u);
}

TEST_F(RecordHooks, LockedNamesAndTheUndeterminedRowsRefuseSilentlyAndChangeNothing) {
  TimetableModel& model = Model();
  model.Parameters.LockEntityNames = 1;
  const std::string before = ModelBytes();
  for (dbase::Table* table : {&dataMod_->TablaNomAsg, &dataMod_->TablaProf, &dataMod_->TablaGrup, &dataMod_->TablaAula}) {
    SCOPED_TRACE(table->Name());
    const int rows = table->RowCount();
    EXPECT_THROW(table->Append(), dbase::Abort);
    EXPECT_EQ(table->State(), TableState::Browse);
    table->First();
    EXPECT_THROW(table->Delete(), dbase::Abort);
    EXPECT_EQ(table->RowCount(), rows);
  }
  EXPECT_EQ(ModelBytes(), before);
  EXPECT_TRUE(ui_.Messages().empty());
  // Lines are not locked.
  dataMod_->TablaAsig.Append();
  EXPECT_EQ(dataMod_->TablaAsig.GetInteger("ID"), 8);
  dataMod_->TablaAsig.Cancel();

  model.Parameters.LockEntityNames = 0;
  for (dbase::Table* table : {&dataMod_->TablaProf, &dataMod_->TablaAula}) {
    dataMod_->SuppressHooks = 1;
    table->Append();
    table->SetText("ABREV", "*");
    table->SetNumber("ID", ToBeChosen);
    table->Post();
    dataMod_->SuppressHooks = 0;
    const int rows = table->RowCount();
    EXPECT_THROW(table->Delete(), dbase::Abort) << table->Name();
    EXPECT_EQ(table->RowCount(), rows);
    EXPECT_EQ(table->GetText("ABREV"), "*");
  }
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(RecordHooks, DeletingATeacherInUseAsksAndYesClearsEveryReference) {
  TimetableModel& model = Model();
  dbase::Table& teachers = dataMod_->TablaProf;
  // PEPE teaches REL in 1A, is listed for EF in 2A and chosen for it, has a
  // note, and two free texts stand in his timetable, one also in 1A's.
  std::strcpy(model.NoteBuffer.data(), "Martes libre");
  model.PutEntityNote(EntityTable::Teachers, PEPE);
  const auto freeText = [&](int slot, int16_t cell, int32_t teacher, int32_t group) {
    FreeTextRecord& text = model.FreeTexts[slot];
    text.Cell = cell;
    text.TeacherId = teacher;
    text.GroupId = group;
    text.RoomId = NoEntry;
    SetField(text.TextLines[0], "Guardia");
  };
  freeText(0, 4, PEPE, G1A);
  freeText(1, 6, PEPE, NoEntry);
  ASSERT_FALSE(SessionsWith(&SessionRecord::Teacher, PEPE).empty());
  ASSERT_FALSE(SessionsWith(&SessionRecord::ChosenTeacher, PEPE).empty());

  // No: everything stays.
  const std::string before = ModelBytes();
  ASSERT_TRUE(GoToId(teachers, PEPE));
  ui_.QueueAnswer(MessageAnswer::No);
  EXPECT_THROW(teachers.Delete(), dbase::Abort);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].title, "Atenci\xF3n");
  // The question says what the timetable loses, and Enter keeps it.
  int placed = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    bool inRing = false;
    WalkRing(i, [&](int m) {
      const SessionRecord& member = model.Sessions[m];
      inRing = member.Teacher == PEPE || member.ChosenTeacher == PEPE || member.SavedTeacher == PEPE ||
               member.TeacherOverride == PEPE;
      return !inRing;
    });
    placed += inRing && IsRealSession(s) && s.PlacedCell != NotPlaced ? 1 : 0;
  }
  ASSERT_GT(placed, 0);
  EXPECT_EQ(ui_.Messages()[0].text,
            "Hay asignaturas que usan este nombre. Si lo borra, ser\xE1 eliminado de ellas y se quitar\xE1n del "
            "horario las sesiones colocadas que lo usan: " +
                std::to_string(placed) + ". Puede cambiar la abreviatura. \xBF" + "Borrar?");
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(ui_.Messages()[0].safeAnswer, MessageAnswer::No);
  EXPECT_EQ(ModelBytes(), before);
  EXPECT_TRUE(GoToId(teachers, PEPE));

  // Yes.
  model.KeysPending = false;
  const std::vector<int> relSessions = SessionsWith(&SessionRecord::Line, REL_1A);
  EXPECT_EQ(teachers.RowCount(), 4);
  ui_.QueueAnswer(MessageAnswer::Yes);
  teachers.Delete();
  EXPECT_EQ(teachers.RowCount(), 3);
  EXPECT_FALSE(GoToId(teachers, PEPE));
  EXPECT_EQ(model.Teachers[PEPE].ID, NoEntry);
  EXPECT_EQ(model.TeacherCount, 3) << "the last slot went";
  EXPECT_EQ(FieldText(model.SubjectLines[REL_1A].PROF), "");
  EXPECT_EQ(model.SubjectLines[REL_1A].TeacherIndex, NoEntry);
  EXPECT_TRUE(model.KeysPending);
  EXPECT_EQ(FieldText(model.TeacherSubjects[0].PR[0]), "");
  EXPECT_EQ(model.TeacherSubjects[0].TeacherIndexes[0], NoEntry);
  EXPECT_EQ(FieldText(model.TeacherSubjects[0].PR[1]), "LUIS");
  for (auto field : {&SessionRecord::Teacher, &SessionRecord::ChosenTeacher, &SessionRecord::SavedTeacher,
                     &SessionRecord::TeacherOverride}) {
    EXPECT_TRUE(SessionsWith(field, PEPE).empty());
  }
  for (int s : relSessions) EXPECT_EQ(model.Sessions[s].PlacedCell, NotPlaced);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_TRUE(std::none_of(model.EntityNotes.begin(), model.EntityNotes.end(), [](const EntityNoteRecord& note) {
    return note.NoteKind == 'P' && note.EntityId == PEPE;
  }));
  EXPECT_EQ(model.FreeTexts[0].TeacherId, NoEntry);
  EXPECT_EQ(model.FreeTexts[0].GroupId, G1A) << "still shown in 1A's timetable";
  EXPECT_EQ(model.FreeTexts[1].Cell, FreeCell) << "shown nowhere any more";
  // The window's tables were reloaded from the model.
  EXPECT_EQ(window_.CountCalls("CargarAsig"), 1);
  EXPECT_EQ(window_.CountCalls("CargarAsigProf"), 1);
  ASSERT_TRUE(GoToId(dataMod_->TablaAsig, REL_1A));
  EXPECT_EQ(dataMod_->TablaAsig.GetText("PROF"), "");
  ASSERT_TRUE(GoToId(dataMod_->TablaAsigProf, 0));
  EXPECT_EQ(dataMod_->TablaAsigProf.GetText("PR1"), "");
  EXPECT_TRUE(dataMod_->TablaAsigEstruct.Active());
  EXPECT_EQ(window_.DataChangedFlag, 1);
}

TEST_F(RecordHooks, ATeacherIsInUseThroughAnyOfItsReferencesAndTheCountFollowsTheSlots) {
  TimetableModel& model = Model();
  dbase::Table& teachers = dataMod_->TablaProf;
  // Three new teachers, then each given one use only.
  for (int i = 0; i < 3; ++i) teachers.Append();
  ASSERT_EQ(model.TeacherCount, 7);
  const int listed = 4, inLastSession = 5, unused = 6;
  model.TeacherSubjects[0].TeacherIndexes[2] = listed;
  SetField(model.TeacherSubjects[0].PR[2], FieldText(model.Teachers[listed].ABREV));
  model.Sessions[model.LastSessionIndex].TeacherOverride = inLastSession;

  struct Case {
    int teacher;
    bool asked;
    int countAfter;
  };
  // The middle slot leaves the count alone; the last one lowers it past
  // every free slot below.
  const Case cases[] = {{unused, false, 6}, {listed, true, 6}, {inLastSession, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher);
    ui_.Clear();
    ASSERT_TRUE(GoToId(teachers, c.teacher));
    if (c.asked) ui_.QueueAnswer(MessageAnswer::Yes);
    teachers.Delete();
    EXPECT_EQ(ui_.Messages().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(model.Teachers[c.teacher].ID, NoEntry);
    EXPECT_EQ(model.TeacherCount, c.countAfter);
  }
  EXPECT_EQ(FieldText(model.TeacherSubjects[0].PR[2]), "");
  EXPECT_EQ(model.Sessions[model.LastSessionIndex].TeacherOverride, NoEntry);
}

TEST_F(RecordHooks, DeletingARoomClearsItFromEveryRoomFieldOfEveryLine) {
  TimetableModel& model = Model();
  // LEN 1B may go to R2, LAB or R1; MAT 1A to LAB or R2.
  for (auto [line, rooms] : {std::pair<int, std::vector<const char*>>{LEN_1B, {"R2", "LAB", "R1"}},
                             std::pair<int, std::vector<const char*>>{MAT_1A, {"LAB", "R2"}}}) {
    for (int k = 0; k < 5; ++k) SetField(model.SubjectLines[line].AULA[k], k < int(rooms.size()) ? rooms[k] : "");
    model.SubjectLines[line].RoomIndex = ToBeChosen;
  }
  window_.CargarAsig();
  ASSERT_TRUE(GoToId(dataMod_->TablaAula, LAB));
  ui_.QueueAnswer(MessageAnswer::Yes);
  dataMod_->TablaAula.Delete();
  EXPECT_EQ(ui_.Messages().size(), 1u);

  struct Expected {
    int line;
    std::vector<std::string> rooms;
    int32_t roomIndex;
  };
  const Expected expected[] = {{FIS_2A, {"", "", "", "", ""}, NoEntry},
                               {ETI_1A, {"", "", "", "", ""}, NoEntry},
                               {LEN_1B, {"R2", "R1", "", "", ""}, ToBeChosen},
                               {MAT_1A, {"R2", "", "", "", ""}, R2},
                               {ING_1A, {"R1", "", "", "", ""}, R1}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.line);
    const SubjectLineRecord& line = model.SubjectLines[e.line];
    for (int k = 0; k < 5; ++k) EXPECT_EQ(FieldText(line.AULA[k]), e.rooms[k]) << k;
    EXPECT_EQ(line.RoomIndex, e.roomIndex);
    ASSERT_TRUE(GoToId(dataMod_->TablaAsig, e.line));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(dataMod_->TablaAsig.GetText("AULA" + std::to_string(k)), e.rooms[k]);
  }
  for (auto field : {&SessionRecord::Room, &SessionRecord::ChosenRoom, &SessionRecord::RoomOverride}) {
    EXPECT_TRUE(SessionsWith(field, LAB).empty());
  }
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_EQ(model.RoomCount, 2);
}

TEST_F(RecordHooks, DeletingAGroupClearsItFromTheLinesAndTheSessions) {
  TimetableModel& model = Model();
  ASSERT_TRUE(GoToId(dataMod_->TablaGrup, G1A));
  ui_.QueueAnswer(MessageAnswer::Yes);
  dataMod_->TablaGrup.Delete();
  for (int line : {MAT_1A, REL_1A, ETI_1A, ING_1A}) {
    EXPECT_EQ(FieldText(model.SubjectLines[line].GRUP), "");
    EXPECT_EQ(model.SubjectLines[line].GroupIndex, NoEntry);
  }
  EXPECT_EQ(FieldText(model.SubjectLines[LEN_1B].GRUP), "1B");
  EXPECT_TRUE(SessionsWith(&SessionRecord::Group, G1A).empty());
  EXPECT_EQ(model.GroupCount, 3) << "a slot in the middle";
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_EQ(window_.CountCalls("CargarAsigProf"), 0) << "only a teacher is listed there";
}

TEST_F(RecordHooks, DeletingASubjectNameInUseAsksFirstAndLeavesTheSessionsPlaced) {
  TimetableModel& model = Model();
  dbase::Table& names = dataMod_->TablaNomAsg;
  model.SubjectLines[MAT_1A].ActivityIndex = ING;
  SetField(model.SubjectLines[MAT_1A].ACTIV, "ING");

  const std::string before = ModelBytes();
  ASSERT_TRUE(GoToId(names, ING));
  ui_.QueueAnswer(MessageAnswer::No);
  EXPECT_THROW(names.Delete(), dbase::Abort);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ModelBytes(), before);

  std::vector<std::pair<int, int>> placed;  // session, cell
  for (int s : SessionsWith(&SessionRecord::SubjectName, ING)) placed.emplace_back(s, model.Sessions[s].PlacedCell);
  ASSERT_FALSE(placed.empty());
  names.Delete();
  EXPECT_EQ(model.SubjectNames[ING].ID, NoEntry);
  EXPECT_EQ(model.SubjectNameCount, 7);
  for (int line : {ING_1A, ING_1B}) {
    EXPECT_EQ(FieldText(model.SubjectLines[line].ASIG), "-");
    EXPECT_EQ(model.SubjectLines[line].SubjectNameIndex, NoEntry);
  }
  EXPECT_EQ(FieldText(model.SubjectLines[MAT_1A].ACTIV), "-");
  EXPECT_EQ(model.SubjectLines[MAT_1A].ActivityIndex, NoEntry);
  for (const auto& [s, cell] : placed) {
    EXPECT_EQ(model.Sessions[s].SubjectName, NoEntry);
    EXPECT_EQ(model.Sessions[s].PlacedCell, cell);
  }
  ASSERT_TRUE(GoToId(dataMod_->TablaAsig, ING_1A));
  EXPECT_EQ(dataMod_->TablaAsig.GetText("ASIG"), "-");
  EXPECT_EQ(window_.LinesChangedFlag, 1);
  EXPECT_EQ(window_.DataChangedFlag, 0);

  // EF is named by the teachers'-subject row; a command that asked already
  // deletes it with the hooks suppressed.
  ui_.Clear();
  ASSERT_TRUE(GoToId(names, EF));
  dataMod_->SuppressHooks = 1;
  names.Delete();
  dataMod_->SuppressHooks = 0;
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(FieldText(model.TeacherSubjects[0].ASIG), "-");
  EXPECT_EQ(model.TeacherSubjects[0].SubjectNameIndex, NoEntry);
  ASSERT_TRUE(GoToId(dataMod_->TablaAsigProf, 0));
  EXPECT_EQ(dataMod_->TablaAsigProf.GetText("ASIG"), "-");

  // A name nobody uses goes without a question.
  names.Append();
  names.SetText("ABREV", "TEC");
  names.Post();
  window_.StoreNameRow(names);
  names.Delete();
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(RecordHooks, DeletingALineTakesItsSessionsOutOfTheTimetableAndItsConnection) {
  TimetableModel& model = Model();
  model.KeysPending = false;
  // REL 1A shares connection 5 with ETI 1A: ETI keeps its places.
  std::vector<std::pair<int, int>> eti;
  for (int s : SessionsWith(&SessionRecord::Line, ETI_1A)) eti.emplace_back(s, model.Sessions[s].PlacedCell);
  const std::vector<int> rel = SessionsWith(&SessionRecord::Line, REL_1A);
  ASSERT_FALSE(rel.empty());
  for (const auto& [s, cell] : eti) ASSERT_NE(cell, NotPlaced);

  dbase::Table& lines = dataMod_->TablaAsig;
  ASSERT_TRUE(GoToId(lines, REL_1A));
  lines.Delete();
  EXPECT_EQ(model.SubjectLines[REL_1A].ID, NoEntry);
  EXPECT_EQ(model.SubjectLines[REL_1A].NCON, NoEntry);
  EXPECT_EQ(model.SubjectLineCount, 8);
  for (int s : rel) {
    EXPECT_EQ(model.Sessions[s].Line, NoEntry);
    EXPECT_EQ(model.Sessions[s].Teacher, NoEntry);
    EXPECT_EQ(model.Sessions[s].PlacedCell, NotPlaced);
  }
  for (const auto& [s, cell] : eti) EXPECT_EQ(model.Sessions[s].PlacedCell, cell);
  // Until the sessions are brought in step, the connection's ring keeps the
  // line's row.
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_TRUE(ValidateSavedTimetable().Has(FindingKind::ConnectionMismatch));
  EXPECT_EQ(window_.DataChangedFlag, 1);

  // The connection forgets the line at the next key resolution.
  EXPECT_TRUE(model.KeysPending);
  ASSERT_EQ(ResolveKeys(), 1);
  const std::vector<int32_t>& members = *model.MemberLines(NormalConnection);
  EXPECT_EQ(std::count(members.begin(), members.end(), REL_1A), 0);
  EXPECT_EQ(std::count(members.begin(), members.end(), ETI_1A), 1);
  // In step, as a save brings them, ETI stands where it stood.
  ASSERT_EQ(BringSessionsInStepWithLines(), 1);
  const TimetableValidation inStep = ValidateSavedTimetable();
  EXPECT_TRUE(inStep.Valid) << inStep.Report();
  std::vector<int> etiCells;
  for (int s : SessionsWith(&SessionRecord::Line, ETI_1A)) etiCells.push_back(model.Sessions[s].PlacedCell);
  std::vector<int> etiBefore;
  for (const auto& [s, cell] : eti) etiBefore.push_back(cell);
  std::sort(etiCells.begin(), etiCells.end());
  std::sort(etiBefore.begin(), etiBefore.end());
  EXPECT_EQ(etiCells, etiBefore);

  // A new line takes the slot and inherits no session.
  lines.Append();
  EXPECT_EQ(lines.GetInteger("ID"), REL_1A);
  EXPECT_TRUE(SessionsWith(&SessionRecord::Line, REL_1A).empty());
  lines.Cancel();

  // The line view deletes the same way; the last line lowers the count.
  ASSERT_TRUE(GoToId(dataMod_->TablaAsigEstruct, EF_2A));
  dataMod_->TablaAsigEstruct.Delete();
  EXPECT_EQ(model.SubjectLineCount, 7);
  EXPECT_TRUE(SessionsWith(&SessionRecord::Line, EF_2A).empty());

  // Teachers'-subject rows and department lines free their records too.
  ASSERT_TRUE(GoToId(dataMod_->TablaAsigProf, 0));
  dataMod_->TablaAsigProf.Delete();
  EXPECT_EQ(model.TeacherSubjects[0].ID, NoEntry);
  EXPECT_EQ(model.TeacherSubjects[0].TeacherIndexes[0], NoEntry);
  EXPECT_EQ(model.TeacherSubjectCount, 0);
  EXPECT_TRUE(SessionsWith(&SessionRecord::TeacherSubject, 0).empty());
  dataMod_->TablaAsigDepart.Append();
  dataMod_->TablaAsigDepart.Post();
  dataMod_->TablaAsigDepart.Delete();
  EXPECT_EQ(model.DepartmentLines[0].ID, NoEntry);
  EXPECT_EQ(model.DepartmentLineCount, 0);
}

TEST_F(RecordHooks, TheGuardsSuppressWhatTheyShould) {
  TimetableModel& model = Model();
  // SuppressHooks: new rows of the data set get nothing from the hooks.
  dataMod_->SuppressHooks = 1;
  const std::string before = ModelBytes();
  for (dbase::Table* table : {&dataMod_->TablaNomAsg, &dataMod_->TablaProf, &dataMod_->TablaGrup, &dataMod_->TablaAula,
                              &dataMod_->TablaAsig, &dataMod_->TablaAsigEstruct, &dataMod_->TablaAsigProf,
                              &dataMod_->TablaAsigDepart}) {
    SCOPED_TRACE(table->Name());
    table->Append();
    EXPECT_EQ(table->State(), TableState::Insert);
    EXPECT_TRUE(table->IsBlank("ID"));
    EXPECT_TRUE(table->IsBlank("N"));
    EXPECT_TRUE(table->FieldIndex("ASIG") < 0 || table->IsBlank("ASIG"));
    table->Cancel();
  }
  EXPECT_EQ(ModelBytes(), before);
  EXPECT_TRUE(window_.calls.empty());
  // ... but the before-delete hooks still run.
  ASSERT_TRUE(GoToId(dataMod_->TablaAsig, MAT_1A));
  dataMod_->TablaAsig.Delete();
  EXPECT_EQ(model.SubjectLines[MAT_1A].ID, NoEntry);
  dataMod_->SuppressHooks = 0;

  // InsertingSlot: the hook's own field writes are seen with the slot set.
  std::vector<int> seen;
  const int listener = dataMod_->TablaNomAsg.AddListener([&](dbase::Table&, const dbase::Notification& n) {
    if (n.change == dbase::Change::Field) seen.push_back(dataMod_->InsertingSlot);
  });
  dataMod_->TablaNomAsg.Append();
  dataMod_->TablaNomAsg.SetText("ABREV", "TEC");
  dataMod_->TablaNomAsg.RemoveListener(listener);
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end() - 1, [](int slot) { return slot == 7; }));
  EXPECT_EQ(seen.back(), -1) << "the user's typing is not the hook's";
  dataMod_->TablaNomAsg.Cancel();

  // A silent abort inside a hook leaves no guard set and no grid held.
  window_.tab = FakeDataWindow::Tab::TabProfes;
  window_.abortOnTab = true;
  const int rows = dataMod_->TablaAsigEstruct.RowCount();
  EXPECT_THROW(dataMod_->TablaAsigEstruct.Append(), dbase::Abort);
  EXPECT_EQ(dataMod_->InsertingSlot, -1);
  EXPECT_FALSE(dataMod_->TablaAsigEstruct.ControlsDisabled());
  EXPECT_EQ(dataMod_->TablaAsigEstruct.State(), TableState::Browse);
  EXPECT_EQ(dataMod_->TablaAsigEstruct.RowCount(), rows);

  // Without a data window the data set's tables have no hooks.
  dataMod_->SetDataEntryWorkspace(nullptr);
  dataMod_->TablaProf.Append();
  EXPECT_TRUE(dataMod_->TablaProf.IsBlank("ID"));
  dataMod_->TablaProf.Cancel();
}

// --- Templates.

class TemplateHooks : public StartFolderTest {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    const std::string folder = dbase::AliasFolder(DatabaseZeduveVu);
    std::filesystem::create_directories(folder);
    using dbase::FieldDef;
    dbase::CreateTable(folder + "/NomAsgpl.dbf",
                       {FieldDef::SmallInt("N"), FieldDef::Text("ABREV", 4), FieldDef::Text("ABREV8", 8),
                        FieldDef::Text("NOMBRE", 40), FieldDef::SmallInt("POND"), FieldDef::Text("COLORFUENT", 10),
                        FieldDef::Text("COLORFONDO", 10), FieldDef::SmallInt("ESTILOFOND")},
                       {{"N"}, {"ABREV"}});
    dbase::CreateTable(folder + "/NivCurPl.dbf",
                       {FieldDef::Text("NIVCUR", 8), FieldDef::Text("NIVEL", 5), FieldDef::Text("CURSO", 3)},
                       {{"NIVCUR"}});
    dbase::CreateTable(folder + "/AsigCurPl.DBF",
                       {FieldDef::Integer("N"), FieldDef::Text("NIVCUR", 8), FieldDef::Text("ABREV", 4),
                        FieldDef::Text("BLOQUE", 1), FieldDef::Text("NHORAS", 3), FieldDef::Text("SESIONES", 28)},
                       {{"NIVCUR"}, {"ABREV"}, {"N"}});
    for (dbase::Table* table : {&dataMod_->TablaNomAsgPl, &dataMod_->TablaNivCurPl, &dataMod_->TablaAsigCurPl}) {
      table->Open();
    }
  }

  // Inserts a course; true when it was posted.
  bool AddCourse(const char* level, const char* course) {
    dbase::Table& courses = dataMod_->TablaNivCurPl;
    courses.Append();
    courses.SetText("NIVEL", level);
    courses.SetText("CURSO", course);
    try {
      courses.Post();
    } catch (const dbase::Abort&) {
      return false;
    }
    return true;
  }

  // Inserts a row with the abbreviation; true when it was posted, and a
  // refused row is cancelled.
  static bool AddAbbreviation(dbase::Table& table, const char* abbrev) {
    table.Append();
    table.SetText("ABREV", abbrev);
    try {
      table.Post();
    } catch (const dbase::Abort&) {
      table.Cancel();
      return false;
    }
    return true;
  }
};

TEST_F(TemplateHooks, NewRowsGetTheirDefaultsWhetherOrNotHooksAreSuppressed) {
  dataMod_->SuppressHooks = 1;
  dataMod_->NewRowN = 25;
  dbase::Table& names = dataMod_->TablaNomAsgPl;
  // A row begun after the last follows the highest number; one inserted
  // among the rows takes the number the editor gives (NewRowN).
  names.Append();
  EXPECT_EQ(names.GetInteger("N"), 1);
  names.Post();
  names.Insert();
  EXPECT_EQ(names.GetInteger("N"), 25);
  EXPECT_EQ(names.GetInteger("POND"), 1);
  EXPECT_EQ(names.GetText("COLORFONDO"), std::to_string(Model().ColourPalette[2]));
  EXPECT_EQ(names.GetInteger("ESTILOFOND"), 4);
  EXPECT_EQ(names.GetText("COLORFUENT"), "0");
  names.Cancel();

  ASSERT_TRUE(AddCourse("2", "BAC"));
  dbase::Table& subjects = dataMod_->TablaAsigCurPl;
  subjects.Append();
  EXPECT_EQ(subjects.GetText("NIVCUR"), "2BAC");
  EXPECT_EQ(subjects.GetInteger("N"), 1);
  subjects.SetText("ABREV", "MAT");
  subjects.Post();
  subjects.Append();
  EXPECT_EQ(subjects.GetInteger("N"), 2);
  subjects.Cancel();
  subjects.Insert();
  EXPECT_EQ(subjects.GetInteger("N"), 25);
}

// The mark of a template's subject, whoever writes it: "C" common, "O"
// optional, nothing else (a lower-case "c" would read as optional).
TEST_F(TemplateHooks, ASubjectIsMarkedOnlyCommonOrOptional) {
  ASSERT_TRUE(AddCourse("3", "ESO"));
  dbase::Table& subjects = dataMod_->TablaAsigCurPl;
  struct Case {
    const char* mark;
    bool taken;
  };
  int n = 0;
  for (const Case& c : {Case{"W", false}, Case{"c", false}, Case{"C", true}, Case{"O", true}}) {
    SCOPED_TRACE(c.mark);
    subjects.Append();
    subjects.SetText("ABREV", "A" + std::to_string(++n));
    subjects.SetText("BLOQUE", c.mark);
    ui_.Clear();
    bool posted = true;
    try {
      subjects.Post();
    } catch (const dbase::Abort&) {
      posted = false;
      subjects.Cancel();
    }
    EXPECT_EQ(posted, c.taken);
    EXPECT_EQ(ui_.Messages().size(), c.taken ? 0u : 1u);
  }
}

TEST_F(TemplateHooks, DuplicateKeysOfNewRowsAreRefusedAndTheRowStaysForCorrection) {
  dbase::Table& courses = dataMod_->TablaNivCurPl;
  ASSERT_TRUE(AddCourse("1", "ESO"));
  EXPECT_EQ(courses.GetText("NIVCUR"), "1ESO");
  EXPECT_FALSE(AddCourse("1", "ESO"));
  EXPECT_EQ(courses.State(), TableState::Insert);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Este curso ya existe.");
  EXPECT_EQ(ui_.Messages()[0].title, AttentionTitle);
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Exclamation);
  courses.SetText("CURSO", "BAC");
  courses.Post();
  EXPECT_EQ(Column(courses, "NIVCUR"), (std::vector<std::string>{"1BAC", "1ESO"}));
  // An edit of an existing row is not checked, and NIVCUR stays.
  courses.Edit();
  courses.SetText("CURSO", "ESO");
  courses.Post();
  EXPECT_EQ(courses.GetText("NIVCUR"), "1BAC");
  // Without both parts there is no key.
  ASSERT_TRUE(AddCourse("3", ""));
  EXPECT_EQ(courses.GetText("NIVCUR"), "");

  dbase::Table& names = dataMod_->TablaNomAsgPl;
  const auto addName = [&](const char* abbrev) { return AddAbbreviation(names, abbrev); };
  EXPECT_TRUE(addName("MAT"));
  EXPECT_FALSE(addName("MAT"));
  EXPECT_EQ(ui_.Messages().back().text, "Esta asignatura ya existe.");
  EXPECT_TRUE(addName("")) << "no key, no test";
  EXPECT_EQ(names.RowCount(), 2);

  // A course's subjects are unique within the course; the course is a
  // value, so a quote in it is just a character.
  ui_.Clear();
  dbase::Table& subjects = dataMod_->TablaAsigCurPl;
  const auto addSubject = [&](const char* abbrev) { return AddAbbreviation(subjects, abbrev); };
  ASSERT_TRUE(AddCourse("1'", "A"));
  EXPECT_TRUE(addSubject("FIS"));
  EXPECT_FALSE(addSubject("FIS"));
  ASSERT_TRUE(courses.FindKey("1ESO"));
  EXPECT_TRUE(addSubject("FIS")) << "another course";
  EXPECT_EQ(ui_.Messages().size(), 1u);

  // The look-ups' own tables are gone, refusals included: once the
  // components close, nothing holds the files.
  for (dbase::Table* table : {&courses, &names, &subjects}) {
    const std::string path = table->Path();
    table->Close();
    EXPECT_FALSE(dbase::IsTableOpen(path)) << path;
  }
}

// A value handed to the record layer past every window: the rule of its
// field refuses it with the message the windows give, the row stays pending
// as it was and neither the table nor the model holds it. What the row held
// before, and a right value, are written.
TEST_F(RecordHooks, TheRecordLayerHoldsEachFieldToItsRule) {
  struct Case {
    dbase::Table TDataMod::*table;
    const char* field;
    const char* value;
    const char* said;  // part of the message; none: written
  };
  const Case cases[] = {
      {&TDataMod::TablaAsig, "NHORAS", "2,5", "sin coma ni punto"},
      {&TDataMod::TablaAsig, "NHORAS", "2\n3", "no admite el texto"},
      {&TDataMod::TablaAsig, "SESI", "1x1", "no admite el texto"},
      {&TDataMod::TablaAsig, "SESICON", "(1\r\n1)", "no admite el texto"},
      {&TDataMod::TablaAsig, "NALUM", "1000", "entre 0 y 999"},
      {&TDataMod::TablaProf, "MAXHDIA", "25", "entre 0 y 20"},
      {&TDataMod::TablaProf, "MINHDIA", "-1", "entre 0 y 20"},
      {&TDataMod::TablaAsig, "NHORAS", "2\xBD", nullptr},
      {&TDataMod::TablaAsig, "SESICON", "(11).", nullptr},
      {&TDataMod::TablaProf, "MAXHDIA", "7", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    dbase::Table& table = dataMod_.get()->*c.table;
    ASSERT_TRUE(table.GoToRow(0));
    const std::string before = table.GetText(c.field);
    ui_.Clear();
    table.Edit();
    table.SetText(c.field, c.value);
    if (!c.said) {
      table.Post();
      EXPECT_EQ(table.GetText(c.field), c.value);
      EXPECT_TRUE(ui_.Messages().empty());
      continue;
    }
    EXPECT_THROW(table.Post(), dbase::Abort);
    EXPECT_EQ(table.State(), TableState::Edit);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(c.said), std::string::npos) << ui_.Messages()[0].text;
    table.Cancel();
    EXPECT_EQ(table.GetText(c.field), before);
  }

  // A value the row held before (a record copied in as a file had it) is
  // written again as it stands: the rule judges what an edit changes.
  dbase::Table& lines = dataMod_->TablaAsig;
  ASSERT_TRUE(lines.GoToRow(0));
  {
    const RecordsCopied asFound(*dataMod_);
    lines.Edit();
    lines.SetText("SESI", "1x1");
    lines.Post();
  }
  ui_.Clear();
  lines.Edit();
  lines.SetText("NHORAS", "3");
  lines.Post();
  EXPECT_EQ(lines.GetText("SESI"), "1x1");
  EXPECT_TRUE(ui_.Messages().empty());
}

// Quieting the hooks quiets no check, and a cursor of its own (a dialog's,
// an import's) or a scratch copy is judged as the module's cursors are;
// tables that hold no records are not.
TEST_F(RecordHooks, EveryCursorOnARecordTableIsJudgedWhateverQuietsTheHooks) {
  dbase::Table own("OwnCursor");
  own.SetDatabaseName(DatabaseRozedu);
  own.SetTableName("prof");
  own.Open();
  dbase::Table scratch("OwnScratch");
  scratch.SetDatabaseName(DatabaseRozedu);
  scratch.SetTableName("proftemp");
  scratch.Open();
  dbase::Table errors("OwnErrors");
  errors.SetDatabaseName(DatabaseRozedu);
  errors.SetTableName("errores");
  errors.Open();
  struct Case {
    dbase::Table* table;
    bool append;
    const char* field;
    const char* value;
    bool refused;
  };
  const Case cases[] = {
      {&dataMod_->TablaProf, false, "MAXHDIA", "25", true},
      {&dataMod_->TablaAsig, false, "NALUM", "1000", true},
      {&own, false, "DEPART", "Lengua\r\nMates", true},
      {&own, true, "MAXHDIA", "30", true},
      {&scratch, true, "NOMBRE", "Uno\nDos", true},
      {&errors, true, "TEXTO", "Uno\nDos", false},
  };
  dataMod_->SuppressHooks = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->Name() + " " + c.field);
    ui_.Clear();
    const int rows = c.table->RowCount();
    if (c.append) {
      c.table->Append();
    } else {
      ASSERT_TRUE(c.table->GoToRow(0));
      c.table->Edit();
    }
    c.table->SetText(c.field, c.value);
    if (!c.refused) {
      c.table->Post();
      EXPECT_TRUE(ui_.Messages().empty());
      continue;
    }
    EXPECT_THROW(c.table->Post(), dbase::Abort);
    EXPECT_EQ(ui_.Messages().size(), 1u);
    c.table->Cancel();
    EXPECT_EQ(c.table->RowCount(), rows);
  }
  dataMod_->SuppressHooks = 0;
}

}  // namespace
