// Synthetic schools: the same seed gives the same school, the presets have
// their sizes, every load fits its week in principle (counted here from the
// prepared rings, and by the engine's own warning checks), specifications
// that cannot be met are refused, and a school placed greedily ring by ring
// through the engine passes the independent timetable check.
#include "bench/synthetic_school.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/search/placement_checks.h"
#include "platform/user_interface.h"
#include "support/data_set_bytes.h"
#include "support/model_fixture.h"

namespace {

class SyntheticSchoolTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ui_.SetDefaultAnswer(platform::MessageAnswer::Yes);
    platform::SetUserInterface(&ui_);
    SetDataEntryServices(&errors_);
  }
  void TearDown() override {
    SetDataEntryServices(nullptr);
    platform::SetUserInterface(nullptr);
  }

  static SyntheticSchoolSpec Preset(const char* name) {
    const std::optional<SyntheticSchoolSpec> spec = SyntheticPreset(name);
    EXPECT_TRUE(spec.has_value()) << name;
    return spec.value_or(SyntheticSchoolSpec{});
  }

  platform::ScriptedUserInterface ui_;
  HeadlessDataEntry errors_;
};


TEST_F(SyntheticSchoolTest, TheSameSeedGivesTheSameSchool) {
  SyntheticSchoolSpec spec = Preset("small");
  spec.Seed = 7;
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  const std::string first = DataSetBytes();
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  EXPECT_EQ(DataSetBytes(), first);
  spec.Seed = 8;
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  EXPECT_NE(DataSetBytes(), first);
}

// Time units a record takes in the prepared session table, per entity: each
// ring counts the distinct offsets at which one of its members names it.
// "*" lines count through their teachers'-subject rows, alternative rooms
// not at all.
struct Demand {
  std::map<int, int> group, teacher, room;
};

Demand DemandFromRings() {
  const TimetableModel& model = Model();
  Demand demand;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;  // not the lowest member of its ring
    std::map<std::pair<int, int>, std::set<int>> units;          // (table, entity) -> offsets
    WalkRing(i, [&](int m) {
      const SessionRecord& s = model.Sessions[m];
      if (!IsRealSession(s)) return true;
      const int offset = s.ConnectionOffset + s.BlockPosition;
      units[{0, s.Group}].insert(offset);
      if (s.Teacher < ToBeChosen) units[{1, s.Teacher}].insert(offset);
      if (s.Room < ToBeChosen) units[{2, s.Room}].insert(offset);
      return true;
    });
    for (const auto& [key, offsets] : units) {
      std::map<int, int>& table = key.first == 0 ? demand.group : key.first == 1 ? demand.teacher : demand.room;
      table[key.second] += static_cast<int>(offsets.size());
    }
  }
  for (int r = 0; r < model.TeacherSubjectCount; ++r) {
    const TeacherSubjectRecord& row = model.TeacherSubjects[r];
    int hours = 0;
    for (int l = 0; l < model.SubjectLineCount; ++l) {
      const SubjectLineRecord& line = model.SubjectLines[l];
      if (FieldText(line.PROF) == "*" && line.SubjectNameIndex == row.SubjectNameIndex &&
          FieldText(model.Groups[line.GroupIndex].NIVEL) == FieldText(row.NIVEL) &&
          FieldText(model.Groups[line.GroupIndex].CURSO) == FieldText(row.CURSO)) {
        hours = HoursTextToHalfHours(FieldText(line.NHORAS)) / 2;
      }
    }
    for (int k = 0; k < 10; ++k) {
      if (row.TeacherIndexes[k] != NoEntry) demand.teacher[row.TeacherIndexes[k]] += row.NGR[k] * hours;
    }
  }
  return demand;
}

// Whole hours of the grid whose two cells are below "x".
int AllowedHours(const EntityRecord& entity) {
  int hours = 0;
  for (int c = 0; c < WeekCellCount(); c += 2) hours += entity.CUAD[c] < 'x' && entity.CUAD[c + 1] < 'x' ? 1 : 0;
  return hours;
}

// Whole hours of a room's grid that admit a session.
int OpenHours(const EntityRecord& room) {
  int hours = 0;
  for (int c = 0; c < WeekCellCount(); c += 2) hours += room.CUAD[c] != 'z' && room.CUAD[c + 1] != 'z' ? 1 : 0;
  return hours;
}

// The school prepared as for a run: one session record per time unit of
// its lines, every group exactly its hours, every teacher and room within
// its load limit of the hours its grid allows.
void ExpectLoadsFit(const SyntheticSchoolSpec& spec, const SyntheticSchoolSummary& summary) {
  TimetableModel& model = Model();
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  EXPECT_EQ(model.LastSessionIndex + 1, summary.SessionUnits);

  const Demand demand = DemandFromRings();
  const int week = spec.DaysPerWeek * spec.HoursPerDay;
  for (int g = 0; g < model.GroupCount; ++g) {
    EXPECT_EQ(demand.group.count(g) ? demand.group.at(g) : 0, spec.HoursPerGroup) << "group " << g;
    EXPECT_LE(spec.HoursPerGroup, AllowedHours(model.Groups[g])) << "group " << g;
  }
  int heaviest = 0;
  for (const auto& [t, hours] : demand.teacher) {
    EXPECT_LE(hours, AllowedHours(model.Teachers[t]) * spec.TeacherLoadLimit) << "teacher " << t;
    heaviest = std::max(heaviest, hours);
  }
  EXPECT_LT(heaviest, week);
  for (const auto& [r, hours] : demand.room) {
    EXPECT_LE(hours, OpenHours(model.Rooms[r]) * spec.RoomLoadLimit) << "room " << r;
  }
}

TEST_F(SyntheticSchoolTest, PresetsHaveTheirSizesAndLoadsThatFit) {
  for (const std::string_view name : SyntheticPresetNames()) {
    SCOPED_TRACE(std::string(name));
    const SyntheticSchoolSpec spec = Preset(std::string(name).c_str());
    const SyntheticSchoolSummary summary = GenerateSyntheticSchool(spec);
    ASSERT_EQ(summary.Error, "");
    TimetableModel& model = Model();
    EXPECT_EQ(model.GroupCount, spec.Groups);
    EXPECT_EQ(model.TeacherCount, spec.Teachers);
    EXPECT_EQ(model.RoomCount, spec.Rooms);
    EXPECT_EQ(model.SubjectNameCount, spec.Subjects);
    EXPECT_EQ(model.SubjectLineCount, summary.Lines);
    EXPECT_EQ(model.Parameters.DaysPerWeek, spec.DaysPerWeek);
    EXPECT_EQ(model.Parameters.HoursPerDay, spec.HoursPerDay);
    EXPECT_GT(summary.NormalConnections, 0);
    EXPECT_GE(summary.ConnectedLines, spec.NormalConnectionShare * summary.Lines - 3);
    EXPECT_EQ(summary.FlexibleConnections, spec.FlexibleConnections);
    EXPECT_GT(summary.WildcardLines, 0);
    EXPECT_EQ(model.TeacherSubjectCount, summary.TeacherSubjectRows);
    EXPECT_GT(summary.ProhibitedTeacherHours, 0);

    // Every abbreviation is a key of its own.
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      std::set<std::string_view> abbrevs;
      for (int i = 0; i < model.Count(table); ++i) abbrevs.insert(FieldText(model.Table(table)[i].ABREV));
      EXPECT_EQ(static_cast<int>(abbrevs.size()), model.Count(table));
    }

    ExpectLoadsFit(spec, summary);
  }
}

TEST_F(SyntheticSchoolTest, UnusualWeeksStillFit) {
  struct Case {
    const char* name;
    SyntheticSchoolSpec spec;
  };
  const Case cases[] = {
      {"one day of two hours",
       {.DaysPerWeek = 1, .HoursPerDay = 2, .Years = 1, .Groups = 3, .Teachers = 6, .Rooms = 8, .Subjects = 4,
        .HoursPerGroup = 2}},
      {"seven days of one hour",
       {.DaysPerWeek = 7, .HoursPerDay = 1, .Years = 2, .Groups = 4, .Teachers = 10, .Rooms = 6, .HoursPerGroup = 6}},
      {"two days of twenty hours",
       {.DaysPerWeek = 2, .HoursPerDay = 20, .Years = 2, .Groups = 6, .Teachers = 24, .Rooms = 10,
        .HoursPerGroup = 30}},
      {"nine years, subjects beyond the catalogue",
       {.Years = 9, .Groups = 18, .Teachers = 40, .Rooms = 25, .Subjects = 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntheticSchoolSummary summary = GenerateSyntheticSchool(c.spec);
    ASSERT_EQ(summary.Error, "");
    ExpectLoadsFit(c.spec, summary);
  }
}

TEST_F(SyntheticSchoolTest, PresetsPassTheWarningChecks) {
  for (const char* name : {"small", "secondary", "large", "tight"}) {
    ASSERT_EQ(GenerateSyntheticSchool(Preset(name)).Error, "");
    Model().WarningChecksWanted = true;
    Model().KeysPending = true;
    EXPECT_EQ(OrderLinesByDifficulty(), 1) << name;
    std::string rows;
    for (const DataErrorRow& row : errors_.Rows()) rows += row.Text + "\n";
    EXPECT_EQ(DataErrorFlag, 0) << name << "\n" << rows;
    FreePreparationArrays();
  }
}

TEST_F(SyntheticSchoolTest, SpecificationsThatCannotBeMetAreRefused) {
  struct Case {
    const char* name;
    void (*change)(SyntheticSchoolSpec&);
  };
  const Case cases[] = {
      {"no groups", [](SyntheticSchoolSpec& s) { s.Groups = 0; }},
      {"more hours than the week", [](SyntheticSchoolSpec& s) { s.HoursPerGroup = s.DaysPerWeek * s.HoursPerDay + 1; }},
      {"eight days", [](SyntheticSchoolSpec& s) { s.DaysPerWeek = 8; }},
      {"a break after the last hour", [](SyntheticSchoolSpec& s) { s.Cuts = {s.HoursPerDay}; }},
      {"a share above one", [](SyntheticSchoolSpec& s) { s.NormalConnectionShare = 1.5; }},
      {"too few teachers", [](SyntheticSchoolSpec& s) { s.Teachers = 10; }},
      {"too few rooms", [](SyntheticSchoolSpec& s) { s.Rooms = 12; }},
      {"too few subjects", [](SyntheticSchoolSpec& s) { s.Subjects = 3; }},
  };
  for (const Case& c : cases) {
    SyntheticSchoolSpec spec = Preset("secondary");
    c.change(spec);
    EXPECT_NE(GenerateSyntheticSchool(spec).Error, "") << c.name;
    EXPECT_EQ(Model().GroupCount, 0) << c.name;
    EXPECT_EQ(Model().SubjectLineCount, 0) << c.name;
  }
}

// Every cell of the ring's run on its day, for each real member, keeps off
// the "z" cells of its group, teacher, room and line; a member whose room is
// to be chosen takes the first room offered that does.
bool MayStartAt(int head, int start) {
  TimetableModel& model = Model();
  const int cellsPerDay = CellsPerDay();
  bool fits = true;
  WalkRing(head, [&](int m) {
    SessionRecord& s = model.Sessions[m];
    if (!IsRealSession(s)) return true;
    const int first = start + (s.ConnectionOffset + s.BlockPosition) * TimeUnitCells();
    if (first / cellsPerDay != start / cellsPerDay || first + s.Length > (start / cellsPerDay + 1) * cellsPerDay) {
      fits = false;
      return false;
    }
    const auto clear = [&](const char* grid) {
      for (int c = first; c < first + s.Length; ++c) {
        if (grid[c] == 'z') return false;
      }
      return true;
    };
    if (s.Room == ToBeChosen) {
      CandidateRoomList rooms;
      ListAlternativeRooms(m, first, s.Length, rooms);
      s.ChosenRoom = NoEntry;
      for (int32_t room : rooms) {
        if (room >= 0 && clear(model.Rooms[room].CUAD)) {
          s.ChosenRoom = room;
          break;
        }
      }
    }
    const int32_t teacher = s.Teacher < ToBeChosen ? s.Teacher : s.ChosenTeacher;
    const int32_t room = s.Room < ToBeChosen ? s.Room : s.ChosenRoom;
    fits = clear(model.SubjectLines[s.Line].CUAD) && clear(model.Groups[s.Group].CUAD) &&
           (teacher >= ToBeChosen || clear(model.Teachers[teacher].CUAD)) &&
           (room >= ToBeChosen || clear(model.Rooms[room].CUAD));
    return fits;
  });
  return fits;
}

TEST_F(SyntheticSchoolTest, AGreedyPlacementThroughTheEngineIsValid) {
  ASSERT_EQ(GenerateSyntheticSchool(Preset("small")).Error, "");
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  TimetableModel& model = Model();
  int rings = 0;
  int placed = 0;
  for (int i = model.LastSessionIndex; i >= 0; --i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;  // not the lowest member of its ring
    ++rings;
    ChooseWildcardTeachers(i, 0);
    for (int start = 0; start < WeekCellCount(); start += TimeUnitCells()) {
      if (!MayStartAt(i, start)) continue;
      PlaceRing(i, start);
      if (model.Sessions[FindRingHead(i)].PlacedCell != NotPlaced) {
        ++placed;
        break;
      }
    }
  }
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_EQ(check.Rings, rings);
  EXPECT_EQ(check.PlacedRings, placed);
  // Most of an easy school fits even without any search.
  EXPECT_GT(placed, rings * 8 / 10) << placed << " of " << rings;
}

}  // namespace
