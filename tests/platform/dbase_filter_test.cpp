// Filters: the literal forms the program writes, the same conditions built
// from parameters, and the faults a filter text can have.
#include <gtest/gtest.h>

#include "platform/dbase_table.h"
#include "support/temp_folder.h"

using namespace dbase;

namespace {

// Each of the seven rows gets N equal to its place in the list below, so the expected lists in the
// tests name rows by N; the rows cover a blank teacher, a quote, asterisks, rooms in later AULA
// fields, a room with trailing blanks and blank numeric and logical fields.
class DbaseFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = folder_.File("asig.dbf");
    CreateTable(path, {FieldDef::SmallInt("N"), FieldDef::Text("PROF", 10), FieldDef::Text("AULA0", 10),
                       FieldDef::Text("AULA1", 10), FieldDef::Text("AULA2", 10), FieldDef::Text("AULA3", 10),
                       FieldDef::Text("AULA4", 10), FieldDef::SmallInt("AULAN"), FieldDef::Text("NIVCUR", 8),
                       FieldDef::Text("DENIVEL", 5), FieldDef::Text("DECURSO", 3), FieldDef::SmallInt("ACTIV"),
                       FieldDef::Logical("MARCA")});
    table_.SetTableName(path);
    table_.Open();
    // The rooms fill AULA0 onward in order, and only as many AULA fields as the list holds are
    // set, so row 2 has A12 in AULA1 and row 4 has it in AULA4.
    struct Row {
      const char* prof;
      std::vector<const char*> rooms;
      const char* aulan;
      const char* nivcur;
      const char* denivel;
      const char* decurso;
      const char* activ;
      const char* marca;
    };
    const std::vector<Row> rows = {
        {"JUAN", {"A12"}, "5", "", "", "", "0", "T"},                 // 1: one room
        {"*", {"", "A12"}, "29998", "", "", "", "", ""},              // 2: one room, in AULA1
        {"ANA", {"A12", "B3"}, "29998", "", "", "", "", ""},          // 3: several rooms
        {"O'NEIL", {"", "", "", "", "A12"}, "", "", "", "", "", ""},  // 4: one room, in AULA4
        {"juan", {"B3"}, "", "1ESO", "1", "ESO", "1", "F"},           // 5
        {"", {}, "", "1ESO", "1", "", "0", ""},                       // 6
        {"**", {"A12 "}, "", "2ESO", "2", "ESO", "1", ""},            // 7
    };
    // Starting at 0 and pre-incrementing numbers the rows 1 to 7, matching the comments on the
    // rows.
    int n = 0;
    for (const Row& row : rows) {
      table_.Append();
      table_.SetNumber("N", ++n);
      table_.SetText("PROF", row.prof);
      for (std::size_t i = 0; i < row.rooms.size(); ++i) table_.SetText("AULA" + std::to_string(i), row.rooms[i]);
      // Numeric and logical fields are written through their text forms; an empty text leaves them
      // blank, which is why AULAN='' later selects rows 4 to 7.
      table_.SetText("AULAN", row.aulan);
      table_.SetText("NIVCUR", row.nivcur);
      table_.SetText("DENIVEL", row.denivel);
      table_.SetText("DECURSO", row.decurso);
      table_.SetText("ACTIV", row.activ);
      table_.SetText("MARCA", row.marca);
      table_.Post();
    }
  }

  // The N of every row the filter lets through, in record order.
  std::vector<int> Rows() {
    std::vector<int> ns;
    for (int i = 0; i < table_.RowCount(); ++i) ns.push_back(static_cast<int>(table_.RowData(i).Integer("N")));
    return ns;
  }

  std::vector<int> RowsOf(std::string_view text) {
    // The text is set before filtering is switched on, and a faulty text may be refused by either
    // call, as the fault test below expects.
    table_.SetFilterText(text);
    table_.SetFiltered(true);
    return Rows();
  }

  std::vector<int> RowsOf(const Filter& filter) {
    // Same path as the text form, but the condition is built from values, so nothing is parsed or
    // quoted.
    table_.SetFilter(filter);
    table_.SetFiltered(true);
    return Rows();
  }

  // The room filter of the data window, five alternatives of five terms.
  static std::string RoomFilterText(const std::string& a) {
    // A row matches only when A12 is its single room: row 3 fails because AULA1 holds B3, while
    // row 7's "A12 " matches because trailing blanks do not count, giving rows 1, 2, 4 and 7.
    return "((AULA0='" + a + "') AND (AULA1='')  AND (AULA2='') AND (AULA3='')  AND (AULA4='')) OR " +
           "((AULA0='') AND (AULA1='" + a + "')  AND (AULA2='') AND (AULA3='')  AND (AULA4='')) OR " +
           "((AULA0='') AND (AULA1='')  AND (AULA2='" + a + "') AND (AULA3='')  AND (AULA4='')) OR " +
           "((AULA0='') AND (AULA1='')  AND (AULA2='') AND (AULA3='" + a + "')  AND (AULA4='')) OR " +
           "((AULA0='') AND (AULA1='')  AND (AULA2='') AND (AULA3='')  AND (AULA4='" + a + "'))";
  }

  TempFolder folder_;
  Table table_;
};

}  // namespace

// Each case sets a new filter text on the same table, so any state left by the previous filter
// would show up as a wrong row list.
TEST_F(DbaseFilter, LiteralFormsSelectTheirRows) {
  const struct {
    std::string filter;
    std::vector<int> rows;
  } cases[] = {
      {"PROF='JUAN'", {1}},
      {"prof = 'juan'", {5}},  // names and keywords ignore case; values do not
      {"PROF='*'", {2}},       // no wildcard
      {"PROF=''", {6}},
      {"AULA0='####'", {}},
      {"AULAN='29998'", {2, 3}},  // a numeric field, a quoted number
      {"AULAN=''", {4, 5, 6, 7}},
      {"ACTIV='1'", {5, 7}},
      {"ACTIV=1", {5, 7}},
      {"MARCA='T'", {1}},
      {"MARCA<>'T'", {2, 3, 4, 5, 6, 7}},
      {"NIVCUR = '1ESO'", {5, 6}},
      {"AULA0='A12'", {1, 3, 7}},  // trailing blanks do not count
      {RoomFilterText("A12"), {1, 2, 4, 7}},
      {"DENIVEL='1' AND (DECURSO='' OR DECURSO='ESO')", {5, 6}},
      {"DENIVEL='2' AND DECURSO='ESO'", {7}},
      {"((PROF='JUAN') OR ((PROF='ANA') AND ((AULA1='B3'))))", {1, 3}},
      {"PROF<>'JUAN' and ACTIV='1' or PROF='O''NEIL'", {4, 5, 7}},  // AND binds tighter
      {"", {1, 2, 3, 4, 5, 6, 7}},
  };
  // The filter text is streamed after a failed check so the report names the case.
  for (const auto& c : cases) EXPECT_EQ(RowsOf(c.filter), c.rows) << c.filter;

  // With filtering off, the view returns to all seven rows even though the last filter text is
  // still set.
  table_.SetFiltered(false);
  EXPECT_EQ(table_.RowCount(), 7);
}

// The same conditions as the literal forms, built from Filter values; the results must match the
// text forms row for row.
TEST_F(DbaseFilter, ParametersNeedNoQuoting) {
  const auto roomFilter = [](const std::string& a) {
    Filter result;
    for (int i = 0; i < 5; ++i) {
      Filter alternative;
      // A default Filter counts as true, so starting with it and joining by && leaves just the
      // five equalities.
      for (int j = 0; j < 5; ++j) alternative = alternative && Filter::Equal("AULA" + std::to_string(j), i == j ? a : "");
      // The first alternative is taken as it is because a default Filter joined by || would let
      // every row through, as the last check shows.
      result = i == 0 ? alternative : result || alternative;
    }
    return result;
  };
  // Both sides go through the same fixture table, so the text form and the built form must both
  // give rows 1, 2, 4 and 7.
  EXPECT_EQ(RowsOf(roomFilter("A12")), RowsOf(RoomFilterText("A12")));
  // The quote in O'NEIL is passed as it is, where the text form must double it as O''NEIL.
  EXPECT_EQ(RowsOf(Filter::Equal("PROF", "O'NEIL")), std::vector<int>{4});
  // An integer value compared with the numeric field AULAN selects the same rows 2 and 3 as the
  // quoted '29998'.
  EXPECT_EQ(RowsOf(Filter::Equal("AULAN", 29998)), (std::vector<int>{2, 3}));
  EXPECT_EQ(RowsOf(Filter::Equal("DENIVEL", "1") && (Filter::Equal("DECURSO", "") || Filter::Equal("DECURSO", "ESO"))),
            (std::vector<int>{5, 6}));
  EXPECT_EQ(RowsOf(Filter::NotEqual("PROF", "JUAN") && Filter::Equal("ACTIV", 1)), (std::vector<int>{5, 7}));
  // Where takes any predicate over the row; only row 1 starts with "JU", since row 5's "juan"
  // differs in case.
  EXPECT_EQ(RowsOf(Filter::Where([](const RecordView& row) { return row.Text("PROF").starts_with("JU"); })),
            std::vector<int>{1});
  // A default Filter is true, so OR with it admits all seven rows whatever the other condition is.
  EXPECT_EQ(RowsOf(Filter() || Filter::Equal("PROF", "JUAN")).size(), 7u) << "no condition is true";
}

TEST_F(DbaseFilter, FaultyFiltersAreRefusedWithTheirTable) {
  // Nesting 100000 levels deep must be refused with a DbError like the other faults, not
  // evaluated.
  const std::string tooDeep = std::string(100000, '(') + "PROF='JUAN'" + std::string(100000, ')');
  // In order: an unclosed quote, a dangling AND, an unclosed parenthesis, a missing operator, a
  // missing field name, two conditions with no connective, an unknown field, a non-number for a
  // numeric field, a bad logical value, and the deep nesting.
  for (const std::string& text : std::vector<std::string>{"PROF='JUAN", "PROF='JUAN' AND", "(PROF='JUAN'",
                                                          "PROF 'JUAN'", "='JUAN'", "PROF='JUAN' PROF='ANA'", "NADA='1'",
                                                          "AULAN='29998x'", "MARCA='quizá'", tooDeep}) {
    // Filtering is switched off before each text, so every attempt starts from the full seven-row
    // view.
    table_.SetFiltered(false);
    try {
      table_.SetFilterText(text);
      table_.SetFiltered(true);
      // Reached only when neither call threw; the substr keeps the 200000-character text out of
      // the report.
      ADD_FAILURE() << text.substr(0, 40) << " accepted";
    } catch (const DbError& e) {
      // The refusal must name the table file, so a maintainer can tell which table's filter
      // failed.
      EXPECT_NE(std::string(e.what()).find("asig.dbf"), std::string::npos) << e.what();
    }
    // This check runs whether or not the filter was refused.
    EXPECT_EQ(table_.RowCount(), 7) << "a refused filter leaves the view as it was";
  }
}
