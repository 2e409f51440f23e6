// The incident list of a run: one incident per subject line, in the order
// noted, with the text of a session outside or inside a connection.
#include "engine/search/incident_list.h"

#include <gtest/gtest.h>

#include "engine/model/text_utilities.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

class Incidents : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Each test starts from an empty incident list, after the model fixture's own setup.
    RunIncidents().Clear();
  }
};

TEST_F(Incidents, OnePerSubjectLineWithItsText) {
  const int group = AddEntity(EntityTable::Groups, "1A");
  const int line = AddSubjectLine("MAT", group, ToBeChosen, NoEntry);
  const int connectedLine = AddSubjectLine("FIS", group, ToBeChosen, NoEntry);
  RingBuilder rings;
  const int first = rings.Add({{.line = line, .group = group, .teacher = ToBeChosen}});
  const int second = rings.Add({{.line = line, .group = group, .teacher = ToBeChosen}});
  const int connected = rings.Add({{.line = connectedLine, .group = group, .teacher = ToBeChosen, .connection = 12}});
  const std::vector<SessionRecord>& sessions = Model().Sessions;

  // The first note for a subject line is accepted; a second session of the same line is refused,
  // so each line is noted at most once.
  EXPECT_TRUE(NoteWildcardTeacherIncident(sessions[first]));
  EXPECT_FALSE(NoteWildcardTeacherIncident(sessions[second]));
  // A different line inside connection 12 is still new, so it is noted.
  EXPECT_TRUE(NoteWildcardTeacherIncident(sessions[connected]));
  const auto& noted = RunIncidents().Incidents();
  ASSERT_EQ(noted.size(), 2u);
  EXPECT_EQ(noted[0].Line, line);
  EXPECT_EQ(noted[0].Text, "Compruebe si el profesor de la asignatura " + DescribeSession(sessions[first]) +
                               " es correcto.");
  // Pins the description's length so that the expected text above is fully determined.
  EXPECT_EQ(DescribeSession(sessions[first]).size(), 56u);
  EXPECT_EQ(noted[1].Line, connectedLine);
  // A session with a connection gets the connection's text with its number, not the subject text.
  EXPECT_EQ(noted[1].Text, "No hay suficientes profesores para la conexi\xF3n 12.");

  // A new run starts with an empty list.
  RunIncidents().Clear();
  EXPECT_TRUE(RunIncidents().Empty());
  EXPECT_FALSE(RunIncidents().Contains(line));
  // After clearing, the session refused earlier is accepted, because its line is no longer
  // recorded.
  EXPECT_TRUE(NoteWildcardTeacherIncident(sessions[second]));
}

}  // namespace
