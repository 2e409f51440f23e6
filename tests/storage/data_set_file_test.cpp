/*
 * Encodes the current model with EncodeDataSet, damages or reshapes the bytes, and reads them back
 * with LoadDataSet, StageDataSet or the file functions. Snapshot captures every byte the file
 * keeps, plus the occupancy, so a round trip or a refused read can be compared whole. SectionsOf
 * locates each section of a version Q file from the model's counts, and Poke, Peek and
 * WithHeaderNumber edit single header numbers and record fields there. Because SectionsOf takes
 * its counts from the current model, it must be called while the model still matches the file
 * being cut.
 */
#include "storage/data_set_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/sample_data_set.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace {

// Raw bytes of the first count records of a table, compared byte for byte, so every field of those
// records must match.
template <typename Record>
std::string Images(const std::vector<Record>& table, int count) {
  return std::string(reinterpret_cast<const char*>(table.data()), sizeof(Record) * std::size_t(count));
}

// Everything of a model that the file keeps, and the occupancy it gives.
struct Snapshot {
  explicit Snapshot(const TimetableModel& m) {
    const GeneralParameters& p = m.Parameters;
    parameters = std::string(reinterpret_cast<const char*>(&p), sizeof p);
    // Connections are taken over their whole capacity, sessions up to LastSessionIndex inclusive,
    // and notes one per group, teacher and room together, as the file stores them.
    tables = Images(m.SubjectNames, m.SubjectNameCount) + Images(m.Groups, m.GroupCount) +
             Images(m.Teachers, m.TeacherCount) + Images(m.Rooms, m.RoomCount) +
             Images(m.SubjectLines, m.SubjectLineCount) + Images(m.TeacherSubjects, m.TeacherSubjectCount) +
             Images(m.DepartmentLines, m.DepartmentLineCount) + Images(m.Connections, ConnectionCapacity) +
             Images(m.Sessions, m.LastSessionIndex + 1) + Images(m.FreeTexts, m.FreeTextCount) +
             Images(m.EntityNotes, m.GroupCount + m.TeacherCount + m.RoomCount);
    for (const ConnectionArrays& lists : m.ConnectionLists) {
      layouts += Images(lists.LayoutCells, int(lists.LayoutCells.size()));
    }
    comments = std::string(m.DataComment.data(), m.DataComment.size()) +
               std::string(m.SolutionComment.data(), m.SolutionComment.size());
    counts = {m.SubjectNameCount, m.GroupCount,          m.TeacherCount,        m.RoomCount,
              m.SubjectLineCount, m.TeacherSubjectCount, m.DepartmentLineCount, m.LastSessionIndex,
              m.FreeTextCount};
    // Occupancy vectors hold session indices per cell; they are not in the file, so they are
    // compared only when the caller asks.
    occupancy = {m.GroupOccupancy, m.TeacherOccupancy, m.RoomOccupancy};
    tag = DataFileTag.data();
  }
  std::string parameters, tables, layouts, comments, tag;
  std::vector<int32_t> counts;
  std::vector<std::vector<int32_t>> occupancy;
};

// The occupancy is compared only where both models had it built.
void ExpectSameModel(const Snapshot& expected, const Snapshot& actual, bool withOccupancy = true) {
  EXPECT_EQ(expected.parameters, actual.parameters);
  EXPECT_EQ(expected.counts, actual.counts);
  // Compared with == inside EXPECT_TRUE so that a mismatch prints a short message instead of
  // megabytes of record bytes.
  EXPECT_TRUE(expected.tables == actual.tables) << "the tables differ";
  EXPECT_TRUE(expected.layouts == actual.layouts) << "the connection layouts differ";
  EXPECT_EQ(expected.comments, actual.comments);
  if (withOccupancy) {
    EXPECT_TRUE(expected.occupancy == actual.occupancy) << "the occupancy differs";
  }
  EXPECT_EQ(expected.tag, actual.tag);
}

// The offset of section n (1 to 14) of a version "Q" file written from the
// current model, and the offset of the first layout cell.
struct Sections {
  std::size_t header, names, groups, teachers, rooms, lines, teacherSubjects, departmentLines, connections,
      layouts, dataComment, sessions, solutionComment, freeTexts, notes, end;
};

// The header ends after 31 spaces, one after the tag and one after each of the 30 numbers.
// Fixed-size sections follow forward from there, using 136, 524 and similar record sizes and 1000
// connection slots of 32 bytes. The layout section has no fixed size, so the sections after it are
// found backward from the file's end: the notes, free texts, a 1200-byte solution comment,
// 100-byte sessions and a 1200-byte data comment.
Sections SectionsOf(const std::string& file) {
  const TimetableModel& m = Model();
  Sections s{};
  std::size_t numbers = 0, at = 0;
  while (numbers < 31) numbers += file[at++] == ' ';
  s.header = at;
  s.names = s.header;
  // The subject names start right at the header's end, so s.names equals s.header.
  s.groups = s.names + 136 * m.SubjectNameCount;
  s.teachers = s.groups + 524 * m.GroupCount;
  s.rooms = s.teachers + 524 * m.TeacherCount;
  s.lines = s.rooms + 524 * m.RoomCount;
  s.teacherSubjects = s.lines + 520 * m.SubjectLineCount;
  s.departmentLines = s.teacherSubjects + 204 * m.TeacherSubjectCount;
  s.connections = s.departmentLines + 564 * m.DepartmentLineCount;
  // The layouts begin after all 1000 connection records, used or not, and run up to s.dataComment.
  s.layouts = s.connections + 32 * 1000;
  s.end = file.size();
  s.notes = s.end - 308 * (m.GroupCount + m.TeacherCount + m.RoomCount);
  s.freeTexts = s.notes - 148 * m.FreeTextCount;
  s.solutionComment = s.freeTexts - 1200;
  s.sessions = s.solutionComment - 100 * (m.LastSessionIndex + 1);
  s.dataComment = s.sessions - 1200;
  return s;
}

template <typename T>
void Poke(std::string& file, std::size_t offset, T value) {
  // memcpy writes the value in native byte order at any offset, with no alignment needed inside
  // the string.
  std::memcpy(file.data() + offset, &value, sizeof value);
}

template <typename T>
T Peek(const std::string& file, std::size_t offset) {
  T value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

// Replaces header number n (1 to 30) of a file.
std::string WithHeaderNumber(const std::string& file, int n, const std::string& value) {
  // The first space ends the tag; skipping n - 1 more spaces reaches number n, which runs to the
  // next space. For example, n = 1 is the number that the "8 days" case replaces.
  std::size_t begin = file.find(' ') + 1;
  for (int k = 1; k < n; ++k) begin = file.find(' ', begin) + 1;
  const std::size_t end = file.find(' ', begin);
  return file.substr(0, begin) + value + file.substr(end);
}

class DataSetFileTest : public ScriptedModelFixture {};

TEST_F(DataSetFileTest, AFullDataSetComesBackWholeAndIsWrittenAgainByteForByte) {
  // sample::Build fills a small data set with placements, connections, layouts and free texts,
  // which every test here starts from.
  sample::Build();
  const std::string first = EncodeDataSet(Model());
  const Snapshot written(Model());

  ASSERT_EQ(LoadDataSet(first), DataSetReadResult::Loaded);
  const Snapshot read(Model());
  // The occupancy is left out only for this first comparison; the second pair of snapshots, both
  // taken after reads, includes it.
  ExpectSameModel(written, read, false);
  const std::string second = EncodeDataSet(Model());
  // Writing a read-back model must reproduce the first file exactly; any field the reader
  // normalises would break this.
  EXPECT_TRUE(second == first) << "the second file differs from the first";
  ASSERT_EQ(LoadDataSet(second), DataSetReadResult::Loaded);
  ExpectSameModel(read, Snapshot(Model()));

  // The occupancy is not stored: the read rebuilds it from the placements.
  TimetableModel& m = Model();
  // Each entry is the index of the session in that cell, or FreeCell when it is empty.
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[2], 0);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[5], 1);
  EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 1)[3], 2);
  EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 0)[31], 4);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[6], FreeCell);
  // Room A1 takes two sessions at once on Monday: LEN beside the MAT block.
  EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 0)[3], 0);
  // A second layer of room occupancy starts GridCells entries later, holding session 2 beside
  // session 0 in cell 3.
  EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 0)[GridCells + 3], 2);
  EXPECT_TRUE(m.DataLoaded && m.SolutionPresent && m.KeysPending);
  EXPECT_FALSE(m.DataModified);
}

// A corrupt or foreign file and what the reader must answer.
struct BadFile {
  const char* what;
  std::function<void(std::string&, const Sections&)> damage;
  DataSetReadResult expected;
};

TEST_F(DataSetFileTest, EveryDamagedFileIsRefusedAndTheOpenDataSetStaysAsItWas) {
  // Builders for the damage: header swaps number n, cutAt ends the file the given bytes into a
  // section chosen by member pointer, and session overwrites a 32-bit field of one session record.
  const auto header = [](int n, const char* value) {
    return [n, value](std::string& file, const Sections&) { file = WithHeaderNumber(file, n, value); };
  };
  const auto cutAt = [](std::size_t Sections::*section, std::size_t extra) {
    return [section, extra](std::string& file, const Sections& s) { file.resize(s.*section + extra); };
  };
  const auto session = [](int index, std::size_t field, int32_t value) {
    return [=](std::string& file, const Sections& s) { Poke(file, s.sessions + 100 * index + field, value); };
  };
  using R = DataSetReadResult;
  // The limits lie exactly one past the capacities: 1000 groups fit and 1001 do not. Header number
  // 9 is the last session index, so "20000" announces 20001 sessions; -1 is allowed (no sessions)
  // but -2 is not. A count too large to parse is incompatible rather than too large. Each
  // truncation ends inside its section, never on a section boundary.
  const std::vector<BadFile> cases = {
      {"another format's tag", [](std::string& f, const Sections&) { f[5] = 'V'; }, R::Incompatible},
      {"version 1", [](std::string& f, const Sections&) { f[8] = '1'; }, R::Incompatible},
      {"a version newer than Q", [](std::string& f, const Sections&) { f[8] = 'R'; }, R::Incompatible},
      {"a legacy header cut short", [](std::string& f, const Sections&) { f = "ROZEDU-VG.00D 5 6 0 0 5 "; },
       R::Incompatible},
      {"a tag too long for its buffer", [](std::string& f, const Sections&) { f.insert(9, "0123456789"); },
       R::Incompatible},
      {"no header at all", [](std::string& f, const Sections&) { f = "ROZEDU-VQ.00D"; }, R::Incompatible},
      {"1001 groups", header(4, "1001"), R::TooLarge},
      {"4001 subject names", header(3, "4001"), R::TooLarge},
      {"1001 teachers", header(5, "1001"), R::TooLarge},
      {"1001 rooms", header(6, "1001"), R::TooLarge},
      {"10001 subject lines", header(7, "10001"), R::TooLarge},
      {"1001 teachers' subjects", header(8, "1001"), R::TooLarge},
      {"20001 sessions", header(9, "20000"), R::TooLarge},
      {"3001 free texts", header(10, "3001"), R::TooLarge},
      {"1001 department lines", header(27, "1001"), R::TooLarge},
      {"a count in the billions", header(4, "99999999999"), R::Incompatible},
      {"a negative count", header(5, "-1"), R::Incompatible},
      {"a session index below -1", header(9, "-2"), R::Incompatible},
      {"8 days", header(1, "8"), R::Incompatible},
      {"no hours", header(2, "0"), R::Incompatible},
      {"21 hours", header(2, "21"), R::Incompatible},
      {"a cut after the last hour", header(12, "9"), R::Incompatible},
      {"half-hour mode 2", header(19, "2"), R::Incompatible},
      {"a header number that is not one", header(3, "3x"), R::Incompatible},
      {"truncated in the header", [](std::string& f, const Sections&) { f.resize(40); }, R::Incompatible},
      {"truncated in the subject names", cutAt(&Sections::names, 100), R::Incompatible},
      {"truncated in the groups", cutAt(&Sections::groups, 1), R::Incompatible},
      {"truncated in the teachers", cutAt(&Sections::teachers, 600), R::Incompatible},
      {"truncated in the rooms", cutAt(&Sections::rooms, 524), R::Incompatible},
      {"truncated in the subject lines", cutAt(&Sections::lines, 1000), R::Incompatible},
      {"truncated in the teachers' subjects", cutAt(&Sections::teacherSubjects, 8), R::Incompatible},
      {"truncated in the department lines", cutAt(&Sections::departmentLines, 563), R::Incompatible},
      {"truncated in the connections", cutAt(&Sections::connections, 32 * 999), R::Incompatible},
      {"truncated in a connection layout", cutAt(&Sections::layouts, 24 * 7 + 3), R::Incompatible},
      {"truncated in the data comment", cutAt(&Sections::dataComment, 600), R::Incompatible},
      {"truncated in the sessions", cutAt(&Sections::sessions, 250), R::Incompatible},
      {"truncated in the solution comment", cutAt(&Sections::solutionComment, 1199), R::Incompatible},
      {"truncated in the free texts", cutAt(&Sections::freeTexts, 148), R::Incompatible},
      {"truncated in the notes", cutAt(&Sections::notes, 308 * 3 + 1), R::Incompatible},
      {"a ring link past the last session", session(2, 52, 5), R::Incompatible},
      {"a negative ring link", session(2, 52, -1), R::Incompatible},
      {"two rings joined into one", session(2, 52, 0), R::Incompatible},
      {"a session of group 1500", session(0, 8, 1500), R::Incompatible},
      {"a session of a negative line", session(3, 0, -4), R::Incompatible},
      {"a session of teacher -2", session(4, 40, -2), R::Incompatible},
      {"a session of teachers' subject 1000", session(4, 48, 1000), R::Incompatible},
      {"a layout wider than the week",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.connections + 32 * 5 + 28, 41); },
       R::Incompatible},
      {"a layout of 101 rows",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.connections + 32 * 5 + 24, 101); },
       R::Incompatible},
      {"a layout cell placed past the week",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.layouts + 24 * 2 + 16, 80); }, R::Incompatible},
      {"a layout cell of a negative line",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.layouts + 24 * 3, -7); }, R::Incompatible},
      {"a free text of teacher 5000",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.freeTexts + 4, 5000); }, R::Incompatible},
      {"a group whose ID is past the table",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.groups + 524, 2000); }, R::Incompatible},
      {"a line of subject name 5000",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.lines + 520 + 104, 5000); }, R::Incompatible},
      {"a teachers' subject of teacher -5",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.teacherSubjects + 204 + 36, -5); },
       R::Incompatible},
      {"a department line of subject 4000",
       [](std::string& f, const Sections& s) { Poke<int32_t>(f, s.departmentLines + 48, 4000); },
       R::Incompatible},
  };

  sample::Build();
  const std::string good = EncodeDataSet(Model());
  ASSERT_EQ(LoadDataSet(good), DataSetReadResult::Loaded);
  const Sections sections = SectionsOf(good);
  // Set before the loop so that each refused read can be checked for leaving the editor's current
  // session and free text untouched.
  EditedSession = 3;
  CurrentFreeText = 1;
  const Snapshot before(Model());
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    // Each case damages a fresh copy of the good file, so no damage carries over to the next case.
    std::string file = good;
    bad.damage(file, sections);
    EXPECT_EQ(LoadDataSet(file), bad.expected);
    // The full comparison, occupancy included, shows that a refused file changes nothing of the
    // open model.
    ExpectSameModel(before, Snapshot(Model()));
    EXPECT_EQ(EditedSession, 3);
    EXPECT_EQ(CurrentFreeText, 1);
  }
  // The good file itself still loads after all that.
  EXPECT_EQ(LoadDataSet(good), DataSetReadResult::Loaded);
}

TEST_F(DataSetFileTest, TheTagIsTheCurrentOneAndItsVersionIsComparedWithoutRegardToCase) {
  sample::Build();
  std::string file = EncodeDataSet(Model());
  EXPECT_EQ(file.substr(0, 14), "ROZEDU-VQ.00D ");
  std::string lower = file;
  // Only the 13 tag characters are lowered; the header numbers after them stay as written.
  for (std::size_t i = 0; i < 13; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
  ASSERT_EQ(LoadDataSet(lower), DataSetReadResult::Loaded);
  EXPECT_EQ(DataFileVersion(), 'Q');
  // The tag is kept as it was read, except its version letter, which comes back upper case.
  EXPECT_EQ(std::string(DataFileTag.data()), "rozedu-vQ.00d");
  // Whatever the tag read, the writer writes the current one.
  EXPECT_EQ(EncodeDataSet(Model()).substr(0, 13), "ROZEDU-VQ.00D");
}

TEST_F(DataSetFileTest, AThousandGroupsFitAndTheReadTakesExactlyThoseAnnounced) {
  TimetableModel& m = Model();
  // GroupCapacity groups, 1000, the most a file may announce; the read must neither refuse them
  // nor take more.
  for (int i = 0; i < GroupCapacity; ++i) AddEntity(EntityTable::Groups, "G" + std::to_string(i));
  const std::string file = EncodeDataSet(m);
  ASSERT_EQ(LoadDataSet(file), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().GroupCount, 1000);
  EXPECT_EQ(std::string(FieldText(Model().Groups[999].ABREV)), "G999");
}

TEST_F(DataSetFileTest, TheWriterNarrowsEachLayoutToItsUsedColumnsAndLeavesTheModelsLayoutsAlone) {
  sample::Build();
  TimetableModel& m = Model();
  // A connection whose counts announce a layout it does not have is stored
  // without one.
  m.Connections[9].Rows = 3;
  m.Connections[9].Columns = 40;
  m.Connections[10].Rows = 3;  // one count only: no layout either
  m.Connections[11].Columns = 40;
  const std::string file = EncodeDataSet(m);
  const Sections s = SectionsOf(file);
  // Each connection record is 32 bytes; offset 24 holds the row value and 28 the column value.
  const auto record = [&](int n, int offset) { return Peek<int32_t>(file, s.connections + 32 * n + offset); };
  // Stored values are one less than the counts: rows 2 and columns 6 mean 3 rows of 7 cells, and 1
  // and 1 mean 2 rows of 2.
  EXPECT_EQ(record(5, 24), 2);  // rows
  EXPECT_EQ(record(5, 28), 6);  // used up to column 5
  EXPECT_EQ(record(7, 24), 1);
  EXPECT_EQ(record(7, 28), 1);  // no used cell
  for (int n : {9, 10, 11}) {
    EXPECT_EQ(record(n, 24), 0) << n;
    EXPECT_EQ(record(n, 28), 0) << n;
  }
  // Connection 5: 3 rows of 7 cells; connection 7: 2 rows of 2 cells.
  EXPECT_EQ(s.dataComment - s.layouts, std::size_t(24 * (3 * 7 + 2 * 2)));
  // Cells are 24 bytes each, row by row: row 1 starts after row 0's 7 cells, so column 5 is cell
  // 12.
  EXPECT_EQ(Peek<int32_t>(file, s.layouts + 24 * (7 + 5)), 2);  // row 1, column 5: line 2
  // Narrowing happens in the file only; the model's connection keeps its 40 columns and connection
  // 9 its 3 rows.
  EXPECT_EQ(m.Connections[5].Columns, 40);
  EXPECT_EQ(m.Connections[9].Rows, 3);

  ASSERT_EQ(LoadDataSet(file), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().Connections[5].Columns, 40);
  EXPECT_EQ(sample::LayoutCell(5, 1, 5).Line, 2);
  // After the read, the layout is widened back to 40 columns, and cells past the stored width hold
  // NoEntry.
  EXPECT_EQ(sample::LayoutCell(5, 1, 6).Line, NoEntry);
  EXPECT_TRUE(Model().ConnectionLists[9].LayoutCells.empty());
}

TEST_F(DataSetFileTest, TheWriterPacksTheFreeTextsAndKeepsOnlyTheStoredSessionFlags) {
  sample::Build();
  TimetableModel& m = Model();
  m.FreeTexts[2] = m.FreeTexts[1];
  m.FreeTexts[1].Cell = FreeCell;
  // Slot 1 is freed and its text moved to slot 2, with a count that matches nothing, to show the
  // writer repacks.
  m.FreeTextCount = 99;
  m.Sessions[4].SessionFlags = 7;
  const std::string file = EncodeDataSet(m);
  // The writer corrects the model itself, so the count becomes 2 after packing and the flags
  // become 3.
  EXPECT_EQ(m.FreeTextCount, 2);
  EXPECT_EQ(m.Sessions[4].SessionFlags, 3);
  const Sections s = SectionsOf(file);
  // The session flags byte sits at offset 56 of each 100-byte session record.
  EXPECT_EQ(Peek<uint8_t>(file, s.sessions + 100 * 4 + 56), 3);

  ASSERT_EQ(LoadDataSet(file), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().FreeTexts[1].Cell, 40);
  EXPECT_EQ(Model().FreeTexts[2].Cell, FreeCell);
}

TEST_F(DataSetFileTest, AnEmptySolutionIsOneEmptySessionAndNoneIsNoSessionAtAll) {
  sample::Build();
  TimetableModel& m = Model();
  // Clearing the solution with argument 1 still leaves one empty session, which takes one 100-byte
  // record.
  m.ClearSolution(1);
  std::string file = EncodeDataSet(m);
  EXPECT_EQ(SectionsOf(file).solutionComment - SectionsOf(file).sessions, 100u);

  file = WithHeaderNumber(file, 9, "-1");
  // While the model still has its one session, s.dataComment + 1200 is where that record starts,
  // so these 100 bytes are the session.
  file.erase(SectionsOf(file).dataComment + 1200, 100);
  // Set after the cut so the model matches the file; the re-encode below must reproduce the file
  // with no session at all.
  m.LastSessionIndex = -1;
  ASSERT_EQ(LoadDataSet(file), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().LastSessionIndex, -1);
  EXPECT_EQ(EncodeDataSet(Model()), file);
}

TEST_F(DataSetFileTest, TheReadCleansTheGridsNormalisesTheLinesAndSetsTheFlagsTheDataNeed) {
  sample::Build();
  TimetableModel& m = Model();
  // All five flags are cleared so that only what the data shows can turn them back on.
  m.Parameters.UseAlternativeRooms = m.Parameters.UseUndeterminedRoom = m.Parameters.UsePreferenceMacros = 0;
  m.Parameters.UseUndeterminedTeacher = m.Parameters.UseFlexibleConnections = 0;
  m.Groups[0].CUAD[7] = '5';
  m.Groups[0].CUAD[8] = 0;
  m.Groups[0].CUAD[79] = 'Q';
  // Cell 80 is the first past a week of 5 days of 16 cells, so the cleaning stops before it.
  m.Groups[0].CUAD[80] = 'Q';  // past the week: not looked at
  m.Rooms[1].CUAD[7] = '5';
  m.Rooms[1].CUAD[8] = '#';
  m.Teachers[2].CUAD[0] = 'z';
  SetField(m.Teachers[1].DEPART, "   ");
  // Line 3 loses its subject; line 1 gets a second room; line 0 names a
  // room that does not exist; line 2 a "*" teacher.
  m.SubjectLines[3].ASIG[0] = 0;
  SetField(m.SubjectLines[1].AULA[2], "GYM");
  SetField(m.SubjectLines[0].AULA[0], "B9");
  m.SubjectLines[2].TeacherIndex = ToBeChosen;
  m.SubjectLines[2].NCONFLEX = NoEntry;
  // A teachers'-subject row in a slot that is not its own, and one beyond.
  m.TeacherSubjects[1].ID = 12;
  m.TeacherSubjects[7] = m.TeacherSubjects[0];
  m.TeacherSubjects[7].ID = 7;
  m.TeacherSubjectCount = 8;
  m.DepartmentLines[1] = m.DepartmentLines[0];
  m.DepartmentLines[1].ID = 1;
  m.DepartmentLines[1].DEPART[0] = 0;
  m.DepartmentLineCount = 2;

  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  const GeneralParameters& p = Model().Parameters;
  // Group cells '5', 0 and 'Q' all become '.', room cells keep '5' but lose '#', and the teacher's
  // 'z' stays: each table admits its own codes.
  EXPECT_EQ(m.Groups[0].CUAD[7], '.');
  EXPECT_EQ(m.Groups[0].CUAD[8], '.');
  EXPECT_EQ(m.Groups[0].CUAD[79], '.');
  EXPECT_EQ(m.Groups[0].CUAD[80], 'Q');
  EXPECT_EQ(m.Groups[0].CUAD[10], 'x');
  EXPECT_EQ(m.Rooms[1].CUAD[7], '5');
  EXPECT_EQ(m.Rooms[1].CUAD[8], '.');
  EXPECT_EQ(m.Teachers[2].CUAD[0], 'z');
  // A department of blanks becomes "-", while a real one is kept as written.
  EXPECT_EQ(std::string(FieldText(m.Teachers[1].DEPART)), "-");
  EXPECT_EQ(std::string(FieldText(m.Teachers[0].DEPART)), "MATES");

  const SubjectLineRecord& emptied = m.SubjectLines[3];
  EXPECT_EQ(emptied.ID, NoEntry);
  EXPECT_EQ(emptied.GroupIndex, NoEntry);
  EXPECT_EQ(emptied.NCON, NoEntry);
  EXPECT_EQ(emptied.RoomIndex, NoEntry);
  // Every cell of a free line is free, as in a fresh model.
  EXPECT_EQ(emptied.CUAD[0], '.');
  // The read derives a room index from each line's room names: a second room gives ToBeChosen, and
  // a name that matches no room gives NoEntry.
  EXPECT_EQ(m.SubjectLines[1].RoomIndex, ToBeChosen);
  EXPECT_EQ(m.SubjectLines[0].RoomIndex, NoEntry);
  EXPECT_EQ(m.SubjectLines[2].RoomIndex, ToBeChosen);
  // Alternative rooms, undetermined room, undetermined teacher and preference macros come back on
  // from the data; flexible connections stay off.
  EXPECT_EQ(p.UseAlternativeRooms, 1);
  EXPECT_EQ(p.UseUndeterminedRoom, 1);
  EXPECT_EQ(p.UseUndeterminedTeacher, 1);
  EXPECT_EQ(p.UsePreferenceMacros, 1);
  EXPECT_EQ(p.UseFlexibleConnections, 0);
  EXPECT_EQ(p.HalfHourMode, 0);

  // A teachers'-subject row whose ID is not its slot is emptied; a row whose ID matches its slot
  // is kept, so the count stays 8.
  EXPECT_EQ(m.TeacherSubjects[1].ID, NoEntry);
  EXPECT_EQ(m.TeacherSubjects[1].TeacherIndexes[0], NoEntry);
  EXPECT_EQ(m.TeacherSubjects[7].ID, 7);
  EXPECT_EQ(m.TeacherSubjectCount, 8);
  EXPECT_EQ(m.DepartmentLines[1].ID, NoEntry);
  // The department line with an empty department is cleared, and the count drops to the one line
  // left.
  EXPECT_EQ(m.DepartmentLineCount, 1);
}

TEST_F(DataSetFileTest, AHalfHourInTheDataOrInASessionTurnsTheHalfHourModeOn) {
  const std::vector<std::function<void(TimetableModel&)>> halves = {
      [](TimetableModel& m) { SetField(m.SubjectLines[0].NHORAS, "1\xBD"); },
      [](TimetableModel& m) { m.Sessions[4].Length = 1; },
  };
  for (const auto& half : halves) {
    // Running SetUp again starts each case from a fresh model, so the first case's half hour
    // cannot turn the mode on for the second.
    ModelFixture::SetUp();
    sample::Build();
    half(Model());
    ASSERT_EQ(LoadDataSet(EncodeDataSet(Model())), DataSetReadResult::Loaded);
    EXPECT_EQ(Model().Parameters.HalfHourMode, 1);
  }
}

TEST_F(DataSetFileTest, APlacementOutsideTheWeekIsDroppedAndOneRunningIntoTheNextDayIsCut) {
  sample::Build();
  TimetableModel& m = Model();
  m.Sessions[4].PlacedCell = 80;  // 5 days of 16 cells: cell 80 is past Friday
  m.Sessions[3].PlacedCell = 15;  // the last cell of Monday, two cells long
  m.Sessions[3].Room = 1;
  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  // A placement past the week is dropped, and no teacher cell keeps session 4.
  EXPECT_EQ(m.Sessions[4].PlacedCell, NotPlaced);
  EXPECT_EQ(std::count(m.TeacherOccupancy.begin(), m.TeacherOccupancy.end(), 4), 0);
  EXPECT_EQ(m.Sessions[3].PlacedCell, 15);
  // A two-cell session at Monday's last cell keeps its placement but occupies only cell 15,
  // leaving Tuesday's first cell free.
  EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 1)[15], 3);
  EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 1)[16], FreeCell);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[16], FreeCell);
}

TEST_F(DataSetFileTest, ASessionThatFindsNoFreeRoomLayerLosesItsPlacementWithItsRing) {
  sample::Build();
  TimetableModel& m = Model();
  // A1 admits one session on Monday's first hours: LEN (session 2) meets the
  // MAT block there; EF's ring (sessions 3 and a second unit) comes after it.
  std::memset(m.Rooms[0].CUAD, '1', 16);
  const int ef = m.LastSessionIndex + 1;
  sample::AddSession(2, 10).Room = 0;
  sample::AddSession(2, 2).Room = 0;
  sample::AddSession(2, 12).Room = 0;
  // The three added sessions are linked into one ring, so losing any one placement unplaces all
  // three.
  sample::LinkRing(ef, ef + 2);
  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  EXPECT_EQ(m.Sessions[2].PlacedCell, NotPlaced);
  // A session that loses its placement also has its flags cleared.
  EXPECT_EQ(m.Sessions[2].SessionFlags, 0);
  for (int i = ef; i <= ef + 2; ++i) EXPECT_EQ(m.Sessions[i].PlacedCell, NotPlaced) << i;
  EXPECT_EQ(std::count(m.RoomOccupancy.begin(), m.RoomOccupancy.end(), ef), 0);
  EXPECT_EQ(std::count(m.GroupOccupancy.begin(), m.GroupOccupancy.end(), ef), 0);
  // The sessions that still fit keep their cells: session 0 stays in room A1 at cell 2.
  EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 0)[2], 0);
  EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 1)[2], FreeCell);
  EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 0)[31], 4);
  // The read's corrections do not mark the data set as modified.
  EXPECT_FALSE(m.DataModified);
}

TEST_F(DataSetFileTest, APlacedStarTeacherSessionIsCountedForItsTeacher) {
  sample::Build();
  TimetableModel& m = Model();
  SubjectLineRecord& line = m.SubjectLines[0];
  SetField(line.PROF, "*");
  line.TeacherIndex = ToBeChosen;
  SetField(m.TeacherSubjects[0].CURSO, "1");
  for (int i = 0; i < 2; ++i) {
    m.Sessions[i].Teacher = ToBeChosen;
    m.Sessions[i].ChosenTeacher = 1;
  }
  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  // The read links each session to its teachers'-subject row 0.
  EXPECT_EQ(m.Sessions[0].TeacherSubject, 0);
  EXPECT_EQ(m.Sessions[1].TeacherSubject, 0);
  EXPECT_EQ(m.TeacherSubjects[0].ChoiceCounters[0], 0) << "LUIS is not the row's first teacher";
  // The chosen teacher's occupancy, not the line's, holds session 1.
  EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 1)[4], 1);
  EXPECT_EQ(m.Parameters.UseUndeterminedTeacher, 1);

  // With teacher 1 added as the row's second teacher, counter 1 is rebuilt from the placements;
  // the invented 5 in counter 2 is thrown away.
  m.TeacherSubjects[0].TeacherIndexes[1] = 1;
  m.TeacherSubjects[0].ChoiceCounters[2] = 5;  // a count no placement gives
  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  // Two placed sessions of one line with the same teacher count once.
  EXPECT_EQ(m.TeacherSubjects[0].ChoiceCounters[1], 1) << "once per line and teacher";
  EXPECT_EQ(m.TeacherSubjects[0].ChoiceCounters[2], 0);
  // Saved and read again, the count stays what the timetable gives.
  ASSERT_EQ(LoadDataSet(EncodeDataSet(m)), DataSetReadResult::Loaded);
  EXPECT_EQ(m.TeacherSubjects[0].ChoiceCounters[1], 1);
}

TEST_F(DataSetFileTest, AFileThatEndsWhereTheNotesBeginHasNoNotes) {
  sample::Build();
  std::string file = EncodeDataSet(Model());
  // A file cut exactly where the notes begin loads with every note 0, while a cut inside the notes
  // is refused in the damaged-file cases.
  file.resize(SectionsOf(file).notes);
  ASSERT_EQ(LoadDataSet(file), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().GetEntityNote(EntityTable::Groups, 0), 0);
  EXPECT_EQ(Model().FreeTexts[1].Cell, 40);
}

TEST_F(DataSetFileTest, TheFileFunctionsReplaceFilesWholeAndReportWhatWentWrong) {
  TempFolder folder;
  sample::Build();
  TimetableModel& m = Model();
  m.DataModified = true;
  const std::string path = folder.File("centro.DAT");
  // 1 means written and 0 means refused; the file functions leave the modified flag to their
  // caller.
  ASSERT_EQ(WriteDataSetFile(path), 1);
  EXPECT_TRUE(m.DataModified) << "the caller decides about the flags";
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(ui_.BusyDepth(), 0);
  // The status line shows the working text during the write and is cleared afterwards, with the
  // busy depth back at 0.
  EXPECT_EQ(ui_.StatusTexts().front().rfind(" - Trabajando . . .: ", 0), 0u);
  EXPECT_EQ(ui_.StatusTexts().back(), "");
  const std::string written = folder.Read("centro.DAT");
  EXPECT_EQ(written, EncodeDataSet(m));

  ASSERT_EQ(ReadDataSetFile(path), 1);
  EXPECT_EQ(EncodeDataSet(Model()), written);

  // A read-only file and a folder that does not exist are not written; the
  // old file stays whole.
  ::chmod(path.c_str(), 0444);
  // This change must not reach the disk and must outlive the refused reads below, so that the
  // final check shows the open data set untouched.
  Model().GroupCount = 1;
  EXPECT_EQ(WriteDataSetFile(path), 0);
  EXPECT_EQ(folder.Read("centro.DAT"), written);
  EXPECT_EQ(WriteDataSetFile(folder.File("missing/centro.DAT")), 0);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[0].text, "Imposible guardar archivo. (" + path + ")\nno tiene permiso para usar el archivo");
  EXPECT_EQ(ui_.Messages()[1].text,
            "Imposible guardar archivo. (" + folder.File("missing/centro.DAT") + ")\nel archivo o la carpeta no existe");
  EXPECT_EQ(ui_.Messages()[0].title, AttentionTitle);
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
  EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::Ok);

  // Each refusal of the reader has its message.
  ui_.Clear();
  EXPECT_EQ(ReadDataSetFile(folder.File("none.DAT")), 0);
  EXPECT_EQ(ReadDataSetFile(folder.Write("bad.DAT", "ZIZUZE-RU.00D 5 6")), 0);
  // Header number 7 set to 10001 subject lines gives the too-large message instead of the
  // incompatible one.
  EXPECT_EQ(ReadDataSetFile(folder.Write("big.DAT", WithHeaderNumber(written, 7, "10001"))), 0);
  EXPECT_EQ(ReadDataSetFile(folder.Path()), 0) << "a folder chosen as the file";
  ASSERT_EQ(ui_.Messages().size(), 4u);
  EXPECT_EQ(ui_.Messages()[0].text, "Imposible abrir archivo. (" + folder.File("none.DAT") + ")");
  EXPECT_EQ(ui_.Messages()[1].text, "Archivo incompatible.");
  EXPECT_EQ(ui_.Messages()[2].text, "Este archivo no cabe en la memoria.");
  EXPECT_EQ(ui_.Messages()[3].text, "Imposible abrir archivo. (" + folder.Path() + ")");
  EXPECT_EQ(Model().GroupCount, 1) << "the open data set stays";
}

// A file that may not be written over says the true reason: a read-only
// disk is not a refused permission.
TEST_F(DataSetFileTest, AFileThatMayNotBeWrittenOverSaysWhy) {
  TempFolder folder;
  sample::Build();
  const std::string path = folder.File("centro.DAT");
  ASSERT_EQ(WriteDataSetFile(path), 1);
  const std::string written = folder.Read("centro.DAT");
  for (const auto& [error, reason] : {std::pair{EROFS, "el disco es de solo lectura"},
                                      std::pair{EACCES, "no tiene permiso para usar el archivo"}}) {
    ui_.Clear();
    // The fault hook returns the error at the writability check only, so each errno's own reason
    // text must reach the message.
    platform::ScopedFileFaults faults([error = error](platform::FileStep step, std::size_t&) {
      return step == platform::FileStep::CheckWritable ? error : 0;
    });
    Model().GroupCount = 1;
    EXPECT_EQ(WriteDataSetFile(path), 0) << reason;
    EXPECT_EQ(folder.Read("centro.DAT"), written);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text, "Imposible guardar archivo. (" + path + ")\n" + reason);
  }
}

// A data set that another program is writing in place, for longer than the
// reader waits, is not read, and the message says why: the file itself is
// sound.
TEST_F(DataSetFileTest, ADataSetBeingSavedByAnotherProgramSaysSo) {
  TempFolder folder;
  sample::Build();
  const std::string path = folder.File("centro.DAT");
  ASSERT_EQ(WriteDataSetFile(path), 1);
  // The lock a save in place holds on its file, held here by another open
  // file of it.
  const int saving = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(saving, 0);
  // A zeroed lock with l_start and l_len 0 covers the whole file; as an open file description
  // lock, it blocks the reader even within one process.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(saving, F_OFD_SETLK, &lock), 0);
  ui_.Clear();
  EXPECT_EQ(ReadDataSetFile(path), 0);
  ::close(saving);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Imposible abrir archivo. (" + path +
                                        ")\notro programa lo est\xE1 guardando en este momento; int\xE9ntelo de "
                                        "nuevo en unos segundos");
  // Once the lock is released, the same file reads normally.
  EXPECT_EQ(ReadDataSetFile(path), 1);
}

TEST_F(DataSetFileTest, AStagedDataSetLeavesTheOpenOneAloneUntilItIsPutInPlace) {
  sample::Build();
  const std::string file = EncodeDataSet(Model());
  const Snapshot sample(Model());
  ResetCurrentModel();
  Model().GroupCount = 0;
  // The tag is zeroed and EditedSession set so that the open snapshot differs from the staged file
  // in every checked respect.
  DataFileTag.fill(0);
  EditedSession = 7;
  const Snapshot open(Model());

  StagedDataSet staged;
  // Staging decodes into the staged object only; the model and EditedSession must stay exactly as
  // they were.
  ASSERT_EQ(StageDataSet(file, {}, staged), DataSetReadResult::Loaded);
  ExpectSameModel(open, Snapshot(Model()));
  EXPECT_EQ(EditedSession, 7);

  // Committing installs the staged data set, marks it loaded and resets EditedSession to -1.
  CommitDataSet(staged);
  ExpectSameModel(sample, Snapshot(Model()), false);
  EXPECT_EQ(EditedSession, -1);
  EXPECT_TRUE(Model().DataLoaded);
}

}  // namespace
