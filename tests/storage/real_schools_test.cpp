// The two real schools of the test data load as they are.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "support/model_fixture.h"

namespace {

// Holds the counts each school's file must yield, and the abbreviation of its first teacher.
struct School {
  const char* file;
  int subjectNames, groups, teachers, rooms, lines, hoursPerDay;
  const char* firstTeacher;
};

class RealSchoolsTest : public ModelFixture {};

TEST_F(RealSchoolsTest, BothSchoolsLoadWithTheirCounts) {
  platform::ScriptedUserInterface ui;
  // Messages from the reads go to this scripted interface, and none may be left by the end of the
  // test.
  platform::SetUserInterface(&ui);
  for (const School& school : {School{"primaria.DAT", 13, 10, 17, 0, 102, 8, "SUSANA"},
                               School{"Brazil.DAT", 12, 16, 27, 0, 165, 5, "Gilmar"}}) {
    SCOPED_TRACE(school.file);
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school.file), 1);
    const TimetableModel& m = Model();
    EXPECT_EQ(m.SubjectNameCount, school.subjectNames);
    EXPECT_EQ(m.GroupCount, school.groups);
    EXPECT_EQ(m.TeacherCount, school.teachers);
    EXPECT_EQ(m.RoomCount, school.rooms);
    EXPECT_EQ(m.SubjectLineCount, school.lines);
    EXPECT_EQ(m.LastSessionIndex, -1) << "neither school has a timetable";
    EXPECT_EQ(m.Parameters.DaysPerWeek, 5);
    EXPECT_EQ(m.Parameters.HoursPerDay, school.hoursPerDay);
    EXPECT_EQ(std::string(FieldText(m.Teachers[0].ABREV)), school.firstTeacher);
    // Both school files are version 'Q'.
    EXPECT_EQ(DataFileVersion(), 'Q');

    // Written again, the file is the school's own, but for the "-" that a
    // read gives every teacher without a department.
    std::string expected;
    ASSERT_TRUE(platform::ReadWholeFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school.file, expected));
    std::size_t teachers = expected.find(' ');
    // Skips past the tag and the thirty header counts, then past the subject name records (136
    // bytes each) and the group records (524 bytes each), to reach the first teacher.
    for (int n = 0; n < 30; ++n) teachers = expected.find(' ', teachers + 1);
    teachers += 1 + 136 * m.SubjectNameCount + 524 * m.GroupCount;
    for (int t = 0; t < m.TeacherCount; ++t) {
      // Offset 108 of a 524-byte teacher record holds the department. Where its first byte is 0,
      // the expected file gets the '-' that the read supplies.
      if (expected[teachers + 524 * t + 108] == 0) expected[teachers + 524 * t + 108] = '-';
    }
    EXPECT_TRUE(EncodeDataSet(Model()) == expected);
  }
  EXPECT_TRUE(ui.Messages().empty());
  platform::SetUserInterface(nullptr);
}

}  // namespace
