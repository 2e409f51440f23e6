// A fixture for the generator's tests: the current model emptied, the run
// state of a fresh placing run with every condition level at 0, a recording
// run host installed, no incidents and a fixed seed; and snapshots of the
// timetable to compare byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "engine/search/condition_checks.h"
#include "engine/search/displacement_search.h"
#include "engine/search/incident_list.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"
#include "support/model_fixture.h"
#include "support/preparation_fixture.h"

// Counts what the search tells its host; can ask for a stop or a skip at a
// given poll.
class RecordingRunHost : public RunHost {
 public:
  void Poll() override {
    ++polls;
    if (polls == requestAtPoll) CurrentRun().State = request;
  }
  void OutOfMemory(std::string_view tag) override { memoryTags.emplace_back(tag); }
  void TimetableChanged() override { ++changes; }
  void CombinationsFound(int count) override { combinationsShown = count; }

  int polls = 0;
  int requestAtPoll = -1;
  RunState request = RunState::RunStopped;
  std::vector<std::string> memoryTags;
  int changes = 0;
  int combinationsShown = 0;
};

// Every session record in use and the occupancy of every entity in use.
struct TimetableSnapshot {
  std::vector<SessionRecord> sessions;
  std::vector<int32_t> groups, teachers, rooms;

  static TimetableSnapshot Take() {
    const TimetableModel& model = Model();
    TimetableSnapshot snapshot;
    snapshot.sessions.assign(model.Sessions.begin(), model.Sessions.begin() + model.LastSessionIndex + 1);
    const auto copy = [](const std::vector<int32_t>& occupancy, int count, int cells) {
      return std::vector<int32_t>(occupancy.begin(), occupancy.begin() + std::size_t(count) * cells);
    };
    snapshot.groups = copy(model.GroupOccupancy, model.GroupCount, GridCells);
    snapshot.teachers = copy(model.TeacherOccupancy, model.TeacherCount, GridCells);
    snapshot.rooms = copy(model.RoomOccupancy, model.RoomCount, RoomOccupancyCells);
    return snapshot;
  }

  // The first difference, or an empty text.
  std::string DifferenceFrom(const TimetableSnapshot& other) const {
    if (sessions.size() != other.sessions.size()) return "session count";
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      if (std::memcmp(&sessions[i], &other.sessions[i], sizeof(SessionRecord)) != 0) {
        return "session " + std::to_string(i);
      }
    }
    if (groups != other.groups) return "group occupancy";
    if (teachers != other.teachers) return "teacher occupancy";
    if (rooms != other.rooms) return "room occupancy";
    return "";
  }
};

// Everything an edit by hand may write: the timetable as above, every free
// text, the teachers'-subject rows in use and the counts and flag beside
// them.
struct EditSnapshot {
  TimetableSnapshot timetable;
  std::vector<FreeTextRecord> freeTexts;
  std::vector<TeacherSubjectRecord> rows;
  int32_t freeTextCount = 0;
  bool dataModified = false;

  static EditSnapshot Take() {
    const TimetableModel& model = Model();
    EditSnapshot snapshot;
    snapshot.timetable = TimetableSnapshot::Take();
    snapshot.freeTexts = model.FreeTexts;
    snapshot.rows.assign(model.TeacherSubjects.begin(), model.TeacherSubjects.begin() + model.TeacherSubjectCount);
    snapshot.freeTextCount = model.FreeTextCount;
    snapshot.dataModified = model.DataModified;
    return snapshot;
  }

  // The first difference, or an empty text.
  std::string DifferenceFrom(const EditSnapshot& other) const {
    if (std::string timetableDifference = timetable.DifferenceFrom(other.timetable); !timetableDifference.empty()) {
      return timetableDifference;
    }
    const auto differs = [](const auto& a, const auto& b) {
      // An empty vector's data() may be null, which memcmp must not see.
      return a.size() != b.size() ||
             (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) != 0);
    };
    if (differs(freeTexts, other.freeTexts)) return "free texts";
    if (differs(rows, other.rows)) return "teachers' subjects";
    if (freeTextCount != other.freeTextCount) return "free-text count";
    if (dataModified != other.dataModified) return "DataModified";
    return "";
  }
};

class RunFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    CurrentRun() = RunWorkingState{};
    RunIncidents().Clear();
    ResetTeacherMinimumCaches();
    TeacherClassHours.clear();
    GroupWeightLevels.clear();
    RoomTestScratch.clear();
    TeacherTestScratch.clear();
    InjectRandomSeed(7);
    SeedRandom();
    host_ = RecordingRunHost{};
    SetRunHost(&host_);
  }
  void TearDown() override {
    TeacherClassHours.clear();
    GroupWeightLevels.clear();
    RoomTestScratch.clear();
    TeacherTestScratch.clear();
    SetRunHost(nullptr);
    LimitSearchNodes(-1);
    InjectRandomSeed(std::nullopt);
    CurrentRun() = RunWorkingState{};
  }

  // A search of the ring from a root of its own, freed afterwards.
  SearchResult Search(int ring, int depth, int avoid = -1) {
    SearchNode* root = NewSearchNode();
    EXPECT_NE(root, nullptr);
    if (!root) return SearchResult::Aborted;
    root->Entries[0].Ring = FindRingHead(ring);
    root->Entries[0].OldCell = avoid;
    const SearchResult result = SearchDisplacements(root, depth, 0, 0, 0, 0);
    FreeSearchNode(root);
    return result;
  }

  RecordingRunHost host_;
};

// The run fixture for runs and placements on a prepared school: the
// preparation seams installed, the user answering No (to " ¿ HACER
// COMPROBACIONES ? " among others: the schools here are meant to run,
// warnings or not) and no session displaced.
class PreparedRunFixture : public PreparationFixtureOver<RunFixture> {
 protected:
  void SetUp() override {
    PreparationFixtureOver<RunFixture>::SetUp();
    ui_.SetDefaultAnswer(platform::MessageAnswer::No);
    DisplacedSessions.fill(-1);
  }
  void TearDown() override {
    DisplacedSessions.fill(-1);
    PreparationFixtureOver<RunFixture>::TearDown();
  }
};
