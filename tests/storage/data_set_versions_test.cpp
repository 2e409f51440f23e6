// Files of the versions "H" to "Q" read by the current reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/text_utilities.h"
#include "storage/data_set_file.h"
#include "storage/old_data_set_files.h"
#include "support/model_fixture.h"

namespace {

using old_files::OldFile;

// Checks that the current reader loads a file of each listed older layout and converts it to
// today's records. Fields that a layout lacks come back as zero, empty or NoEntry. Text turns a
// fixed char field into a string that stops at the first NUL or at the field size, whichever comes
// first. The template takes that size from the array type. The single test loops over the versions
// with the same expectations, branching where a field depends on the layout letter.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return Text(field, N);
}

class DataSetVersionsTest : public ModelFixture {};

TEST_F(DataSetVersionsTest, EveryOlderLayoutIsReadWithItsConversions) {
  // The characters are compared by value, so "v >= 'K'" means layout K or any later letter in this
  // list.
  for (char v : {'H', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q'}) {
    SCOPED_TRACE(std::string("version ") + v);
    // TEST_F runs SetUp only once before the body, so each pass calls it again. Without this, a
    // field that an older layout lacks could keep the value left by the previous version.
    ModelFixture::SetUp();
    ASSERT_EQ(LoadDataSet(OldFile(v)), DataSetReadResult::Loaded);
    const TimetableModel& m = Model();
    EXPECT_EQ(DataFileVersion(), v);

    const SubjectNameRecord& name = m.SubjectNames[0];
    EXPECT_EQ(name.ID, 0);
    EXPECT_EQ(Text(name.NOMBRE), "Matematicas");
    EXPECT_EQ(Text(name.ABREV), "MAT");
    EXPECT_EQ(Text(name.ABREV8), "MATEMAT");
    EXPECT_EQ(name.POND, 3);
    EXPECT_EQ(name.COLORFONDO, 0x112233);
    EXPECT_EQ(name.ESTILOFOND, 2);
    EXPECT_EQ(name.COLORFUENT, 0x445566);
    // ACTIV is filled from K on, and DENIVEL and DECURSO from P on. Earlier layouts leave 0 and
    // empty text.
    EXPECT_EQ(name.ACTIV, v >= 'K' ? 1 : 0);
    EXPECT_EQ(Text(name.DENIVEL), v >= 'P' ? "ESO" : "");
    EXPECT_EQ(Text(name.DECURSO), v >= 'P' ? "2" : "");

    const EntityRecord& group = m.Groups[0];
    EXPECT_EQ(group.N, 10);
    EXPECT_EQ(Text(group.TURNO), "M");
    EXPECT_EQ(Text(group.NIVEL), "ESO");
    EXPECT_EQ(Text(group.CURSO), "1");
    EXPECT_EQ(Text(group.GRUPO), "A");
    EXPECT_EQ(Text(group.TUTOR), "Tutora");
    EXPECT_EQ(Text(group.ABREV), "1A");
    EXPECT_EQ(group.MAXALUM, 28);
    EXPECT_EQ(Text(group.DESCRIP), "Primero A");
    EXPECT_EQ(Text(group.PREF), "A.00");
    EXPECT_EQ(group.CUAD[3], 'x');
    EXPECT_EQ(group.CUAD[279], '.');
    // Both reserved values exist only from K on and are zero before.
    EXPECT_EQ(group.Reserved516, v >= 'K' ? 11 : 0);
    EXPECT_EQ(group.Reserved520, v >= 'K' ? 12 : 0);
    EXPECT_EQ(Text(m.Teachers[0].NOMBRE), "Ana Lopez");
    EXPECT_EQ(m.Teachers[0].MAXHDIA, 5);
    EXPECT_EQ(m.Teachers[0].MINHDIA, 1);
    EXPECT_EQ(Text(m.Teachers[0].DEPART), "MATES");
    EXPECT_EQ(m.Teachers[0].CUAD[0], 'p');
    EXPECT_EQ(Text(m.Rooms[0].EDIFICIO), "B");
    EXPECT_EQ(m.Rooms[0].CUAD[0], '2');
    EXPECT_EQ(m.Rooms[0].OccupancyRef[0], 0) << "the stored reference is not kept";

    const SubjectLineRecord& line = m.SubjectLines[0];
    EXPECT_EQ(Text(line.ASIG), "MAT");
    EXPECT_EQ(Text(line.GRUP), "1A");
    EXPECT_EQ(Text(line.PROF), "ANA");
    EXPECT_EQ(Text(line.AULA[0]), "A1");
    // The second room slot and the alternative-room setting arrive together in M. For M and later,
    // RoomIndex becomes ToBeChosen and UseAlternativeRooms becomes 1. Before M, RoomIndex is 0 and
    // the setting is 0.
    EXPECT_EQ(Text(line.AULA[1]), v >= 'M' ? "GYM" : "");
    EXPECT_EQ(Text(line.AULA[4]), "");
    EXPECT_EQ(Text(line.ACTIV), v >= 'K' ? "ACT" : "");
    // ActivityIndex is expected to be NoEntry in every version, even where ACTIV text is present.
    EXPECT_EQ(line.ActivityIndex, NoEntry);
    EXPECT_EQ(line.RoomIndex, v >= 'M' ? ToBeChosen : 0);
    EXPECT_EQ(m.Parameters.UseAlternativeRooms, v >= 'M' ? 1 : 0);
    EXPECT_EQ(line.EDIFICIO, 'B');
    EXPECT_EQ(Text(line.NHORAS), "3");
    EXPECT_EQ(Text(line.SESI), "111");
    EXPECT_EQ(line.NALUM, 25);
    EXPECT_EQ(line.TIPO, 'G');
    EXPECT_EQ(line.NCON, 4);
    EXPECT_EQ(line.NCONFLEX, NoEntry);
    EXPECT_EQ(line.Spare166[0], 0x55);
    EXPECT_EQ(line.NIVELCON, NoEntry);
    EXPECT_EQ(Text(line.PREF), "B2");
    // The expected grid is 280 dots, with cell 3 replaced by "x" from O on. For N, the whole grid
    // is therefore 280 dots.
    EXPECT_EQ(std::string(line.CUAD, 280), std::string(280, '.').replace(3, 1, v >= 'O' ? "x" : "."));
    EXPECT_EQ(m.Parameters.UsePreferenceMacros, 1);

    const TeacherSubjectRecord& subject = m.TeacherSubjects[0];
    EXPECT_EQ(m.TeacherSubjectCount, 1);
    EXPECT_EQ(Text(subject.ASIG), "MAT");
    EXPECT_EQ(Text(subject.NIVEL), "ESO");
    EXPECT_EQ(Text(subject.CURSO), "1");
    EXPECT_EQ(subject.TeacherIndexes[0], 0);
    EXPECT_EQ(subject.TeacherIndexes[9], NoEntry);
    EXPECT_EQ(Text(subject.PR[0]), "ANA");
    EXPECT_EQ(subject.NGR[0], 2);
    EXPECT_EQ(subject.ChoiceCounters[0], 0) << "counted again from the timetable, which has no \"*\" line";

    // Department lines exist only from L on, so earlier files leave the count at 0 and the record
    // is not inspected.
    EXPECT_EQ(m.DepartmentLineCount, v >= 'L' ? 1 : 0);
    if (v >= 'L') {
      const DepartmentLineRecord& department = m.DepartmentLines[0];
      EXPECT_EQ(department.MARCA, 'X');
      EXPECT_EQ(Text(department.DEPART), "MATES");
      EXPECT_EQ(Text(department.NIVEL), "ESO");
      EXPECT_EQ(Text(department.SESI), "111");
      EXPECT_EQ(department.TIPO, 'G');
      EXPECT_EQ(department.THORAS, 6);
      EXPECT_EQ(Text(department.GRUPOS), "1A,1B");
      EXPECT_EQ(department.PROFINDET, 'N');
      EXPECT_EQ(department.TeacherIndexes[0], 0);
      EXPECT_EQ(Text(department.PR[0]), "ANA");
      EXPECT_EQ(department.NGR[0], 2);
      EXPECT_EQ(Text(department.GR[0]), "1A");
    }

    const ConnectionRecord& connection = m.Connections[4];
    EXPECT_EQ(connection.COLORFONDO, 0x00FF00);
    EXPECT_EQ(connection.Rows, 1);
    const std::vector<ConnectionCell>& cells = m.ConnectionLists[4].LayoutCells;
    if (v >= 'K') {
      EXPECT_EQ(connection.Columns, 30);
      ASSERT_EQ(cells.size(), 2u * 30 + 1);
      EXPECT_EQ(cells[1].Line, 0);
      EXPECT_EQ(cells[1].Connection, 4);
      EXPECT_EQ(cells[2].Line, NoEntry);
      EXPECT_EQ(cells[30].Line, NoEntry);
    } else {
      // Before K, the row and column counts are read but no cells are built.
      EXPECT_EQ(connection.Columns, 2) << "the counts stay, without a layout";
      EXPECT_TRUE(cells.empty());
    }

    EXPECT_EQ(Text(m.DataComment.data(), 1200), "Comentario de datos");
    EXPECT_EQ(Text(m.SolutionComment.data(), 1200), "Comentario del horario");
    // Session 0 keeps its placed cell 2. The group, teacher and room occupancy entries checked
    // here are still expected to be 0.
    EXPECT_EQ(m.LastSessionIndex, 0);
    EXPECT_EQ(m.Sessions[0].PlacedCell, 2);
    EXPECT_EQ(m.GroupOccupancy[3], 0);
    EXPECT_EQ(m.TeacherOccupancy[2], 0);
    EXPECT_EQ(m.RoomOccupancy[3], 0);

    const FreeTextRecord& text = m.FreeTexts[0];
    EXPECT_EQ(text.Cell, 5);
    EXPECT_EQ(text.TeacherId, 0);
    EXPECT_EQ(text.GroupId, 0);
    // The free text is tied to a teacher and a group but to no room.
    EXPECT_EQ(text.RoomId, NoEntry);
    EXPECT_EQ(Text(text.TextLines[0]), "Guardia");
    EXPECT_EQ(Text(m.EntityNotes[1].Text), "Nota P");
  }
}

}  // namespace
