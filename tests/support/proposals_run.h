// The run the tests of advanced generation's proposals start: the fixture
// school prepared as a new solution, a few rings placed by hand so that the
// cells differ in cost, and a run placing the unplaced rings at power 1 with
// its changes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "engine/search/run_state.h"
#include "support/data_set_builder.h"

// Builds it into the current model, emptied, with `settings` for the run
// host; `ring` is an unplaced ring of LEN for 1B to schedule.
inline void PrepareProposalsRun(RunWindowSettings& settings, int& ring) {
  BuildFixtureSchool();
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  TimetableModel& model = Model();
  PlaceRing(0, 0);
  PlaceRing(model.LastSessionIndex - 1, 14);
  settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
  settings.Options[static_cast<int>(Condition::ShowChanges)] = 1;
  settings.Power = 1;
  CurrentRun().RunMode = std::string(PonerNoColocadas);
  CurrentRun().RunPlacing = 1;
  ring = -1;
  for (int i = model.LastSessionIndex; i >= 0 && ring < 0; --i) {
    if (model.Sessions[i].Line == fixture_school::LEN_1B && model.Sessions[i].PlacedCell == NotPlaced) ring = i;
  }
  ASSERT_GE(ring, 0);
}
