// Finding and replacing a text in one field: what matches, what a value
// becomes, and the walk over a table's rows.
#include "shell/rules/find_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

TEST(FindReplace, MatchesAndReplacementsFollowTheBoxes) {
  const SearchOptions anyCase{};
  const SearchOptions exactCase{.IgnoreCase = false};
  const SearchOptions whole{.WholeValue = true};
  struct Case {
    const char* value;
    const char* search;
    SearchOptions options;
    bool matches;
    const char* replaced;  // by "Fis": whole values only
  } cases[] = {
      // Matemáticas, Windows-1252.
      {"Matem\xE1ticas", "Mat", anyCase, true, "Matem\xE1ticas"},
      {"Matem\xE1ticas", "mat", anyCase, true, "Matem\xE1ticas"},
      {"Matem\xE1ticas", "mat", exactCase, false, "Matem\xE1ticas"},
      {"MATEM\xC1TICAS", "\xE1tica", anyCase, true, "MATEM\xC1TICAS"},
      {"MATEM\xC1TICAS", "matem\xE1ticas", anyCase, true, "Fis"},
      {"MATEM\xC1TICAS", "matem\xE1ticas", exactCase, false, "MATEM\xC1TICAS"},
      // Only the whole value, with "Palabra completa".
      {"Matem\xE1ticas", "Mat", whole, false, "Matem\xE1ticas"},
      {"MAT", "mat", whole, true, "Fis"},
      // A room that only begins with the room searched is another room.
      {"B305A", "b305", anyCase, true, "B305A"},
      {"B305", "b305", anyCase, true, "Fis"},
      {"MAT-MAT", "mat", anyCase, true, "MAT-MAT"},
      // Nothing is no search, but an empty value is a whole empty value.
      {"MAT", "", anyCase, false, "MAT"},
      {"", "", whole, true, "Fis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " / " + c.search);
    EXPECT_EQ(MatchValue(c.value, c.search, c.options), c.matches);
    EXPECT_EQ(ReplaceMatch(c.value, c.search, "Fis", c.options), c.replaced);
  }
}

class FindNextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateWorkTable(*FindWorkTable("Asig"), folder_.Path());
    lines_.SetTableName(WorkTablePath(*FindWorkTable("Asig"), folder_.Path()));
    lines_.SetIndexName("N");
    lines_.Open();
    int n = 0;
    for (const char* subject : {"MAT", "LEN", "mat", "FIS", "MATES"}) {
      lines_.Append();
      lines_.SetNumber("N", ++n);
      lines_.SetText("ASIG", subject);
      lines_.Post();
    }
    lines_.First();
  }

  // N of the rows the walk stops on, from row `from` onwards, until it
  // reports the end (then "end" and N of the row it stands on).
  std::vector<std::string> Walk(int from, const char* search, const SearchOptions& options) {
    EXPECT_TRUE(lines_.FindKey(from));
    std::vector<std::string> stops;
    while (FindNext(lines_, "ASIG", search, options)) stops.push_back(lines_.GetText("N"));
    stops.push_back("end " + lines_.GetText("N"));
    return stops;
  }

  TempFolder folder_;
  dbase::Table lines_{"TablaAsig"};
};

TEST_F(FindNextTest, TheWalkNeverTestsTheRowItStartsOnAndEndsAtTheLastRow) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Walk(1, "mat", {}), (V{"3", "5", "end 5"}));
  EXPECT_EQ(Walk(1, "mat", {.IgnoreCase = false}), (V{"3", "end 5"}));
  EXPECT_EQ(Walk(1, "MAT", {.WholeValue = true}), (V{"3", "end 5"}));
  // From the last row the end comes at once; backwards the first row is
  // the end.
  EXPECT_EQ(Walk(5, "mat", {}), (V{"end 5"}));
  EXPECT_EQ(Walk(5, "mat", {.Forwards = false}), (V{"3", "1", "end 1"}));

  // The rows after the current one, in the walk's order, whatever a
  // replacement then does to the order.
  ASSERT_TRUE(lines_.FindKey(1));
  std::vector<std::string> rows;
  for (const dbase::Table::Bookmark row : MatchingRows(lines_, "ASIG", "mat", {})) {
    rows.push_back(lines_.BookmarkData(row).Text("N"));
  }
  EXPECT_EQ(rows, (V{"3", "5"}));
}

TEST_F(FindNextTest, AnEditPendingIsPostedWhereItsListenersHearIt) {
  int posts = 0;
  lines_.AddListener([&](dbase::Table& table, const dbase::Notification& n) {
    if (n.change == dbase::Change::State && table.State() == dbase::TableState::Browse && table.LastPosted() != 0) {
      ++posts;
    }
  });
  ASSERT_TRUE(lines_.FindKey(1));
  lines_.Edit();
  lines_.SetText("ASIG", "QUI");
  EXPECT_TRUE(FindNext(lines_, "ASIG", "FIS", {}));
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(lines_.GetText("N"), "4");
}

}  // namespace
