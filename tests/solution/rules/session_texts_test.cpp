// The descriptions of the held session and free text, the search of a
// session by its description, the downward walk over connected sessions and
// the free-text record a new text takes.
#include "solution/rules/session_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/user_interface.h"
#include "solution/timetable_school.h"
#include "support/temp_folder.h"

namespace {

// Fixture with one teacher, group and room and a four-session line of MAT; SetUp installs a
// scripted interface so refusals are recorded as messages instead of shown.
class SessionTextsTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    platform::SetUserInterface(&ui_);
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    group_ = AddEntity(EntityTable::Groups, "1A");
    room_ = AddEntity(EntityTable::Rooms, "LAB");
    maths_ = AddSubjectName("MAT");
    line_ = Line(maths_, group_, ana_, room_, "4");
    // The search and the length text read these boxes, so each test starts from empty boxes.
    SessionTexts = SessionTextSet{};
  }
  void TearDown() override {
    platform::SetUserInterface(nullptr);
    // Describing or finding a session leaves its index in PlacingSession, so it is cleared for the
    // next test.
    PlacingSession = -1;
  }

  // An unplaced block of the line.
  int Unplaced(int units) {
    const int first = rings_.AddBlock(
        units, TestMember{.line = line_, .group = group_, .teacher = ana_, .room = room_});
    // Each unit gets the MAT subject name, which the description and the search by subject read.
    for (int s = first; s < first + units; ++s) Model().Sessions[s].SubjectName = maths_;
    return first;
  }

  platform::ScriptedUserInterface ui_;
  int ana_ = 0, group_ = 0, room_ = 0, maths_ = 0, line_ = 0;
};

TEST_F(SessionTextsTest, TheHeldSessionIsDescribedWithItsLengthAndPosition) {
  struct Case {
    int units;
    bool halfHours;
    const char* length;
  } cases[] = {{3, true, "1\xBD"}, {2, false, "2"}, {1, true, "\xBD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Model().Parameters.HalfHourMode = c.halfHours ? 1 : 0;
    const int session = Unplaced(c.units);
    TextosSesionActual(session);
    EXPECT_EQ(SessionTexts.Length, c.length);
  }
  Model().Parameters.HalfHourMode = 0;

  // Cells are half-hour slots shown one-based: cell 1 is day 1, hour 1.5, and CellOf(2, 3) is day
  // 3, hour 4.0.
  EXPECT_EQ(PositionText(1), "D\xED" "a: 1, Hora: 1.5");
  EXPECT_EQ(PositionText(CellOf(2, 3)), "D\xED" "a: 3, Hora: 4.0");
  EXPECT_EQ(PositionText(NotPlaced), "Sin colocar");

  const int placed = Place(line_, CellOf(1, 2), 2);
  // With no override the status line shows the line's own teacher, ANA.
  Model().Sessions[placed].TeacherOverride = NoEntry;
  const SessionStatusTexts shown = TextosSesionActual(placed);
  EXPECT_EQ(PlacingSession, placed);
  // Holding a session lets go of any held free text.
  EXPECT_EQ(PlacingFreeText.Cell, FreeCell);
  EXPECT_EQ(ShownPosition, CellOf(1, 2));
  EXPECT_EQ(shown.StatusLine, "Asig: MAT  Grup: 1A  Prof: ANA  Aula: LAB  Ses: 2  Tipo:  (D\xED" "a: 2, Hora: 3.0)");
  EXPECT_EQ(shown.PanelLine, "MAT 1A ANA LAB  2    \nD\xED" "a: 2, Hora: 3.0");

  // Nothing held: nothing said.
  const SessionStatusTexts none = TextosSesionActual(-1);
  EXPECT_EQ(none.StatusLine, "");
  EXPECT_EQ(ShownPosition, -1);
}

// A language file's long words for "D\xEDa" and "Hora" do not lengthen the
// position past the room it has.
TEST_F(SessionTextsTest, ATranslatedPositionKeepsItsLength) {
  TempFolder folder;
  // Thirty letters for the day plus ": 3, " leave room for only "Hour", so the hour number is
  // dropped and the text stays at 39 characters.
  SetLanguageFile(folder.Write("largo.IDI", "[Otros]\r\nSDia=" + std::string(30, 'D') + "\r\nSHora=Hour of the day\r\n"));
  const std::string text = PositionText(CellOf(2, 3));
  SetLanguageFile("");
  EXPECT_EQ(text, std::string(30, 'D') + ": 3, Hour");
  EXPECT_EQ(text.size(), 39u);
}

TEST_F(SessionTextsTest, TheSearchFindsAnUnplacedSessionFirstAndRefusesUnknownNames) {
  // This placed session has the lowest index, yet a search from 0 still returns the unplaced one.
  Place(line_, CellOf(0, 1));  // a placed match below every other
  const int placed = Place(line_, CellOf(0, 0));
  const int unplaced = Unplaced(1);
  const int longer = Unplaced(2);
  SessionTexts.Subject = "MAT";
  EXPECT_EQ(BuscarSesion(0), unplaced);
  EXPECT_EQ(PlacingSession, unplaced);
  // The start index itself is tried first, so starting at a match returns it.
  EXPECT_EQ(BuscarSesion(placed), placed) << "from another start, the first match";
  // A length of "2" narrows the search to the two-unit block.
  SessionTexts.Length = "2";
  EXPECT_EQ(BuscarSesion(0), longer);
  SessionTexts.Teacher = "ANA";
  SessionTexts.Group = "1A";
  EXPECT_EQ(BuscarSesion(0), longer);
  EXPECT_TRUE(ui_.Messages().empty());

  struct Refusal {
    const char* subject;
    const char* teacher;
    const char* message;
  } refusals[] = {
      {"", "", "Se debe escribir un nombre de asignatura."},
      {"QUI", "", "Asignatura desconocida."},
      {"MAT", "EVA", "Profesor desconocido."},
      {"MAT", "", "Esta sesi\xF3n no existe en los datos"},  // no session of type Z
  };
  // Type Z matches no session, so the last case passes the name checks and fails only at the
  // session lookup.
  SessionTexts.Group.clear();
  SessionTexts.Type = "Z";
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    ui_.Clear();
    SessionTexts.Subject = r.subject;
    SessionTexts.Teacher = r.teacher;
    // Each refusal returns -1, holds nothing and shows exactly one message.
    EXPECT_EQ(BuscarSesion(0), -1);
    EXPECT_EQ(PlacingSession, -1);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text, r.message);
  }
}

TEST_F(SessionTextsTest, TheWalkDownPassesOverTheConnectedSessionsOfOneCell) {
  // Two lines of connection 4 taught at once, sessions 1 and 2, between two
  // sessions of no connection.
  const int other = Line(maths_, group_, ana_, room_);
  const int connected = Line(maths_, group_, NoEntry, NoEntry);
  // The same NCON on both lines puts them in one connection.
  Model().SubjectLines[line_].NCON = 4;
  Model().SubjectLines[connected].NCON = 4;
  const int below = Place(other, CellOf(0, 0));
  const int first = Place(line_, CellOf(1, 0));
  // This session, index first + 1, is put straight on the cell of first without placing its ring.
  Model().Sessions[rings_.AddBlock(1, TestMember{.line = connected})].PlacedCell = CellOf(1, 0);
  const int top = first + 1;
  const int above = Place(other, CellOf(2, 0));
  // From the top session the walk skips both connected sessions on cell (1, 0) and lands on the
  // one below.
  EXPECT_EQ(SaltarConexion(top), below);
  EXPECT_EQ(SaltarConexion(above), top);
  EXPECT_EQ(SaltarConexion(first), below) << "a session of the connection on its own cell";
  EXPECT_EQ(SaltarConexion(below), -1);
  EXPECT_EQ(SaltarConexion(-1), -1);
}

TEST_F(SessionTextsTest, ANewFreeTextTakesAFreeRecordOrOneWithoutLines) {
  TimetableModel& model = Model();
  // Record 0 is in use; record 1 is placed but has no text line, so it is the one taken.
  model.FreeTexts[0].Cell = 3;
  SetField(model.FreeTexts[0].TextLines[0], "Tutor");
  model.FreeTexts[1].Cell = 5;  // placed, with no line
  model.FreeTexts[1].GroupId = group_;
  EXPECT_EQ(NuevoTextoLibre(), 1);
  EXPECT_EQ(model.FreeTexts[1].Cell, FreeCell);
  EXPECT_EQ(model.FreeTexts[1].GroupId, NoEntry);
  EXPECT_EQ(model.FreeTextCount, 2);

  // Holding a free text lets go of the held session; cell 3 reads day 1, hour 2.5.
  const SessionStatusTexts shown = TextosTextoLibre(0);
  EXPECT_EQ(PlacingSession, -1);
  EXPECT_EQ(PlacingFreeText.Cell, 3);
  EXPECT_EQ(shown.StatusLine, "Grup:   Prof:   Aula:   Texto: Tutor  (D\xED" "a: 1, Hora: 2.5)");

  // A text far up the table is described as well as the first ones.
  model.FreeTexts[2500] = model.FreeTexts[0];
  model.FreeTexts[2500].GroupId = group_;
  EXPECT_EQ(TextosTextoLibre(2500).StatusLine, "Grup: 1A  Prof:   Aula:   Texto: Tutor  (D\xED" "a: 1, Hora: 2.5)");
  EXPECT_EQ(PlacingFreeText.GroupId, group_);
  // An index at FreeTextCapacity is past the table and describes nothing.
  EXPECT_EQ(TextosTextoLibre(FreeTextCapacity).StatusLine, "");
}

}  // namespace
