// A small school whose timetable the solution tests place by hand: a week
// of 5 days of 6 hours with the program's default settings and layouts,
// teachers, groups, rooms and subject names added by the tests, and
// sessions placed ring by ring at the cells a test names.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "bench/model_building.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "solution/rules/permutation_marks.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

class TimetableSchool : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    SetDefaultSettings();
    ClearPermutationMarks();
  }

  // A subject line of the subject name, group, teacher and room (indices,
  // NoEntry for none) with its weekly hours.
  int Line(int subject, int group, int teacher, int room, std::string_view hours = "1") {
    const SubjectNameRecord* name = Model().GetSubjectName(subject);
    const int line = AddSubjectLine(name ? FieldText(name->ABREV) : "", group, teacher, room);
    SubjectLineRecord& record = Model().SubjectLines[line];
    record.SubjectNameIndex = subject;
    SetField(record.NHORAS, hours);
    return line;
  }

  // A block of `units` hours of the line placed from the cell; returns its
  // first session.
  int Place(int line, int cell, int units = 1) {
    const SubjectLineRecord& record = Model().SubjectLines[line];
    const int first = rings_.AddBlock(
        units, TestMember{.line = line, .group = record.GroupIndex, .teacher = record.TeacherIndex,
                          .room = record.RoomIndex});
    for (int s = first; s < first + units; ++s) Model().Sessions[s].SubjectName = record.SubjectNameIndex;
    PlaceRing(first, cell);
    EXPECT_EQ(Model().Sessions[first].PlacedCell, cell) << "line " << line << " at cell " << cell;
    return first;
  }

  // Cell of a day and 0-based hour, upper half.
  static int CellOf(int day, int hour) { return day * 12 + hour * 2; }

  RingBuilder rings_;
};
