// The school of the tests of a placement by hand, prepared as a new
// solution: MAT for 1A with ANA in R1 or R2, three single hours, none
// placed; LEN for 1B with ANA in R3 and HIS for 1A with LUIS in R2, two
// single hours each, placed on Monday's first two hours, where they stand in
// MAT's way.
#pragma once

#include <gtest/gtest.h>

#include "bench/model_building.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"

struct SchoolInTheWay {
  int group1A = 0, group1B = 0, ana = 0, luis = 0;
  int mat = 0, len = 0, his = 0;  // the lines
  int matSession = -1;            // MAT's first session
};

// Builds it into the current model, emptied, with the preparation's seams
// installed.
inline void BuildSchoolInTheWay(SchoolInTheWay& school) {
  school.group1A = AddGroup("1A", "1", "A");
  school.group1B = AddGroup("1B", "1", "B");
  school.ana = AddEntity(EntityTable::Teachers, "ANA");
  school.luis = AddEntity(EntityTable::Teachers, "LUIS");
  for (const char* room : {"R1", "R2", "R3"}) AddEntity(EntityTable::Rooms, room);
  for (const char* subject : {"MAT", "LEN", "HIS"}) AddSubjectName(subject);
  school.mat = AddLine({.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "R1", .hours = "3",
                        .sessions = "111", .otherRooms = {"R2"}});
  school.len =
      AddLine({.subject = "LEN", .group = "1B", .teacher = "ANA", .room = "R3", .hours = "2", .sessions = "11"});
  school.his =
      AddLine({.subject = "HIS", .group = "1A", .teacher = "LUIS", .room = "R2", .hours = "2", .sessions = "11"});
  Model().KeysPending = true;
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  // Monday's hour h starts at cell 2h.
  int lenHour = 0, hisHour = 0;
  school.matSession = -1;
  for (int i = 0; i <= Model().LastSessionIndex; ++i) {
    const SessionRecord& s = Model().Sessions[i];
    if (s.Line == school.len) PlaceRing(i, 2 * lenHour++);
    if (s.Line == school.his) PlaceRing(i, 2 * hisHour++);
    if (s.Line == school.mat && school.matSession < 0) school.matSession = i;
  }
  ASSERT_GE(school.matSession, 0);
  Model().DataModified = false;
}
