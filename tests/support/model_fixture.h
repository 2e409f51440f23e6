// A test fixture over the current timetable model: allocated once per test
// program, emptied before every test as a new data set would be.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"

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

// The emptied model with a scripted user answering its messages.
class ScriptedModelFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetUserInterface(&ui_);
  }
  void TearDown() override { platform::SetUserInterface(nullptr); }

  // The texts of the messages shown, in order.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    return texts;
  }

  platform::ScriptedUserInterface ui_;
};
