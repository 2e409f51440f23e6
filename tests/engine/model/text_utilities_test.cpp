/*
 * Checks the engine's text and lookup helpers against tables of cases. The cases cover wildcard
 * matching, trimming and fixed-field copies, and reading hour counts and session lists in half
 * hours. They also cover stepping through combinations, the callback-driven Shell sort,
 * abbreviation look-ups in the model tables and the index that caches them, subject-line search,
 * the fixed-column session description, and the injectable random seed. The lookup tests fill the
 * ModelFixture's current model through a local AddEntity, so each starts from the fixture's empty
 * tables. The random test clears its injected seed before it ends.
 */
#include "engine/model/text_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "support/model_fixture.h"

// MatchWildcard returns 1 for a match and 0 otherwise. The cases pin three forms: with no star the
// comparison is exact, a trailing star makes a prefix test, and a leading star with no trailing
// one searches for the rest anywhere in the text.
TEST(TextUtilities, MatchWildcard) {
  struct Case {
    const char* pattern;
    const char* text;
    int ignoreCase;
    int expected;
  };
  const Case cases[] = {
      {"*", "", 0, 1},
      {"*", "ANY", 0, 1},
      {"", "", 0, 1},
      {"", "A", 0, 0},
      {"A*", "A", 0, 1},
      {"A*", "AB", 0, 1},
      {"A*", "BA", 0, 0},
      // A leading star: the rest anywhere in the text, its end included.
      {"*B", "AB", 0, 1},
      {"*B", "B", 0, 1},
      {"*B", "BA", 0, 1},
      {"*B", "A", 0, 0},
      {"*AB", "B", 0, 0},
      // A star in the middle is no wildcard.
      {"A*B", "A*B", 0, 1},
      {"A*B", "AXB", 0, 0},
      // Earlier stars of a "start*" pattern are compared literally.
      {"*A*", "*AB", 0, 1},
      {"*A*", "XAB", 0, 0},
      {"a*", "AB", 0, 0},
      {"a*", "AB", 1, 1},
      {"\xE1*", "\xC1rea", 1, 1},  // accented letters fold too
      {"MAT", "MAT", 0, 1},
      {"MAT", "MATE", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.text, c.ignoreCase), c.expected)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\" ignoreCase " << c.ignoreCase;
  }
  // Only the first 127 characters take part.
  const std::string longText = std::string(127, 'A') + "B";
  // The two texts differ only at the 128th character, C against B, and still match.
  EXPECT_EQ(MatchWildcard(std::string(127, 'A') + "C", longText, 0), 1);
}

TEST(TextUtilities, TrimAndCopy) {
  char text[] = "  dos  ";
  // TrimRight works in place; TrimLeft is then given the already right-trimmed text, so "dos"
  // shows both ends went.
  EXPECT_STREQ(TrimRight(text), "  dos");
  EXPECT_STREQ(TrimLeft(text), "dos");
  char blanks[] = "   ";
  EXPECT_STREQ(TrimLeft(blanks), "");

  char buffer[8];
  // Dots mark every byte, so the images below show exactly which bytes each call wrote.
  std::memset(buffer, '.', sizeof buffer);
  CopyTextAt(buffer, "abc", 2);
  EXPECT_EQ(std::string(buffer, 8), "..abc...");  // no terminator
  // Offset 6 in an 8-byte buffer leaves room for two of the four characters, so "wx" lands and
  // "yz" is dropped.
  CopyTextAt(buffer, "wxyz", 6);
  EXPECT_EQ(std::string(buffer, 8), "..abc.wx");  // nothing past the buffer
  // An offset at the end and one before the start write nothing, as the unchanged image below
  // shows.
  CopyTextAt(buffer, "q", 8);
  CopyTextAt(buffer, "q", -1);
  EXPECT_EQ(std::string(buffer, 8), "..abc.wx");

  char field[4];
  // At most one byte less than the field is kept, then a zero: "ABCDEF" in four bytes becomes
  // "ABC" and the terminator.
  SetField(field, "ABCDEF");
  EXPECT_EQ(std::string(field, 4), std::string("ABC\0", 4));
  EXPECT_EQ(FieldText(field), "ABC");
}

// HoursTextToHalfHours counts in half hours: the digits are whole hours, doubled, and a half sign
// right after them adds one, so "2" with it gives 5.
TEST(TextUtilities, HoursTextToHalfHours) {
  struct Case {
    const char* text;
    int expected;
  };
  // Blanks before and after the digits are skipped (" 3" and "3 " both give 6). A letter ends the
  // number ("2a" gives 4). A digit straight after the half sign drops the half ("2", sign, "3"
  // gives 4). "1234" expects 246, which is 123 doubled. Text without a leading digit gives 0.
  const Case cases[] = {
      {"2\xBD", 5}, {"\xBD", 1},  {"12", 24},    {" 3", 6},     {"2\xBD" "3", 4}, {"a", 0},
      {"", 0},      {"3 ", 6},    {"1234", 246}, {"  7", 14},   {"2a", 4},        {"\xBD\xBD", 0},
      // What follows the hours in a longer text ends them after the "½".
      {"1\xBD)", 3}, {"1\xBD,3", 3}, {"\xBD)", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(HoursTextToHalfHours(c.text), c.expected) << '"' << c.text << '"';
}

// SessionLengthAt reads entry n of a session list. A digit is one session, returned in half hours,
// with a following half sign folded into it. Any other character is an entry of its own and comes
// back as its character code.
TEST(TextUtilities, SessionLengthAt) {
  struct Case {
    const char* sessions;
    int n;
    int expected;
  };
  // In "21", sign, "3": entry 0 is 2 hours, so 4; entry 1 is one and a half hours, so 3; entry 2
  // is 6; entry 3 is past the end and gives 0. An empty list and a negative n give 0 too.
  const Case cases[] = {
      {"21\xBD" "3", 0, 4}, {"21\xBD" "3", 1, 3}, {"21\xBD" "3", 2, 6}, {"21\xBD" "3", 3, 0},
      {"(22).1", 0, '('},   {"(22).1", 2, 4},     {"(22).1", 3, ')'},   {"(22).1", 4, '.'},
      {"(22).1", 5, 2},     {"", 0, 0},           {"2", -1, 0},         {"9\xBD", 0, 19},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionLengthAt(c.sessions, c.n), c.expected) << '"' << c.sessions << "\" entry " << c.n;
  }
}

// AdvanceCombination steps the sorted positions to the next k-subset of 0..n-1 and returns a
// positive value while one exists. The lowest position that can rise without meeting the next one
// rises, and the positions below it restart at 0, 1 and so on. Counting the starting 0..k-1, each
// case visits all C(n,k) subsets, e.g. 6 for n 4 and k 2.
TEST(TextUtilities, AdvanceCombinationVisitsEverySubsetOnce) {
  struct Case {
    int n;
    int k;
    std::vector<std::string> visits;  // after each step
  };
  const Case cases[] = {
      {4, 3, {"013", "023", "123"}},
      {4, 2, {"02", "12", "03", "13", "23"}},
      {3, 1, {"1", "2"}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> positions(c.k);
    for (int i = 0; i < c.k; ++i) positions[i] = static_cast<uint8_t>(i);
    for (const std::string& expected : c.visits) {
      EXPECT_GT(AdvanceCombination(positions, c.n, c.k), 0);
      std::string got;
      for (uint8_t p : positions) got += static_cast<char>('0' + p);
      EXPECT_EQ(got, expected) << "n " << c.n << " k " << c.k;
    }
    // After the last subset the call returns zero or less.
    EXPECT_LE(AdvanceCombination(positions, c.n, c.k), 0) << "n " << c.n << " k " << c.k;
  }
}

TEST(TextUtilities, ShellSortKeepsTheOrderItsGapsGive) {
  // Keys with tags; equal keys are not kept in their first order, and the
  // order they end in is part of what callers see.
  std::string keys = "21211";
  std::string tags = "abcde";
  int compares = 0;
  // ShellSort touches the items only through the callbacks. compare(i, j) returns a negative, zero
  // or positive difference, and swap(i, j) exchanges two items. This way the caller moves parallel
  // data, here the tags, in step with the keys.
  ShellSort(
      5,
      [&](int i, int j) {
        ++compares;
        return keys[i] - keys[j];
      },
      [&](int i, int j) {
        std::swap(keys[i], keys[j]);
        std::swap(tags[i], tags[j]);
      });
  EXPECT_EQ(keys, "11122");
  // The three ones end in the order e, b, d, not the b, d, e they started in.
  EXPECT_EQ(tags, "ebdac");

  for (int n : {0, 1}) {
    bool called = false;
    // With fewer than two items neither callback runs.
    ShellSort(
        n, [&](int, int) { return called = true, 1; }, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
  }

  // A longer run ends sorted.
  std::vector<int> values = {9, 3, 7, 3, 0, 12, 5, 5, 1, 8, 2, 11, 4};
  ShellSort(
      static_cast<int>(values.size()), [&](int i, int j) { return values[i] - values[j]; },
      [&](int i, int j) { std::swap(values[i], values[j]); });
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

using LookupTest = ModelFixture;

namespace {

// Writes straight into the current model's table at the given index, with ID equal to the index,
// and raises the table's count to cover it. Records below the index are left untouched.
void AddEntity(EntityTable table, int index, const char* abbrev) {
  EntityRecord& entity = Model().Table(table)[index];
  entity.ID = index;
  SetField(entity.ABREV, abbrev);
  Model().Count(table) = std::max(Model().Count(table), index + 1);
}

}  // namespace

// FindEntityByAbbrev looks in one table for an exact abbreviation and skips the excluded index. It
// returns the first index found. It returns ToBeChosen for wildcard text and when only the
// excluded record matches, and NoEntry for empty or unknown text.
TEST_F(LookupTest, FindEntityByAbbrev) {
  AddEntity(EntityTable::Groups, 0, "1A");
  AddEntity(EntityTable::Groups, 1, "1B");
  AddEntity(EntityTable::Groups, 2, "2A");
  AddEntity(EntityTable::Groups, 3, "1B");
  AddEntity(EntityTable::Rooms, 0, "LAB");
  // Rooms 1 to 7 raise RoomCount to 8, above the four groups, so the check below can tell which
  // count bounds the group search.
  for (int i = 1; i < 8; ++i) AddEntity(EntityTable::Rooms, i, "R");

  struct Case {
    EntityTable table;
    const char* text;
    int excluded;
    int32_t expected;
  };
  const Case cases[] = {
      {EntityTable::Groups, "2A", -1, 2},
      {EntityTable::Groups, "1B", -1, 1},          // the first of two
      {EntityTable::Groups, "1B", 1, 3},           // the other one
      {EntityTable::Groups, "2A", 2, ToBeChosen},  // only the excluded one has it
      {EntityTable::Groups, "1*", -1, ToBeChosen},
      {EntityTable::Groups, "*", -1, ToBeChosen},
      {EntityTable::Groups, "", -1, NoEntry},
      {EntityTable::Groups, "3A", -1, NoEntry},
      {EntityTable::Groups, "LAB", -1, NoEntry},
      {EntityTable::Rooms, "LAB", -1, 0},
      {EntityTable::Teachers, "1A", -1, NoEntry},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindEntityByAbbrev(c.table, c.text, c.excluded), c.expected) << '"' << c.text << '"';
  }

  // The groups are searched up to the groups' count, wherever the shared
  // count reference was left pointing.
  Model().GroupCount = 2;
  LookupCountRef = &Model().RoomCount;
  // With GroupCount 2, "2A" at index 2 lies past the search, even though RoomCount 8 would have
  // reached it.
  EXPECT_EQ(FindEntityByAbbrev(EntityTable::Groups, "2A", -1), NoEntry);
  // With record 3 out of reach and record 1 excluded, the answer is the same as for an
  // excluded-only match.
  EXPECT_EQ(FindEntityByAbbrev(EntityTable::Groups, "1B", 1), ToBeChosen);  // not record 3
}

// The index built once for many look-ups answers exactly what the walks
// over the tables answer, first duplicates and wildcards included.
TEST_F(LookupTest, AbbrevIndexAnswersAsTheLookups) {
  TimetableModel& model = Model();
  // Group 4 has an empty abbreviation and group 5 a star in the middle, so the index must treat ""
  // and "A*B" as the table walk does.
  const char* groups[] = {"1A", "1B", "2A", "1B", "", "A*B", "3C"};
  for (int i = 0; i < 7; ++i) AddEntity(EntityTable::Groups, i, groups[i]);
  // The record keeps its place and its "3C", but its ID is NoEntry.
  model.Groups[6].ID = NoEntry;  // deleted where it stands
  model.GroupCount = 7;
  AddEntity(EntityTable::Rooms, 0, "LAB");
  for (int i = 0; i < 3; ++i) {
    model.SubjectNames[i].ID = i;
    SetField(model.SubjectNames[i].ABREV, i == 1 ? "LEN" : "MAT");
  }
  model.SubjectNameCount = 3;

  // Exact, duplicate, missing, empty and wildcard texts, plus abbreviations that exist only in the
  // rooms or subject names.
  const char* texts[] = {"1A", "1B", "2A", "3C", "4D", "", "1*", "*", "*B", "A*B", "A*", "Z*", "*Z", "LAB", "MAT", "LEN"};
  AbbrevIndex index(EntityTable::Groups);
  AbbrevIndex rooms(EntityTable::Rooms);
  AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
  for (int pass = 0; pass < 2; ++pass) {  // answers kept from the first pass stay right
    for (const char* text : texts) {
      // Each index is compared with a fresh walk of its own table.
      EXPECT_EQ(index.Find(text), FindEntityByAbbrev(EntityTable::Groups, text, -1)) << '"' << text << '"';
      EXPECT_EQ(rooms.Find(text), FindEntityByAbbrev(EntityTable::Rooms, text, -1)) << '"' << text << '"';
      EXPECT_EQ(subjects.Find(text), FindSubjectNameByAbbrev(text, -1)) << '"' << text << '"';
    }
  }
  EXPECT_EQ(index.Find("3C"), NoEntry);  // the deleted record's own ID
  EXPECT_EQ(index.Find("1*"), ToBeChosen);
  // "MAT" is held by subject names 0 and 2; the index gives the first.
  EXPECT_EQ(subjects.Find("MAT"), 0);
}

TEST_F(LookupTest, FindSubjectNamesAndLines) {
  TimetableModel& model = Model();
  for (int i = 0; i < 2; ++i) {
    model.SubjectNames[i].ID = i;
    SetField(model.SubjectNames[i].ABREV, i == 0 ? "MAT" : "LEN");
  }
  model.SubjectNameCount = 2;
  AddEntity(EntityTable::Groups, 0, "1A");
  AddEntity(EntityTable::Teachers, 0, "ANA");

  EXPECT_EQ(FindSubjectNameByAbbrev("LEN", -1), 1);
  EXPECT_EQ(FindSubjectNameByAbbrev("LEN", 1), NoEntry);
  EXPECT_EQ(FindSubjectNameByAbbrev("", -1), NoEntry);

  // Fills only the fields the search reads and raises SubjectLineCount to cover the index.
  const auto addLine = [&](int index, int32_t subject, int32_t group, int32_t teacher, int16_t connection) {
    SubjectLineRecord& line = model.SubjectLines[index];
    line.ID = index;
    line.SubjectNameIndex = subject;
    line.GroupIndex = group;
    line.TeacherIndex = teacher;
    line.NCON = connection;
    model.SubjectLineCount = std::max(model.SubjectLineCount, index + 1);
  };
  addLine(0, 0, 0, 0, NoEntry);
  addLine(1, 0, 0, 0, 7);
  addLine(2, 1, 0, ToBeChosen, NoEntry);
  addLine(3, 1, NoEntry, 0, NoEntry);

  struct Case {
    const char* subject;
    const char* group;
    const char* teacher;
    int16_t connection;
    int32_t expected;
  };
  const Case cases[] = {
      {"MAT", "1A", "ANA", 7, 1},             // the line of that connection first
      {"MAT", "1A", "ANA", NoEntry, 0},
      {"MAT", "1A", "ANA", 3, 0},             // else the first match
      {"LEN", "1A", "PEPE", NoEntry, 2},      // "*" takes any teacher
      {"LEN", "", "ANA", NoEntry, 3},         // no group matches only an empty text
      {"LEN", "1B", "ANA", NoEntry, NoEntry},
      {"FIS", "1A", "ANA", NoEntry, NoEntry},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSubjectLine(c.subject, c.group, c.teacher, c.connection), c.expected)
        << c.subject << '/' << c.group << '/' << c.teacher << '/' << c.connection;
  }
  EXPECT_EQ(FindSubjectLineByNames("MAT", "1A", "ANA"), 0);
  model.SubjectLineCount = 1;
  EXPECT_EQ(FindSubjectLineByNames("LEN", "1A", "X"), NoEntry);  // lines in use only
}

// DescribeSession lays fields at fixed columns: subject 0, group 11, teacher 22, room 33, hours
// 44, type 50, connection 53, 56 characters in all. It shows the group override over the group,
// and the chosen teacher when the teacher is ToBeChosen.
TEST_F(LookupTest, DescribeSessionInFixedColumns) {
  TimetableModel& model = Model();
  model.SubjectNames[4].ID = 4;
  SetField(model.SubjectNames[4].ABREV, "MATEMATICA");  // ten characters, the longest
  AddEntity(EntityTable::Groups, 1, "1A");
  AddEntity(EntityTable::Groups, 2, "1B");
  AddEntity(EntityTable::Teachers, 3, "ANA");
  AddEntity(EntityTable::Rooms, 5, "LAB");

  SessionRecord s = model.Sessions[0];  // as ClearSolution leaves it
  // The untouched record describes as empty text.
  EXPECT_EQ(DescribeSession(s), "");

  s.Line = 0;
  s.SubjectName = 4;
  s.Group = 1;
  s.GroupOverride = 2;
  s.Teacher = ToBeChosen;
  s.ChosenTeacher = 3;
  s.Room = 5;
  s.Length = 2;
  s.BlockCount = 2;
  s.BlockPosition = 0;
  s.Type = 'G';
  s.Connection = 12;
  s.FlexibleConnection = 345;
  //                         0         1         2         3         4         5
  //                         01234567890123456789012345678901234567890123456789012345
  const std::string want = "MATEMATICA 1B         ANA        LAB        2.0   G  345";
  EXPECT_EQ(DescribeSession(s), want);
  EXPECT_EQ(DescribeSession(s).size(), 56u);

  // A unit of one hour at a hour length: the rest of its block counts.
  s.Length = 2;
  s.BlockCount = 3;
  s.BlockPosition = 1;
  s.FlexibleConnection = NoEntry;
  s.Type = 0;
  s.Room = NoEntry;
  s.SubjectName = NoEntry;
  // With FlexibleConnection at NoEntry, the connection 12 fills the last column, left-aligned. A
  // Type of 0 and a room and subject of NoEntry leave their columns blank.
  EXPECT_EQ(DescribeSession(s), "           1B         ANA                   2.0      12 ");

  // Half-hour mode counts in half hours; a long unit counts itself.
  model.Parameters.HalfHourMode = 1;
  s.Length = 3;
  s.Connection = NoEntry;
  // Connection NoEntry blanks the last column as well.
  EXPECT_EQ(DescribeSession(s), "           1B         ANA                   3.0         ");
}

// Each SeedRandom call after InjectRandomSeed restarts the same sequence, so the two runs of 20
// draws must be equal and all within [0, 1000).
TEST(RandomSource, AnInjectedSeedRepeatsTheSequence) {
  InjectRandomSeed(1234);
  SeedRandom();
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomBelow(1000));
  SeedRandom();
  std::vector<int> second;
  for (int i = 0; i < 20; ++i) second.push_back(RandomBelow(1000));
  EXPECT_EQ(first, second);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
  }
  // A bound of 0 or of 1 gives 0.
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(1), 0);
  // Clears the injection so SeedRandom in later tests is no longer tied to 1234.
  InjectRandomSeed(std::nullopt);
}
