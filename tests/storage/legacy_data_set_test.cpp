// Data-set files of the versions "2" to "G", read by the data-set reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "storage/data_set_file.h"
#include "storage/legacy_files.h"
#include "support/data_set_bytes.h"
#include "support/model_fixture.h"

namespace {

using legacy_files::DataSet;

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The file with header number n (1 to 15) replaced.
std::string WithNumber(const std::string& file, int n, const std::string& value) {
  // Skips past the tag's blank to the first number, then past one more blank for each further
  // number; the replacement runs up to the next blank. For n = 2 in "ROZEDU-VF.10D 5 6 86 …",
  // begin lands on "6", and "21" gives "ROZEDU-VF.10D 5 21 86 …". The last number is followed by a
  // blank too, so any n from 1 to 15 finds its end.
  std::size_t begin = file.find(' ') + 1;
  for (int k = 1; k < n; ++k) begin = file.find(' ', begin) + 1;
  return file.substr(0, begin) + value + file.substr(file.find(' ', begin));
}

class LegacyDataSetTest : public ModelFixture {};

TEST_F(LegacyDataSetTest, EveryLayoutIsReadIntoTheCurrentRecords) {
  struct Case {
    char version;
    bool shortNames;
  };
  // Short names are tried only with "5" and "B". The loop resets the model at the start of each
  // case, so no case sees data left over from the one before.
  for (const Case c : {Case{'2', false}, {'4', false}, {'5', true}, {'6', false}, {'9', false}, {'A', false},
                       {'B', true}, {'C', false}, {'D', false}, {'F', false}}) {
    const char v = c.version;
    SCOPED_TRACE(std::string("version ") + v + (c.shortNames ? " with short names" : ""));
    ModelFixture::SetUp();
    ASSERT_EQ(LoadDataSet(DataSet(v, c.shortNames)), DataSetReadResult::Loaded);
    const TimetableModel& m = Model();
    // Before "B", the stored OEM bytes of names and the comment are converted on reading. From "B"
    // they are kept as stored, so the expected bytes differ on either side of "B".
    const bool oem = v < 'B';
    EXPECT_EQ(DataFileVersion(), v);
    EXPECT_TRUE(m.DataLoaded && m.KeysPending);
    EXPECT_FALSE(m.SolutionPresent || m.DataModified);

    // The header: the packed cuts, the teachers' hours.
    const GeneralParameters& p = m.Parameters;
    EXPECT_EQ(p.DaysPerWeek, 5);
    EXPECT_EQ(p.HoursPerDay, 6);
    // The packed value 86 spreads into cut 1 = 2 and cut 5 = 4, with every other cut 0.
    EXPECT_EQ(std::vector<int32_t>(p.Cuts, p.Cuts + 6), (std::vector<int32_t>{2, 0, 0, 0, 4, 0}));
    EXPECT_EQ(m.Bands.Count, 3);
    EXPECT_EQ(p.MaxTeacherHoursPerDay, 6);
    EXPECT_EQ(p.MinTeacherHoursPerDay, 1);
    EXPECT_EQ(p.HalfHourMode, 0);
    EXPECT_EQ(p.UseFlexibleConnections, v >= 'D' ? 1 : 0);
    EXPECT_EQ(p.UsePreferenceMacros, v >= '9' ? 1 : 0);

    // Subject names.
    ASSERT_EQ(m.SubjectNameCount, 2);
    EXPECT_EQ(m.SubjectNames[1].ID, 1);
    EXPECT_EQ(Text(m.SubjectNames[0].NOMBRE), "Matematicas");
    EXPECT_EQ(Text(m.SubjectNames[1].NOMBRE), oem ? "Espa\xF1ol" : "Espa\xA4ol");
    EXPECT_EQ(Text(m.SubjectNames[1].ABREV), "ESP");
    EXPECT_EQ(Text(m.SubjectNames[0].ABREV8), v >= 'C' ? "MATEM" : "");
    // The weight byte exists only from "5"; older files read a weight of 1.
    EXPECT_EQ(m.SubjectNames[0].POND, v >= '5' ? 3 : 1);
    // Before "D", records carry no colours: the background comes from the connection colour for
    // index 1, the style is 4 and the font colour 0.
    EXPECT_EQ(m.SubjectNames[1].COLORFONDO, v >= 'D' ? 0x112233 : m.GetConnectionColour(1));
    EXPECT_EQ(m.SubjectNames[1].ESTILOFOND, v >= 'D' ? 2 : 4);
    EXPECT_EQ(m.SubjectNames[1].COLORFUENT, v >= 'D' ? 0x445566 : 0);

    // Groups: the text of the group, or its parts taken from its
    // abbreviation; the row numbers the old versions did not keep.
    const EntityRecord& g1 = m.Groups[0];
    const EntityRecord& g2 = m.Groups[1];
    EXPECT_EQ(g2.ID, 1);
    // Only from "C" is the row number 7 stored. The older layouts get 10 and 20 by position.
    EXPECT_EQ(g1.N, v < 'C' ? 10 : 7);
    EXPECT_EQ(g2.N, v < 'C' ? 20 : 7);
    EXPECT_EQ(Text(g2.ABREV), "2BCD");
    const std::vector<std::string> first = {Text(g1.NIVEL), Text(g1.CURSO), Text(g1.GRUPO)};
    const std::vector<std::string> second = {Text(g2.NIVEL), Text(g2.CURSO), Text(g2.GRUPO)};
    // Up to "8", the parts come from the abbreviation "1A". In "9", the 20-character text is split
    // across level, course and letter. From "A" on, the parts are read from the text's fixed
    // offsets, turn and tutor included.
    if (v <= '8') {
      EXPECT_EQ(first, (std::vector<std::string>{"1", "1", "A"}));
      EXPECT_EQ(Text(g1.TURNO), "");
    } else if (v == '9') {
      EXPECT_EQ(first, (std::vector<std::string>{"", "ESO", "A"}));
    } else {
      EXPECT_EQ(first, (std::vector<std::string>{"ESO", "1", "A"}));
      EXPECT_EQ(Text(g1.TURNO), "M");
      EXPECT_EQ(Text(g1.TUTOR), "Tutora");
    }
    // The 20-character text of version "9" split within the fields.
    const std::vector<std::string> secondExpected =
        v == '9' ? std::vector<std::string>{"GHIJK", "ABC", "T"} : std::vector<std::string>{"2B", "C", "D"};
    EXPECT_EQ(second, secondExpected);
    EXPECT_EQ(g1.MAXALUM, 28);
    EXPECT_EQ(g1.MINHDIA, 0);
    EXPECT_EQ(Text(g1.DESCRIP), v >= 'C' ? "Primero A" : "");
    EXPECT_EQ(Text(g1.PREF), v >= 'A' ? "Ax02" : "");
    // Group 1A's grid was written with "#" at cell 4, which reads as a free cell.
    EXPECT_EQ(g1.CUAD[4], '.') << "an unknown code is no code";
    EXPECT_EQ(std::string(g1.CUAD, GridCells), std::string(GridCells, '.'));

    // Teachers: the split limits, the hour grids spread over both halves.
    const EntityRecord& ana = m.Teachers[0];
    const EntityRecord& luis = m.Teachers[1];
    EXPECT_EQ(Text(ana.NOMBRE), "Ana Lopez");
    // The split 0x0205 gives at most 5 and at least 2 hours a day, and 0x0104 gives at most 4.
    // Version "2" ignores the split and takes the header's limits of 6 and 1.
    EXPECT_EQ(ana.MAXHDIA, v == '2' ? 6 : 5);
    EXPECT_EQ(ana.MINHDIA, v == '2' ? 1 : 2);
    EXPECT_EQ(luis.MAXHDIA, v == '2' ? 6 : 4);
    EXPECT_EQ(Text(luis.ABREV), oem ? "LU\xD1S" : "LU\xA5S");
    EXPECT_EQ(Text(ana.DEPART), v >= 'C' ? "MATES" : "-");
    EXPECT_EQ(Text(luis.DEPART), "-");
    // From "C", only "Bp24" of the written "Bp24Cx00" is kept. In "A" and "B", the whole text is
    // kept.
    EXPECT_EQ(Text(ana.PREF), v >= 'C' ? "Bp24" : v >= 'A' ? "Bp24Cx00" : "");
    // Rows are 12 half-hour cells a day, so day 1, hour 2 starts at cell 12 + 4 = 16. Files up to
    // "8" keep one cell per hour, and their single mark at 6 + 2 = 8 is spread over cells 16 and
    // 17.
    EXPECT_EQ(std::string(ana.CUAD + 15, 4), ".xx.") << "day 1, hour 2";

    // Rooms: a capacity digit kept; the building cut to four characters.
    const EntityRecord& a1 = m.Rooms[0];
    EXPECT_EQ(Text(a1.NOMBRE), "Aula uno");
    // The capacity mark at hour 0 fills cells 0 and 1 when hours are doubled into half-hours up to
    // "8". From "9", it stays in cell 0 only.
    EXPECT_EQ(std::string(a1.CUAD, 3), v <= '8' ? "22." : "2..");
    EXPECT_EQ(Text(a1.EDIFICIO), v >= 'C' ? "B" : "");
    // The building "EDIFICIO" keeps only its first four characters.
    EXPECT_EQ(Text(m.Rooms[1].EDIFICIO), v >= 'C' ? "EDIF" : "");

    // Subject lines, looked up at once.
    ASSERT_EQ(m.SubjectLineCount, 3);
    const SubjectLineRecord& mat = m.SubjectLines[0];
    const SubjectLineRecord& esp = m.SubjectLines[1];
    EXPECT_EQ(mat.ID, 0);
    EXPECT_EQ(Text(mat.AULA[0]), "A1");
    // The loaded line's subject, group, teacher and room are already resolved to row indexes.
    EXPECT_EQ((std::vector<int32_t>{esp.SubjectNameIndex, esp.GroupIndex, esp.TeacherIndex, esp.RoomIndex}),
              (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Text(esp.PROF), oem ? "LU\xD1S" : "LU\xA5S");
    EXPECT_EQ(mat.ActivityIndex, NoEntry);
    EXPECT_EQ(Text(mat.NHORAS), "3");
    EXPECT_EQ(Text(mat.SESI), "111");
    EXPECT_EQ(mat.NALUM, 25);
    EXPECT_EQ(mat.TIPO, 'G');
    // In "D", the mark "F" turns connection 7 into a flexible connection. Spare166 keeps that mark
    // in "D", the byte 0x55 from "E", and 0 before "D".
    EXPECT_EQ(mat.NCON, v == 'D' ? NoEntry : 7);
    EXPECT_EQ(mat.NCONFLEX, v == 'D' ? 7 : NoEntry);
    EXPECT_EQ(mat.Spare166[0], v == 'D' ? 'F' : v >= 'E' ? 0x55 : 0);
    EXPECT_EQ(esp.NCON, NoEntry) << "connection 0 is none";
    EXPECT_EQ(esp.NCONFLEX, v >= 'E' ? 9 : NoEntry);
    EXPECT_EQ(esp.NIVELCON, v >= 'D' ? 1 : NoEntry);
    // Version "9" reads the preferences as "Cx02", later versions as "3x02", and older ones have
    // none.
    EXPECT_EQ(Text(mat.PREF), v == '9' ? "Cx02" : v >= '9' ? "3x02" : "");
    EXPECT_EQ(std::string(mat.CUAD, GridCells), std::string(GridCells, '.'));
    EXPECT_EQ(m.SubjectLines[2].ID, NoEntry) << "a line without a subject is no line";

    // Teachers' subjects, from "A".
    EXPECT_EQ(m.TeacherSubjectCount, v >= 'A' ? 1 : 0);
    if (v >= 'A') {
      const TeacherSubjectRecord& row = m.TeacherSubjects[0];
      EXPECT_EQ(row.ID, 0);
      EXPECT_EQ(row.SubjectNameIndex, 0);
      EXPECT_EQ(Text(row.ASIG), "MAT");
      EXPECT_EQ(Text(row.NIVEL), "ESO");
      EXPECT_EQ(Text(row.CURSO), "1");
      EXPECT_EQ(Text(row.PR[0]), "ANA");
      EXPECT_EQ(row.TeacherIndexes[0], 0);
      EXPECT_EQ(row.NGR[0], 2);
      // The stored counter 4 is not carried over.
      EXPECT_EQ(row.ChoiceCounters[0], 0) << "no timetable counts a group yet";
      EXPECT_EQ(Text(row.PR[1]), "") << "an unknown teacher";
      EXPECT_EQ(row.TeacherIndexes[1], NoEntry);
    }

    // The comment from "4", the connection colours from "D".
    EXPECT_EQ(std::string(m.DataComment.data()), v < '4' ? "" : oem ? "Comentario \xF1" : "Comentario \xA4");
    EXPECT_EQ(m.Connections[5].COLORFONDO, v >= 'D' ? 0xABCDEF : m.GetConnectionColour(5));
    EXPECT_EQ(m.Connections[5].COLORFUENT, v >= 'D' ? 0x010203 : 0);
    // Each connection record stores -1 in its first field, yet the reference reads as 0.
    EXPECT_EQ(m.Connections[5].MemberLinesRef[0], 0) << "the stored reference is not kept";

    // Saved in the current version, the data set reads back unchanged.
    const std::string saved = EncodeDataSet(Model());
    const std::string before = DataSetBytes();
    ASSERT_EQ(LoadDataSet(saved), DataSetReadResult::Loaded);
    EXPECT_TRUE(DataSetBytes() == before) << "the saved data set reads back otherwise";
    EXPECT_TRUE(EncodeDataSet(Model()) == saved);
  }
}

// Each damaged header must return its expected result and leave the data set loaded before the
// loop byte for byte unchanged, version "C" included.
TEST_F(LegacyDataSetTest, ADamagedHeaderIsRefusedAndTheOpenDataSetStaysAsItWas) {
  using R = DataSetReadResult;
  struct Bad {
    const char* what;
    std::string file;
    R expected;
  };
  const std::string good = DataSet('F');
  const std::vector<Bad> cases = {
      {"another format's prefix", "ROZEDU-X" + good.substr(8), R::Incompatible},
      {"version 1", "ROZEDU-V1" + good.substr(9), R::Incompatible},
      {"8 days", WithNumber(good, 1, "8"), R::Incompatible},
      {"no hours", WithNumber(good, 2, "0"), R::Incompatible},
      {"21 hours", WithNumber(good, 2, "21"), R::Incompatible},
      {"a first cut after the last hour", WithNumber(good, 3, "7"), R::Incompatible},
      {"a fifth cut after the last hour", WithNumber(good, 3, "147"), R::Incompatible},
      {"a negative packed cut", WithNumber(good, 4, "-1"), R::Incompatible},
      {"a third cut after the last hour", WithNumber(good, 12, "9"), R::Incompatible},
      {"4001 subject names", WithNumber(good, 7, "4001"), R::TooLarge},
      {"1001 groups", WithNumber(good, 8, "1001"), R::TooLarge},
      {"1001 teachers", WithNumber(good, 9, "1001"), R::TooLarge},
      {"1001 rooms", WithNumber(good, 10, "1001"), R::TooLarge},
      {"10001 subject lines", WithNumber(good, 11, "10001"), R::TooLarge},
      {"1001 teachers' subjects", WithNumber(good, 15, "1001"), R::TooLarge},
      {"a negative count", WithNumber(good, 8, "-2"), R::Incompatible},
      {"half-hour mode 2", WithNumber(good, 14, "2"), R::Incompatible},
      {"only 14 numbers", "ROZEDU-VF.10D 5 6 86 0 6 1 2 2 2 2 3 0 0 0 \x01\x02\x03", R::Incompatible},
  };
  // Version "C" is loaded first, so a refused file that changed the version or the data would show
  // against a value unlike the "F" files being tried.
  ASSERT_EQ(LoadDataSet(DataSet('C')), R::Loaded);
  const std::string before = DataSetBytes();
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(LoadDataSet(bad.file), bad.expected);
    EXPECT_TRUE(DataSetBytes() == before);
    EXPECT_EQ(DataFileVersion(), 'C');
  }
}

TEST_F(LegacyDataSetTest, AFileThatEndsEarlyKeepsWhatItHolds) {
  const std::string file = DataSet('F');
  // Cut inside the second group's grid: both groups stand (the second with
  // a free grid), the rest of the data set is empty.
  std::size_t header = 0;
  // The tag's blank plus the 15 numbers' blanks make 16, so header ends at the first record.
  for (int blanks = 0; blanks < 16; ++blanks) header = file.find(' ', header) + 1;
  // Each "F" subject-name record is 68 bytes: 41 for the name, 5 for the abbreviation, 9 for the
  // short name, 1 for the weight and 12 for the colours.
  const std::size_t names = 2 * (41 + 5 + 9 + 1 + 12);
  // After the names come group 1's 144-byte record and its 60-cell grid (5 days × 6 hours × 2),
  // group 2's record, and only 20 of its 60 grid cells.
  ASSERT_EQ(LoadDataSet(file.substr(0, header + names + 144 + 60 + 144 + 20)), DataSetReadResult::Loaded);
  const TimetableModel& m = Model();
  EXPECT_EQ(Text(m.Groups[0].ABREV), "1A");
  EXPECT_EQ(Text(m.Groups[1].ABREV), "2BCD");
  EXPECT_EQ(std::string(m.Groups[1].CUAD, GridCells), std::string(GridCells, '.'));
  EXPECT_EQ(m.Teachers[0].ID, NoEntry);
  EXPECT_EQ(m.SubjectLines[0].ID, NoEntry);
  EXPECT_EQ(m.TeacherSubjectCount, 0);
  // It is saved and read again like any other.
  const std::string saved = EncodeDataSet(Model());
  ASSERT_EQ(LoadDataSet(saved), DataSetReadResult::Loaded);
  EXPECT_TRUE(EncodeDataSet(Model()) == saved);
}

}  // namespace
