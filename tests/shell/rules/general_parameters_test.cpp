// Accepting the general parameters: the refusals send the dialog back or
// cancel it with nothing stored, the data force their options on, and a
// smaller week takes out what no longer fits only once the user agrees.
#include "shell/rules/general_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/timetable_validator.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_building.h"
#include "engine/search/generation_run.h"
#include "engine/search/run_state.h"
#include "platform/user_interface.h"
#include "solution/rules/manual_editing.h"
#include "storage/cell_layout.h"
#include "storage/data_set_file.h"
#include "support/model_fixture.h"
#include "support/ring_shapes.h"
#include "support/timetable_builder.h"

namespace {

bool SameParameters(const GeneralParameters& a, const GeneralParameters& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class GeneralParametersRules : public ScriptedModelFixture {
 protected:
  // The one message shown since the last check.
  platform::ScriptedUserInterface::Message OnlyMessage() {
    EXPECT_EQ(ui_.Messages().size(), 1u);
    platform::ScriptedUserInterface::Message message =
        ui_.Messages().empty() ? platform::ScriptedUserInterface::Message{} : ui_.Messages().front();
    ui_.Clear();
    return message;
  }
};

TEST_F(GeneralParametersRules, CutsMustBeFilledFromTheLeft) {
  struct Case {
    std::array<int, 6> cuts;
    ParametersResult result;
  };
  const std::vector<Case> cases = {
      {{3, 0, 5, 0, 0, 0}, ParametersResult::Retry},
      {{0, 2, 0, 0, 0, 0}, ParametersResult::Retry},
      {{3, 5, 0, 0, 0, 0}, ParametersResult::Accepted},
      {{0, 0, 0, 0, 0, 0}, ParametersResult::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cuts[0] * 100 + c.cuts[1] * 10 + c.cuts[2]);
    ResetCurrentModel();
    const GeneralParameters before = Model().Parameters;
    GeneralParametersFields fields = CurrentGeneralParameters();
    fields.Cuts = c.cuts;
    fields.MaxTeacherHours = 7;
    EXPECT_EQ(CutsFilledFromLeft(c.cuts), c.result == ParametersResult::Accepted);
    const ParametersOutcome outcome = AcceptGeneralParameters(fields);
    EXPECT_EQ(outcome.Result, c.result);
    if (c.result == ParametersResult::Retry) {
      const auto message = OnlyMessage();
      EXPECT_EQ(message.text, "Los cortes deben estar acumulados a la izquierda");
      EXPECT_EQ(message.title, AttentionTitle);
      EXPECT_EQ(message.icon, platform::MessageIcon::Exclamation);
      // Sent back with nothing stored: the user's fields go to the next opening.
      EXPECT_FALSE(outcome.Changed);
      EXPECT_TRUE(SameParameters(Model().Parameters, before));
      continue;
    }
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_TRUE(outcome.Changed);
    EXPECT_EQ(Model().Parameters.MaxTeacherHoursPerDay, 7);
    EXPECT_TRUE(std::equal(c.cuts.begin(), c.cuts.end(), Model().Parameters.Cuts));
  }
  // The bands of the last accepted cuts 3, 5: 0-6, 6-10, 10-12 of 12 cells.
  ResetCurrentModel();
  GeneralParametersFields fields = CurrentGeneralParameters();
  fields.Cuts = {3, 5, 0, 0, 0, 0};
  ASSERT_EQ(AcceptGeneralParameters(fields).Result, ParametersResult::Accepted);
  EXPECT_EQ(Model().Bands.Count, 3);
  EXPECT_EQ(std::vector<int32_t>(Model().Bands.Boundaries, Model().Bands.Boundaries + 5),
            (std::vector<int32_t>{0, 6, 10, 12, -1}));
}

// Going from 6 hours to 5 under a timetable: the sessions of the sixth hour
// go only after the user agrees, and then every code keeps its hour and day.
TEST_F(GeneralParametersRules, ReducingSixHoursToFive) {
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 2;
  AddEntity(EntityTable::Groups, "G");
  AddEntity(EntityTable::Teachers, "T");
  AddEntity(EntityTable::Rooms, "R");
  for (int c = 0; c < 24; ++c) model.Teachers[0].CUAD[c] = static_cast<char>('A' + c);
  RingBuilder rings;
  const TestMember unit{.line = 0, .group = 0, .teacher = 0, .room = 0};
  const int sixthHour = rings.Add({unit});
  const int kept = rings.AddBlock(2, unit);
  const int across = rings.AddBlock(2, unit);
  PlaceRing(sixthHour, 10);  // Monday, hour 6
  PlaceRing(kept, 14);       // Tuesday, hours 2 and 3
  PlaceRing(across, 20);     // Tuesday, hours 5 and 6
  model.SolutionPresent = true;
  model.FreeTexts[0].Cell = 10;
  model.FreeTexts[0].TeacherId = NoEntry;
  model.FreeTexts[1].Cell = 12;
  for (CellLayoutEntry& entry : CellLayouts) {
    entry.Layout.FirstHour = 2;
    entry.Layout.LastHour = 4;
  }
  GeneralParametersFields fields = CurrentGeneralParameters();
  fields.Hours = 5;

  // Declined: the dialog is cancelled and nothing changes.
  const GeneralParameters before = model.Parameters;
  const EntityRecord teacher = model.Teachers[0];
  const std::vector<SessionRecord> sessions(model.Sessions.begin(), model.Sessions.begin() + rings.Count());
  const std::vector<int32_t> occupancy(model.TeacherOccupancy.begin(), model.TeacherOccupancy.begin() + GridCells);
  ui_.QueueAnswer(platform::MessageAnswer::Cancel);
  const ParametersOutcome declined = AcceptGeneralParameters(fields);
  EXPECT_EQ(declined.Result, ParametersResult::Cancelled);
  EXPECT_FALSE(declined.Changed);
  const auto question = OnlyMessage();
  EXPECT_EQ(question.text, "Se han quitar\xE1n algunas sesiones.");
  EXPECT_EQ(question.buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(question.icon, platform::MessageIcon::Question);
  EXPECT_TRUE(SameParameters(model.Parameters, before));
  EXPECT_EQ(std::memcmp(&model.Teachers[0], &teacher, sizeof teacher), 0);
  EXPECT_EQ(std::memcmp(model.Sessions.data(), sessions.data(), sessions.size() * sizeof(SessionRecord)), 0);
  EXPECT_TRUE(std::equal(occupancy.begin(), occupancy.end(), model.TeacherOccupancy.begin()));
  EXPECT_EQ(model.FreeTexts[0].Cell, 10);
  EXPECT_EQ(CellLayouts[0].Layout.LastHour, 4);

  // Agreed.
  ui_.QueueAnswer(platform::MessageAnswer::Ok);
  const ParametersOutcome agreed = AcceptGeneralParameters(fields);
  EXPECT_EQ(agreed.Result, ParametersResult::Accepted);
  EXPECT_TRUE(agreed.Changed);
  OnlyMessage();
  EXPECT_EQ(model.Parameters.HoursPerDay, 5);
  EXPECT_EQ(model.Bands.Boundaries[1], 10);
  // Cell d x 12 + s becomes d x 10 + s for the first five hours.
  for (int c = 0; c < GridCells; ++c) {
    const int day = c / 10;
    const int halfHour = c % 10;
    const char expected = day < 2 ? static_cast<char>('A' + day * 12 + halfHour) : '.';
    EXPECT_EQ(model.Teachers[0].CUAD[c], expected) << "cell " << c;
  }
  EXPECT_EQ(model.Sessions[sixthHour].PlacedCell, NotPlaced);
  EXPECT_EQ(model.Sessions[across].PlacedCell, NotPlaced);
  EXPECT_EQ(model.Sessions[across + 1].PlacedCell, NotPlaced);
  EXPECT_EQ(model.Sessions[kept].PlacedCell, 12);
  EXPECT_EQ(model.Sessions[kept + 1].PlacedCell, 14);
  EXPECT_EQ(model.FreeTexts[0].Cell, FreeCell);
  EXPECT_EQ(model.FreeTexts[1].Cell, 10);
  for (const CellLayoutEntry& entry : CellLayouts) {
    EXPECT_EQ(entry.Layout.FirstHour, 1);
    EXPECT_EQ(entry.Layout.LastHour, 5);
  }
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
}

// Half hours cannot be switched off while something uses them; the refusal
// cancels the dialog before any of its other fields is stored.
TEST_F(GeneralParametersRules, HalfHoursInUseCancelWithNothingStored) {
  struct Case {
    const char* name;
    std::function<void()> use;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a line", [] { AddLine({.subject = "MAT", .hours = "2\xBD"}); },
       "Se ha encontrado alguna asignatura que utiliza medias horas. \n No se puede cambiar esta opci\xF3n."},
      {"a session",
       [] {
         RingBuilder rings;
         const int ring = rings.Add({{.line = 0, .group = 0, .length = 1}});
         PlaceRing(ring, 3);
       },
       "Se han encontrado sesiones puestas en medias horas. \n No se puede cambiar esta opci\xF3n."},
      {"a free text", [] { Model().FreeTexts[4].Cell = 5; },
       "Se ha encontrado textos libres puestos en medias horas. \n No se puede cambiar esta opci\xF3n."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    TimetableModel& model = Model();
    AddEntity(EntityTable::Groups, "G");
    model.Parameters.HalfHourMode = 1;
    model.SolutionPresent = true;
    c.use();
    const GeneralParameters before = model.Parameters;
    GeneralParametersFields fields = CurrentGeneralParameters();
    fields.HalfHours = false;
    fields.Cuts = {4, 0, 0, 0, 0, 0};
    fields.MaxTeacherHours = 3;
    fields.LockEntityNames = true;
    const ParametersOutcome outcome = AcceptGeneralParameters(fields);
    EXPECT_EQ(outcome.Result, ParametersResult::Cancelled);
    EXPECT_FALSE(outcome.Changed);
    EXPECT_EQ(OnlyMessage().text, c.message);
    EXPECT_TRUE(SameParameters(model.Parameters, before));
  }
}

// Every half-hour cell a placed real session covers, with its subject,
// group, teacher and room and those chosen for it: what a timetable shows,
// whatever the unit its session table is written in. (Lines of the same
// keys are one to the timetable, and to the matching that carries
// placements over.)
using CoveredCell = std::array<int32_t, 7>;
std::multiset<CoveredCell> CoveredCells() {
  std::multiset<CoveredCell> covered;
  const TimetableModel& model = Model();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Line == NoEntry || s.PlacedCell < 0) continue;
    for (int c = s.PlacedCell; c < s.PlacedCell + s.Length; ++c) {
      covered.insert({s.SubjectName, s.Group, s.Teacher, s.ChosenTeacher, s.Room, s.ChosenRoom, c});
    }
  }
  return covered;
}

// The session table holds what the session building makes from the data in
// the current unit: it is compared with a table built afresh, and the data
// set is then read back as it was.
void ExpectTheTableTheBuildingMakes() {
  const std::string bytes = EncodeDataSet(Model());
  const auto held = RingShapes();
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  EXPECT_TRUE(RingShapes() == held) << "the rings are not those the session building makes";
  ASSERT_EQ(LoadDataSet(bytes), DataSetReadResult::Loaded);
}

// A real school's timetable switched to half hours, back and to half hours
// again: each time the session table is the one the session building makes
// in the unit, with every session where it was; a two-hour block moved by
// hand and a generation of what was taken out then hold together.
TEST_F(GeneralParametersRules, SwitchingTheTimeUnitUnderATimetableBuildsItsSessionsAgain) {
  ui_.SetDefaultAnswer(platform::MessageAnswer::No);
  HeadlessRunHost host;
  host.Settings = ConditionSettings(RunConditions::Usual, 2, false);
  SetRunHost(&host);
  InjectRandomSeed(3);
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT"), 1);
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  TimetableModel& model = Model();
  ASSERT_EQ(model.Parameters.HalfHourMode, 0);
  const auto wholeHours = CoveredCells();

  // Each switch keeps every session where it was, in a table that holds
  // together and is the one the session building makes in the new unit.
  const auto switchTo = [&](bool halfHours) {
    SCOPED_TRACE(halfHours ? "to half hours" : "to whole hours");
    ui_.Clear();
    GeneralParametersFields fields = CurrentGeneralParameters();
    fields.HalfHours = halfHours;
    const ParametersOutcome switched = AcceptGeneralParameters(fields);
    EXPECT_EQ(switched.Result, ParametersResult::Accepted);
    EXPECT_TRUE(switched.Changed);
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
    EXPECT_EQ(model.Parameters.HalfHourMode, halfHours ? 1 : 0);
    EXPECT_TRUE(CoveredCells() == wholeHours) << "every session stays where it was";
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
    int otherLength = 0;
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      otherLength += model.Sessions[i].Line != NoEntry && model.Sessions[i].Length != TimeUnitCells() ? 1 : 0;
    }
    EXPECT_EQ(otherLength, 0) << "sessions not one time unit long";
    ExpectTheTableTheBuildingMakes();
  };
  // Data that make no session table (lines without subject names): the
  // switch says so and changes nothing.
  {
    const std::string before = EncodeDataSet(model);
    const int32_t names = model.SubjectNameCount;
    model.SubjectNameCount = 0;
    ui_.Clear();
    GeneralParametersFields fields = CurrentGeneralParameters();
    fields.HalfHours = true;
    const ParametersOutcome refused = AcceptGeneralParameters(fields);
    EXPECT_EQ(refused.Result, ParametersResult::Cancelled);
    EXPECT_FALSE(refused.Changed);
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back().text,
              "No se han podido reorganizar las sesiones en la nueva unidad de tiempo. \n No se puede cambiar esta "
              "opci\xF3n.");
    EXPECT_EQ(model.Parameters.HalfHourMode, 0);
    // The names back, the keys resolve as before.
    model.SubjectNameCount = names;
    ASSERT_EQ(ResolveKeys(), 1);
    EXPECT_TRUE(EncodeDataSet(model) == before) << "the data set changed";
    EXPECT_TRUE(CoveredCells() == wholeHours);
  }

  switchTo(true);
  switchTo(false);
  switchTo(true);

  // A block of two hours (four half hours) moved by hand in its group's
  // timetable to the first cell that takes it without moving anything else.
  const int perDay = CellsPerDay();
  int moved = -1;
  int target = -1;
  for (int i = 0; i <= model.LastSessionIndex && moved < 0; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Line == NoEntry || s.PlacedCell < 0 || s.Connection != NoEntry || s.BlockCount != 4 || s.BlockPosition != 0) {
      continue;
    }
    for (int cell = 0; cell < WeekCellCount() && moved < 0; cell += 2) {
      if (cell == s.PlacedCell) continue;
      const DragSource source{s.PlacedCell / perDay, s.PlacedCell % perDay, s.Group, i, -1};
      const int put = DropDrag(source, EntityTable::Groups, s.Group, cell / perDay, cell % perDay);
      if (put != PutRefused && model.Sessions[i].PlacedCell == cell) {
        moved = i;
        target = cell;
      }
    }
  }
  ASSERT_GE(moved, 0) << "a two-hour block that can be moved";
  WalkRing(moved, [&](int member) {
    const SessionRecord& s = model.Sessions[member];
    EXPECT_EQ(s.PlacedCell, target + s.BlockPosition) << member;
    return true;
  });
  TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();

  // A generation of the rings taken out.
  int taken = 0;
  for (int i = model.LastSessionIndex; i >= 0 && taken < 8; --i) {
    if (model.Sessions[i].Line == NoEntry || model.Sessions[i].PlacedCell < 0 || IsInRing(moved, i)) continue;
    RemoveRing(i);
    ++taken;
  }
  const int unplaced = CountUnplacedSessions();
  ASSERT_EQ(RunHeadlessGeneration(PonerNoColocadas), RunOutcome::Finished);
  check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_LT(CountUnplacedSessions(), unplaced);

  SetRunHost(nullptr);
  InjectRandomSeed(std::nullopt);
}

TEST_F(GeneralParametersRules, TheDataForceTheirOptionsOn) {
  // Without such data the options follow their boxes, and an unchanged
  // dialog changes nothing.
  ASSERT_EQ(AcceptGeneralParameters(CurrentGeneralParameters()).Result, ParametersResult::Accepted);
  EXPECT_FALSE(AcceptGeneralParameters(CurrentGeneralParameters()).Changed);
  EXPECT_EQ(Model().Parameters.UseAlternativeRooms, 0);

  TimetableModel& model = Model();
  const int r1 = AddEntity(EntityTable::Rooms, "R1");
  AddEntity(EntityTable::Rooms, "R2");
  const int alternatives = AddLine({.subject = "MAT", .room = "R1", .otherRooms = {"", "R2", "", ""}});
  const int single = AddLine({.subject = "LEN", .room = "R1"});
  AddLine({.subject = "FIS", .teacher = "*"});
  AddLine({.subject = "ING", .nconflex = 4, .level = 1});
  model.Rooms[r1].PREF[0] = '@';
  const ForcedOptions forced = OptionsForcedByData();
  EXPECT_TRUE(forced.AlternativeRooms && forced.UndeterminedRoom && forced.UndeterminedTeacher &&
              forced.FlexibleConnections && forced.PreferenceMacros);

  GeneralParametersFields fields = CurrentGeneralParameters();
  fields.LockEntityNames = true;
  const ParametersOutcome outcome = AcceptGeneralParameters(fields);
  EXPECT_EQ(outcome.Result, ParametersResult::Accepted);
  EXPECT_TRUE(outcome.Changed);
  const GeneralParameters& p = model.Parameters;
  EXPECT_EQ(p.UseAlternativeRooms, 1);
  EXPECT_EQ(p.UseUndeterminedRoom, 1);
  EXPECT_EQ(p.UseUndeterminedTeacher, 1);
  EXPECT_EQ(p.UseFlexibleConnections, 1);
  EXPECT_EQ(p.UsePreferenceMacros, 1);
  EXPECT_EQ(p.LockEntityNames, 1);
  EXPECT_EQ(model.SubjectLines[alternatives].RoomIndex, ToBeChosen);
  EXPECT_EQ(model.SubjectLines[single].RoomIndex, r1);
}

}  // namespace
