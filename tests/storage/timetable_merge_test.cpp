// The merge of two timetables into one data set.
#include "storage/timetable_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bench/synthetic_school.h"
#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/connection_layout.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/search/generation_run.h"
#include "engine/search/run_state.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "storage/old_data_set_files.h"
#include "storage/sample_data_set.h"
#include "support/data_set_bytes.h"
#include "support/model_fixture.h"
#include "support/ring_shapes.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"

namespace {

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A small timetable: entities and subject names by abbreviation, lines
// with their placed sessions (rings of one, an hour each), free texts.
struct School {
  int hours = 6;
  std::vector<const char*> groups, teachers, rooms, subjects;
  struct Line {
    int subject, group, teacher, room;
    int16_t ncon;
    std::vector<int> cells;
  };
  std::vector<Line> lines;
  // An availability code: table, entity, cell, code.
  struct Code {
    EntityTable table;
    int entity, cell;
    char code;
  };
  std::vector<Code> codes;
  const char* teacherPreference = "";  // of the last teacher
  std::string comment;
  struct Text {
    int cell, teacher;
    const char* line;
  };
  std::vector<Text> texts;
  // A teachers'-subject row: subject and teachers.
  struct Row {
    int subject;
    std::vector<int> teachers;
  };
  std::vector<Row> rows;
};

// The school as a data-set file.
std::string FileOf(const School& school) {
  ResetCurrentModel();
  TimetableModel& m = Model();
  m.Parameters.HoursPerDay = school.hours;
  m.Parameters.Cuts[0] = 3;
  m.UpdateDayBands();
  for (const char* g : school.groups) sample::AddEntityRecord(EntityTable::Groups, g);
  for (const char* t : school.teachers) sample::AddEntityRecord(EntityTable::Teachers, t);
  for (const char* r : school.rooms) sample::AddEntityRecord(EntityTable::Rooms, r);
  for (const char* s : school.subjects) AddSubjectName(s);
  for (const School::Code& c : school.codes) m.Table(c.table)[c.entity].CUAD[c.cell] = c.code;
  if (!school.teachers.empty()) SetField(m.Teachers[m.TeacherCount - 1].PREF, school.teacherPreference);
  m.LastSessionIndex = -1;
  for (const School::Line& l : school.lines) {
    const int index = static_cast<int>(&l - school.lines.data());
    sample::AddLineRecord(school.subjects[l.subject], l.subject, l.group, l.teacher, l.room).NCON = l.ncon;
    for (int cell : l.cells) sample::AddSession(index, cell).Connection = l.ncon;
  }
  SetField(*reinterpret_cast<char(*)[1200]>(m.DataComment.data()), school.comment);
  for (const School::Row& r : school.rows) {
    TeacherSubjectRecord& row = m.TeacherSubjects[m.TeacherSubjectCount];
    row.ID = m.TeacherSubjectCount++;
    row.SubjectNameIndex = r.subject;
    SetField(row.ASIG, school.subjects[r.subject]);
    for (std::size_t k = 0; k < r.teachers.size(); ++k) {
      row.TeacherIndexes[k] = r.teachers[k];
      SetField(row.PR[k], school.teachers[r.teachers[k]]);
      row.NGR[k] = 1;
    }
  }
  for (const School::Text& t : school.texts) {
    FreeTextRecord& text = m.FreeTexts[m.FreeTextCount++];
    text = FreeTextRecord{};
    text.Cell = static_cast<int16_t>(t.cell);
    text.TeacherId = t.teacher;
    text.GroupId = text.RoomId = NoEntry;
    SetField(text.TextLines[0], t.line);
  }
  return EncodeDataSet(m);
}

// Timetable 1: group 1A, teachers ANA and LUIS, room A1; MAT and LEN in
// connection 5; a teachers'-subject row of MAT with ANA. Timetable 2: group
// 2A, teachers ANA (the same) and EVA, room B1; MAT in connection 5, FIS in
// connection 1, and LEN 1A LUIS A1 as timetable 1 has it; rows of MAT with
// EVA and ANA and of FIS with EVA.
School First() {
  School s;
  s.groups = {"1A"};
  s.teachers = {"ANA", "LUIS"};
  s.rooms = {"A1"};
  s.subjects = {"MAT", "LEN"};
  s.lines = {{0, 0, 0, 0, 5, {0, 12}}, {1, 0, 1, 0, 5, {2}}};
  s.codes = {{EntityTable::Teachers, 0, 4, 'x'}};
  s.comment = "Uno";
  s.texts = {{8, 1, "Guardia"}};
  s.rows = {{0, {0}}};
  return s;
}

School Second() {
  School s;
  s.groups = {"2A", "1A"};
  s.teachers = {"ANA", "LUIS", "EVA"};
  s.rooms = {"B1", "A1"};
  s.subjects = {"FIS", "MAT", "LEN"};
  s.lines = {{1, 0, 0, 0, 5, {0}}, {0, 0, 2, 0, 1, {14}}, {2, 1, 1, 1, NoEntry, {4}}};
  s.codes = {{EntityTable::Groups, 0, 2, 'x'}, {EntityTable::Teachers, 0, 6, 'z'}};
  s.teacherPreference = "Ax02T@@@@B2@";
  s.comment = "Dos";
  s.texts = {{4, 2, "Recreo"}, {10, 0, "Patio"}};
  s.rows = {{1, {2, 0}}, {0, {2}}};
  return s;
}

class TimetableMergeTest : public ScriptedModelFixture {
 protected:
  TempFolder folder_;
};

TEST_F(TimetableMergeTest, TheCombinedDayRunsFromTheEarliestStartToTheLatestEnd) {
  struct Case {
    int start1, hours1, start2, hours2, first, last;
  };
  for (const Case& c : {Case{1, 6, 7, 6, 1, 12}, Case{1, 6, 15, 8, 1, 22}, Case{3, 6, 1, 4, 1, 8},
                        Case{1, 6, 1, 6, 1, 6}, Case{0, 6, 2, 5, 2, 6}, Case{0, 6, -3, 5, 0, 0}}) {
    const MergeDay day = CombineMergeDay(c.start1, c.hours1, c.start2, c.hours2);
    EXPECT_EQ(day.First, c.first) << c.start1 << " " << c.start2;
    EXPECT_EQ(day.Last, c.last) << c.start1 << " " << c.start2;
  }
}

TEST_F(TimetableMergeTest, TwoTimetablesOfSixHoursBecomeOneOfTwelve) {
  const std::string one = folder_.Write("uno.dat", FileOf(First()));
  const std::string two = folder_.Write("dos.dat", FileOf(Second()));
  int hours = 0;
  ASSERT_EQ(ProbeTimetableFile(two, hours), 1);
  EXPECT_EQ(hours, 6);

  MergeOutcome outcome;
  ASSERT_EQ(MergeTimetableFiles({one, two}, {1, 7}, &outcome), 1);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(outcome.HoursPerDay, 12);
  EXPECT_EQ(outcome.RingsLeftUnplaced, 0);
  const TimetableModel& m = Model();
  EXPECT_EQ(std::string(DataFileTag.data()), CurrentDataFileTag);
  EXPECT_TRUE(m.DataLoaded && m.SolutionPresent && m.DataModified && m.KeysPending);
  EXPECT_EQ(m.Parameters.HoursPerDay, 12);
  EXPECT_EQ(std::vector<int32_t>(m.Parameters.Cuts, m.Parameters.Cuts + 3), (std::vector<int32_t>{3, 9, 0}));

  // One record per abbreviation, the first timetable's first.
  const auto abbrevs = [&](EntityTable table) {
    std::vector<std::string> out;
    for (int i = 0; i < Model().Count(table); ++i) out.push_back(Text(m.Table(table)[i].ABREV));
    return out;
  };
  EXPECT_EQ(abbrevs(EntityTable::Groups), (std::vector<std::string>{"1A", "2A"}));
  EXPECT_EQ(abbrevs(EntityTable::Teachers), (std::vector<std::string>{"ANA", "LUIS", "EVA"}));
  EXPECT_EQ(abbrevs(EntityTable::Rooms), (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(m.SubjectNameCount, 3);
  EXPECT_EQ(Text(m.SubjectNames[2].ABREV), "FIS");
  EXPECT_EQ(m.Teachers[2].ID, 2);

  // The lines: timetable 2's connection 5 takes 2, the lowest number
  // neither uses; its own 1 stays; LEN 1A LUIS A1 is a line of each.
  ASSERT_EQ(m.SubjectLineCount, 5);
  const auto line = [&](int i) {
    const SubjectLineRecord& l = m.SubjectLines[i];
    return std::vector<int32_t>{l.ID, l.SubjectNameIndex, l.GroupIndex, l.TeacherIndex, l.RoomIndex, l.NCON};
  };
  EXPECT_EQ(line(0), (std::vector<int32_t>{0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(line(2), (std::vector<int32_t>{2, 0, 1, 0, 1, 2}));
  EXPECT_EQ(line(3), (std::vector<int32_t>{3, 2, 1, 2, 1, 1}));
  EXPECT_EQ(line(4), (std::vector<int32_t>{4, 1, 0, 1, 0, NoEntry}));

  // The sessions of timetable 2 follow, moved by six hours, on the merged
  // records.
  ASSERT_EQ(m.LastSessionIndex, 5);
  const SessionRecord& mat2 = m.Sessions[3];
  EXPECT_EQ((std::vector<int32_t>{mat2.Line, mat2.SubjectName, mat2.Group, mat2.Teacher, mat2.Room, mat2.PlacedCell,
                                  mat2.Connection, mat2.NextInRing}),
            (std::vector<int32_t>{2, 0, 1, 0, 1, 12, 2, 3}));
  EXPECT_EQ(m.Sessions[4].PlacedCell, 1 * 24 + 2 + 12);
  EXPECT_EQ(m.Sessions[4].Connection, 1);
  EXPECT_EQ(m.Sessions[1].PlacedCell, 24);
  TimetableModel& grids = Model();
  EXPECT_EQ(grids.Occupancy(EntityTable::Teachers, 0)[0], 0);
  EXPECT_EQ(grids.Occupancy(EntityTable::Teachers, 0)[12], 3) << "ANA teaches both timetables";
  EXPECT_EQ(grids.Occupancy(EntityTable::Groups, 1)[39], 4);
  EXPECT_EQ(grids.Occupancy(EntityTable::Rooms, 0)[16], 5);

  // Grids and preferences move with the hours; ANA keeps her own codes in
  // timetable 1's hours and takes timetable 2's in the others.
  EXPECT_EQ(m.Groups[1].CUAD[12 + 2], 'x');
  EXPECT_EQ(m.Groups[1].CUAD[2], '.');
  EXPECT_EQ(m.Teachers[0].CUAD[4], 'x');
  EXPECT_EQ(m.Teachers[0].CUAD[12 + 6], 'z');
  EXPECT_EQ(m.Teachers[0].CUAD[6], '.');
  EXPECT_EQ(Text(m.Teachers[2].PREF), "Ax<>T@@@@B2@") << "the range moves, alternation and bands do not";

  // One row of MAT gives every teacher of both; FIS has its own.
  ASSERT_EQ(m.TeacherSubjectCount, 2);
  EXPECT_EQ(Text(m.TeacherSubjects[0].PR[1]), "EVA");
  EXPECT_EQ(std::vector<int32_t>(m.TeacherSubjects[0].TeacherIndexes, m.TeacherSubjects[0].TeacherIndexes + 3),
            (std::vector<int32_t>{0, 2, NoEntry}));
  EXPECT_EQ(m.TeacherSubjects[1].SubjectNameIndex, 2);
  EXPECT_EQ(m.TeacherSubjects[1].ID, 1);

  // Comments joined, free texts moved onto the merged records.
  EXPECT_EQ(std::string(m.DataComment.data()), "UnoDos");
  ASSERT_EQ(m.FreeTextCount, 3);
  EXPECT_EQ(m.FreeTexts[1].Cell, 16);
  EXPECT_EQ(m.FreeTexts[1].TeacherId, 2);
  EXPECT_EQ(m.FreeTexts[2].Cell, 22);
  EXPECT_EQ(m.FreeTexts[2].TeacherId, 0);

  // What a reader checks, the merged data set passes.
  const std::string saved = EncodeDataSet(Model());
  ASSERT_EQ(LoadDataSet(saved), DataSetReadResult::Loaded);
  EXPECT_TRUE(EncodeDataSet(Model()) == saved);
}

TEST_F(TimetableMergeTest, WhereTheHoursOverlapALineOfBothIsOneLine) {
  // Lines of no connection, each building two sessions of an hour.
  School first = First();
  School second = Second();
  for (School* school : {&first, &second}) {
    for (School::Line& line : school->lines) line.ncon = NoEntry;
  }
  const std::string one = folder_.Write("uno.dat", FileOf(first));
  const std::string two = folder_.Write("dos.dat", FileOf(second));
  const auto sessionsOf = [](int line) {
    std::multiset<int32_t> cells;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      if (Model().Sessions[i].Line == line) cells.insert(Model().Sessions[i].PlacedCell);
    }
    return cells;
  };
  MergeOutcome outcome;
  // Timetable 2 from hour 3: it shares hours 3 to 6 with timetable 1.
  ASSERT_EQ(MergeTimetableFiles({one, two}, {1, 3}, &outcome), 1);
  const TimetableModel& m = Model();
  EXPECT_EQ(m.Parameters.HoursPerDay, 8);
  ASSERT_EQ(m.SubjectLineCount, 4) << "LEN 1A LUIS A1 once";
  // The line of both keeps the two sessions it builds, with the places of
  // timetable 1's LEN and of timetable 2's, moved by two hours.
  EXPECT_EQ(sessionsOf(1), (std::multiset<int32_t>{2, 8}));
  // MAT 2A ANA moves to hour 3, which ANA (timetable 1's record) has
  // prohibited: it is left unplaced, and counted; FIS 2A EVA moves by two
  // hours, on a day of sixteen cells now.
  EXPECT_EQ(sessionsOf(2), (std::multiset<int32_t>{NotPlaced, NotPlaced}));
  EXPECT_EQ(sessionsOf(3), (std::multiset<int32_t>{NotPlaced, 16 + 2 + 4}));
  EXPECT_EQ(sessionsOf(0), (std::multiset<int32_t>{0, 16}));
  EXPECT_EQ(outcome.RingsLeftUnplaced, 1);
  EXPECT_EQ(outcome.SessionsLeftUnplaced, 1);

  // Both start at hour 1: MAT 1A ANA and MAT 2A ANA clash at cell 0;
  // timetable 1 keeps its place, timetable 2's ring is left unplaced.
  ASSERT_EQ(MergeTimetableFiles({one, two}, {1, 1}, &outcome), 1);
  EXPECT_EQ(outcome.RingsLeftUnplaced, 1);
  EXPECT_EQ(outcome.SessionsLeftUnplaced, 1);
  EXPECT_EQ(sessionsOf(0), (std::multiset<int32_t>{0, 12}));
  EXPECT_EQ(sessionsOf(2), (std::multiset<int32_t>{NotPlaced, NotPlaced}));
  EXPECT_EQ(sessionsOf(1), (std::multiset<int32_t>{2, 4}));
}

TEST_F(TimetableMergeTest, HoursPastTheTwentiethAreLost) {
  School second = Second();
  second.hours = 8;
  second.lines[0].cells = {12};  // hour 6 of 8
  second.lines[1].cells = {2};
  second.texts = {{14, 2, "Tarde"}};
  second.codes = {{EntityTable::Groups, 0, 12, 'x'}, {EntityTable::Groups, 0, 4, 'z'}};
  const std::string one = folder_.Write("uno.dat", FileOf(First()));
  const std::string two = folder_.Write("dos.dat", FileOf(second));
  MergeOutcome outcome;
  ASSERT_EQ(MergeTimetableFiles({one, two}, {1, 15}, &outcome), 1);
  const TimetableModel& m = Model();
  EXPECT_EQ(m.Parameters.HoursPerDay, 20);
  EXPECT_EQ(m.Sessions[3].PlacedCell, NotPlaced) << "hour 21";
  EXPECT_EQ(m.Sessions[4].PlacedCell, 28 + 2);
  EXPECT_EQ(outcome.RingsLeftUnplaced, 1);
  EXPECT_EQ(m.FreeTexts[1].Cell, FreeCell);
  EXPECT_EQ(m.Groups[1].CUAD[28 + 4], 'z');
  EXPECT_EQ(std::string(m.Groups[1].CUAD, GridCells).find('x'), std::string::npos) << "hour 21 is dropped";
}

TEST_F(TimetableMergeTest, OlderLayoutsAreConvertedAndOlderVersionsRefused) {
  const std::string q = folder_.Write("q.dat", FileOf(First()));
  const std::string m = folder_.Write("m.dat", old_files::OldFile('M'));
  const std::string l = folder_.Write("l.dat", old_files::OldFile('L'));
  ASSERT_EQ(MergeTimetableFiles({m, q}, {1, 7}), 1);
  EXPECT_EQ(Text(Model().Groups[0].ABREV), "1A");
  EXPECT_EQ(Model().Sessions[0].PlacedCell, 2);
  EXPECT_EQ(Model().Connections[4].Rows, 1) << "the layout of version M's connection 4";
  const std::string saved = EncodeDataSet(Model());
  ASSERT_EQ(LoadDataSet(saved), DataSetReadResult::Loaded);
  EXPECT_TRUE(EncodeDataSet(Model()) == saved);

  int hours = 0;
  EXPECT_EQ(ProbeTimetableFile(l, hours), 1) << "offered from version I";
  EXPECT_EQ(hours, 6);
  ui_.Clear();
  EXPECT_EQ(ProbeTimetableFile(folder_.Write("h.dat", old_files::OldFile('H')), hours), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Archivo incompatible."});
}

TEST_F(TimetableMergeTest, ARefusedMergeLeavesTheOpenDataSetAsItWas) {
  sample::Build();
  ASSERT_EQ(LoadDataSet(EncodeDataSet(Model())), DataSetReadResult::Loaded);
  EditedSession = 3;
  CurrentFreeText = 1;
  const std::string before = DataSetBytes();
  const std::string beforeFile = EncodeDataSet(Model());

  School empty = First();
  empty.lines[0].cells.clear();
  empty.lines[1].cells.clear();
  School manyGroups = First();
  School moreGroups = Second();
  for (int g = 0; g < 600; ++g) manyGroups.groups.push_back("G");
  for (int g = 0; g < 400; ++g) moreGroups.groups.push_back("H");
  School manySessions = First();
  manySessions.lines[0].cells.assign(12000, NotPlaced);
  School moreSessions = Second();
  moreSessions.lines[1].cells.assign(8000, NotPlaced);

  const std::string one = folder_.Write("uno.dat", FileOf(First()));
  const std::string two = folder_.Write("dos.dat", FileOf(Second()));
  const std::string none = folder_.Write("vacio.dat", FileOf(empty));
  const std::string groups1 = folder_.Write("g1.dat", FileOf(manyGroups));
  const std::string groups2 = folder_.Write("g2.dat", FileOf(moreGroups));
  const std::string sessions1 = folder_.Write("s1.dat", FileOf(manySessions));
  const std::string sessions2 = folder_.Write("s2.dat", FileOf(moreSessions));
  std::string damaged = FileOf(Second());
  damaged.resize(damaged.size() / 2);
  const std::string broken = folder_.Write("roto.dat", damaged);
  const std::string older = folder_.Write("l.dat", old_files::OldFile('L'));
  // The open data set is the sample again.
  ASSERT_EQ(LoadDataSet(beforeFile), DataSetReadResult::Loaded);
  EditedSession = 3;
  CurrentFreeText = 1;

  const std::string cannotOpen = "Imposible abrir archivo. (" + folder_.File("nada.dat") + ")";
  const std::string incompatible = "Archivo incompatible.";
  const std::string tooLarge = "Este archivo no cabe en la memoria.";
  struct Bad {
    const char* what;
    std::string first, second, message;
    std::array<int, 2> starts{1, 7};
  };
  for (const Bad& bad : {Bad{"a file that is not there", one, folder_.File("nada.dat"), cannotOpen},
                         Bad{"a first timetable without a session", none, two, incompatible},
                         Bad{"a version below M", older, two, incompatible},
                         Bad{"a damaged file", one, broken, incompatible},
                         Bad{"1001 groups", groups1, groups2, tooLarge},
                         Bad{"20001 sessions", sessions1, sessions2, tooLarge}}) {
    SCOPED_TRACE(bad.what);
    ui_.Clear();
    EXPECT_EQ(MergeTimetableFiles({bad.first, bad.second}, bad.starts), 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{bad.message});
    EXPECT_TRUE(DataSetBytes() == before);
    EXPECT_TRUE(EncodeDataSet(Model()) == beforeFile);
    EXPECT_EQ(EditedSession, 3);
    EXPECT_EQ(CurrentFreeText, 1);
    EXPECT_EQ(DataFileVersion(), 'Q');
  }
  // The same timetable without sessions is welcome as the second one.
  ui_.Clear();
  EXPECT_EQ(MergeTimetableFiles({one, none}, {1, 7}), 1);
  EXPECT_TRUE(ui_.Messages().empty());
}

// Generation runs on the run fixture's fresh state, with a headless host.
class GeneratedMergeTest : public PreparedRunFixture {
 protected:
  void SetUp() override {
    PreparedRunFixture::SetUp();
    host_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetRunHost(&host_);
  }

  TempFolder folder_;
  HeadlessRunHost host_;
};

TEST_F(GeneratedMergeTest, TwoGeneratedTimetablesKeepEveryPlacement) {
  std::vector<std::string> files;
  int placed = 0;
  for (uint64_t seed : {5u, 9u}) {
    SyntheticSchoolSpec spec = *SyntheticPreset("small");
    spec.Seed = seed;
    ResetCurrentModel();
    ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
    DataFileVersion() = 'Q';
    InjectRandomSeed(seed);
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      placed += IsRealSession(Model().Sessions[i]) && Model().Sessions[i].PlacedCell >= 0 ? 1 : 0;
    }
    files.push_back(folder_.Write("school" + std::to_string(seed) + ".dat", EncodeDataSet(Model())));
  }
  ui_.Clear();

  MergeOutcome outcome;
  ASSERT_EQ(MergeTimetableFiles({files[0], files[1]}, {1, 7}, &outcome), 1);
  EXPECT_EQ(outcome.HoursPerDay, 12);
  EXPECT_EQ(outcome.RingsLeftUnplaced, 0);
  int merged = 0;
  for (int i = 0; i <= Model().LastSessionIndex; ++i) {
    merged += IsRealSession(Model().Sessions[i]) && Model().Sessions[i].PlacedCell >= 0 ? 1 : 0;
  }
  EXPECT_EQ(merged, placed);
  EXPECT_GT(placed, 250) << "six groups of 25 hours in each timetable";
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
}

// A merged session is placed only where it stands whole within its day and
// on cells its group, teacher, room and line allow; any other is left
// unplaced with its ring, and counted. A school of 4 hours followed at hour
// 14 by one of 8 runs past hour 20; a school merged with itself at hours 1
// and 7 shares hours 7 and 8, so that each line of the second is the
// first's, whose sessions alone stay.
TEST_F(GeneratedMergeTest, MergedSessionsStandWholeWithinTheirDayAndWhereTheyMay) {
  const auto generated = [&](const std::string& name, const std::function<void()>& load) {
    ResetCurrentModel();
    load();
    DataFileVersion() = 'Q';
    InjectRandomSeed(7);
    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    return folder_.Write(name, EncodeDataSet(Model()));
  };
  const std::string small = generated("small.dat", [] {
    SyntheticSchoolSpec spec = *SyntheticPreset("small");
    spec.HoursPerDay = 4;
    spec.HoursPerGroup = 18;
    spec.Seed = 3;
    ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  });
  const std::string primaria = generated("primaria.dat", [] {
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT"), 1);
  });
  struct Case {
    std::string first, second;
    std::array<int, 2> starts;
    int hours;
    bool folded;  // the lines of timetable 2 are timetable 1's
  } cases[] = {{small, primaria, {1, 14}, 20, false}, {primaria, primaria, {1, 7}, 14, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "starts " << c.starts[0] << ", " << c.starts[1]);
    MergeOutcome outcome;
    ASSERT_EQ(MergeTimetableFiles({c.first, c.second}, c.starts, &outcome), 1);
    EXPECT_EQ(outcome.HoursPerDay, c.hours);
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
    // Every ring placed in its own timetable and not in the merged one is
    // counted once: left unplaced, or gone with its line into timetable 1's.
    std::set<int> unplaced;
    int placed = 0;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      const SessionRecord& s = Model().Sessions[i];
      if (!IsRealSession(s)) continue;
      if (s.PlacedCell >= 0) ++placed;
      else unplaced.insert(FindRingHead(i));
    }
    EXPECT_GT(outcome.RingsLeftUnplaced, 0);
    if (!c.folded) {
      EXPECT_LE(outcome.RingsLeftUnplaced, int(unplaced.size()));
    }
    EXPECT_GT(placed, 250);
  }
}

// A real school generated twice, with seeds 1 and 2, and merged where the
// start hours overlap, and primaria merged with itself: the merged data set,
// saved and read again, holds the session table its lines build, and the
// outcome counts the sessions it left without a place.
TEST_F(GeneratedMergeTest, AnOverlappingMergeHoldsTheSessionsItsLinesBuild) {
  const auto generated = [&](const std::string& school, uint64_t seed) {
    ResetCurrentModel();
    EXPECT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school), 1);
    DataFileVersion() = 'Q';
    InjectRandomSeed(seed);
    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    return folder_.Write(school + std::to_string(seed), EncodeDataSet(Model()));
  };
  const std::string one = generated("small-school.DAT", 1);
  const std::string two = generated("small-school.DAT", 2);
  const std::string primaria = generated("primaria.DAT", 7);
  struct Case {
    std::string first, second;
    std::array<int, 2> starts;
  } cases[] = {{one, two, {1, 1}},
               {one, two, {1, 3}},
               {one, two, {5, 1}},
               {primaria, primaria, {1, 7}},
               {primaria, primaria, {1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " at " << c.starts[0] << ", " << c.starts[1]);
    ui_.Clear();
    MergeOutcome outcome;
    ASSERT_EQ(MergeTimetableFiles({c.first, c.second}, c.starts, &outcome), 1);
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
    EXPECT_EQ(outcome.UnplacedSessions, check.Sessions - check.PlacedSessions);
    ASSERT_EQ(LoadDataSet(EncodeDataSet(Model())), DataSetReadResult::Loaded);
    const auto saved = RingShapes();
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    const auto built = RingShapes();
    std::vector<std::vector<std::array<int32_t, 9>>> differ;
    std::set_symmetric_difference(saved.begin(), saved.end(), built.begin(), built.end(), std::back_inserter(differ));
    EXPECT_EQ(differ.size(), 0u) << "of " << saved.size() << " rings saved and " << built.size() << " built";
  }
}

}  // namespace
