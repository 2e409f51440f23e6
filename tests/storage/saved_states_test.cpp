// Which files beside a data set are its saved states, the number the next
// one takes, and deleting them: listing, numbering and deleting agree, and
// the notes file and files that only look like states are never touched.
#include "storage/saved_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// A folder with the data set ESCUELA.DAT and the given files beside it.
class SavedStatesTest : public ::testing::Test {
 protected:
  // Each extra file is written with its own name as content, and the data set last; the returned
  // path of ESCUELA.DAT is what every function under test takes.
  std::string DataSet(const std::vector<std::string>& files) {
    for (const std::string& name : files) folder_.Write(name, name);
    return folder_.Write("ESCUELA.DAT", "data");
  }
  // Only bare file names are kept, in a set, so a comparison after deleting does not depend on the
  // order the folder lists them in.
  std::set<std::string> FilesLeft() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempFolder folder_;
};

// Names are upper case, padded to two digits below 10: StateNames(1, 3) gives ESCUELA.K01,
// ESCUELA.K02 and ESCUELA.K03.
std::vector<std::string> StateNames(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back("ESCUELA.K" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  return names;
}

// A result of 0 means the extension names no state. ".K5" gives 5, but ".K00" is below the range,
// ".K123" has three digits and ".K1a" has a letter, so each gives 0; the K may be either case.
TEST(SavedStateNumber, OnlyOneOrTwoDigitsFrom1To99) {
  const std::vector<std::pair<std::string, int>> cases = {
      {".K01", 1}, {".k07", 7}, {".K5", 5}, {".K99", 99}, {".K00", 0}, {".K123", 0},
      {".KOM", 0}, {".K", 0},   {".K1a", 0}, {".DAT", 0}, {"", 0},      {".R01", 0},
  };
  for (const auto& [extension, number] : cases) EXPECT_EQ(SavedStateNumber(extension), number) << extension;
}

TEST_F(SavedStatesTest, TheNextStateTakesTheLowestFreeNumber) {
  struct Case {
    std::vector<std::string> files;
    int next;
  };
  // With all 99 numbers taken there is no free one, and the expected result is 0.
  std::vector<std::string> all = StateNames(1, 99);
  const std::vector<Case> cases = {
      {{}, 1},
      {{"ESCUELA.K01", "ESCUELA.K02", "ESCUELA.K04"}, 3},
      // Any case of the name; ".K5" is state 5.
      {{"escuela.k01", "Escuela.K02", "ESCUELA.K03", "ESCUELA.K04", "ESCUELA.K5"}, 6},
      // Neither the notes, nor numbers out of range, nor another data set's states.
      {{"ESCUELA.KOM", "ESCUELA.K00", "ESCUELA.K123", "OTRA.K01", "ESCUELA.R01", "ESCUELA2.K01"}, 1},
      {all, 0},
  };
  // Each case gets a fresh folder so the fixture's files and earlier cases cannot leak in; the
  // trace names the first file so a failing case can be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.empty() ? "none" : c.files.front());
    TempFolder fresh;
    for (const std::string& name : c.files) fresh.Write(name, "");
    const std::string data = fresh.Write("ESCUELA.DAT", "");
    EXPECT_EQ(NextSavedStateNumber(data), c.next);
  }
}

// By number, whatever order the folder lists them in.
TEST_F(SavedStatesTest, ListsEachStateWithItsNumberPathAndFileTime) {
  const std::string data = DataSet({"ESCUELA.K12", "escuela.k03", "ESCUELA.K5", "ESCUELA.KOM", "ESCUELA.K123",
                                    "ESCUELA.K02", "ESCUELA.K01", "ESCUELA.K04"});
  // The optional is empty only when the folder cannot be read, which is kept apart from a folder
  // holding no states.
  const std::optional<std::vector<SavedState>> states = ListSavedStates(data);
  ASSERT_TRUE(states);
  std::vector<std::pair<int, std::string>> found;
  for (const SavedState& state : *states) {
    found.emplace_back(state.Number, std::filesystem::path(state.Path).filename().string());
    EXPECT_GT(state.ModifiedTime, 0);
    // A line is the two-digit number, three spaces, then the file time as a date and a time
    // separated by two spaces.
    EXPECT_TRUE(std::regex_match(SavedStateLine(state),
                                 std::regex(R"(\d\d   \d{4}-\d\d-\d\d  \d\d:\d\d:\d\d)")))
        << SavedStateLine(state);
  }
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "ESCUELA.K01"}, {2, "ESCUELA.K02"}, {3, "escuela.k03"}, {4, "ESCUELA.K04"}, {5, "ESCUELA.K5"},
      {12, "ESCUELA.K12"}};
  EXPECT_EQ(found, expected);
  // A state built by hand, with an empty path and time 0, still formats, and number 5 is padded to
  // "05".
  EXPECT_EQ(SavedStateLine({5, "", 0}).substr(0, 5), "05   ");
}

TEST_F(SavedStatesTest, AFolderThatCannotBeListedHasNoStates) {
  // The parent folder does not exist, so the folder cannot be listed.
  const std::string data = folder_.File("missing/ESCUELA.DAT");
  EXPECT_FALSE(ListSavedStates(data));
  EXPECT_FALSE(NextSavedStateNumber(data));
  EXPECT_EQ(DeleteSavedStates(data, -1), 0);
}

TEST_F(SavedStatesTest, DeletingAllKeepsTheNotesAndWhatIsNoState) {
  std::vector<std::string> files = StateNames(1, 40);
  for (const char* other : {"ESCUELA.KOM", "ESCUELA.K123", "ESCUELA.K00", "OTRA.K01", "ESCUELA.CFG"}) {
    files.push_back(other);
  }
  const std::string data = DataSet(files);
  // -1 asks for every state, and the count returned is the number of files removed.
  EXPECT_EQ(DeleteSavedStates(data, -1), 40);
  EXPECT_EQ(FilesLeft(), (std::set<std::string>{"ESCUELA.DAT", "ESCUELA.KOM", "ESCUELA.K123", "ESCUELA.K00",
                                                "OTRA.K01", "ESCUELA.CFG"}));
}

TEST_F(SavedStatesTest, DeletingOneTakesOnlyThatNumber) {
  const std::string data = DataSet({"ESCUELA.K01", "ESCUELA.K02", "ESCUELA.KOM"});
  EXPECT_EQ(DeleteSavedStates(data, 2), 1);
  // 0 and 100 lie outside 1 to 99, so no file matches and nothing is removed.
  EXPECT_EQ(DeleteSavedStates(data, 0), 0);
  EXPECT_EQ(DeleteSavedStates(data, 100), 0);
  EXPECT_EQ(FilesLeft(), (std::set<std::string>{"ESCUELA.DAT", "ESCUELA.K01", "ESCUELA.KOM"}));
}

TEST_F(SavedStatesTest, TheStatePathKeepsTheDataSetsFolderAndName) {
  const std::string data = DataSet({"escuela.k07"});
  // An existing state keeps the case its name has on disk, while a number with no file gets the
  // upper-case data set name and a two-digit extension.
  EXPECT_EQ(SavedStatePath(data, 7), folder_.File("escuela.k07"));
  EXPECT_EQ(SavedStatePath(data, 8), folder_.File("ESCUELA.K08"));
}

}  // namespace
