// A test fixture over the current timetable model: allocated once per test
// program, emptied before every test as a new data set would be.
#pragma once

#include <gtest/gtest.h>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"

// Allocates the current model when it is not yet, and empties it to a week
// of 5 days of 6 hours with the flags of a program just started.
inline void ResetCurrentModel() {
  TimetableModel& model = Model();
  if (!model.Allocated()) {
    ASSERT_EQ(model.AllocateModel(), 1);
  }
  model.Parameters = GeneralParameters{};
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 6;
  model.Parameters.MaxTeacherHoursPerDay = 5;
  model.Parameters.MinTeacherHoursPerDay = 2;
  model.UpdateDayBands();
  model.DataLoaded = model.SolutionPresent = model.DataModified = model.KeysPending = false;
  model.SessionsReorganised = false;
  model.WarningChecksWanted = true;
  model.FreeSubjectLineDerived();
  model.ResetModel();
  model.ClearSolution(1);
  model.FreeTextCount = 0;
  model.CombinationCount = 0;
  LookupCountRef = nullptr;
}

class ModelFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetCurrentModel(); }
};
