// The criteria of a filter dialog as filters: values matched at the start of
// a field's text, "or", "and", "null" and "%", typed text only ever a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "platform/filter_criteria.h"
#include "support/temp_folder.h"

using namespace dbase;

TEST(FilterCriteria, ValuesMatchAtTheStartJoinedByOrAndAnd) {
  TempFolder folder;
  const std::string path = folder.File("asig.dbf");
  CreateTable(path, {FieldDef::Text("ASIG", 10), FieldDef::Text("PROF", 10)});
  Table table;
  table.SetTableName(path);
  table.Open();
  // The rows include an apostrophe in a value and an empty subject, which the "O'N" and "null"
  // cases below rely on.
  for (const auto& [subject, teacher] : std::vector<std::pair<const char*, const char*>>{
           {"MAT", "ANA"}, {"MATB", "LUIS"}, {"FIS", "ANA"}, {"O'NEIL", ""}, {"", "EVA"}, {"LENG", "EVA"}}) {
    table.Append();
    table.SetText("ASIG", subject);
    table.SetText("PROF", teacher);
    table.Post();
  }
  // Each call replaces the filter rather than adding to it, then returns the ASIG text of every
  // visible row in table order.
  const auto shown = [&](std::vector<FilterCriterion> criteria) {
    table.SetFilter(CriteriaFilter(criteria));
    table.SetFiltered(true);
    std::vector<std::string> rows;
    for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.RowData(r).Text("ASIG"));
    return rows;
  };
  using Rows = std::vector<std::string>;
  EXPECT_EQ(shown({{"ASIG", "mat"}}), (Rows{"MAT", "MATB"})) << "the start, any case";
  EXPECT_EQ(shown({{"ASIG", "MAT or FIS"}}), (Rows{"MAT", "MATB", "FIS"}));
  // "%B" matches a B anywhere, so only MATB also starts with M.
  EXPECT_EQ(shown({{"ASIG", "M and %B"}}), (Rows{"MATB"}));
  EXPECT_EQ(shown({{"ASIG", "%N%L"}}), (Rows{"O'NEIL"}));
  // "null" selects the row whose subject is empty.
  EXPECT_EQ(shown({{"ASIG", "null"}}), (Rows{""}));
  EXPECT_EQ(shown({{"ASIG", "O'N"}}), (Rows{"O'NEIL"})) << "an apostrophe is a character of the value";
  // Criteria on different fields must all hold: MAT, MATB and LENG pass the first, but only LENG
  // has teacher EVA.
  EXPECT_EQ(shown({{"ASIG", "MAT or L"}, {"PROF", "EVA"}}), (Rows{"LENG"})) << "fields together";
  // A value of only spaces yields no criterion.
  EXPECT_TRUE(CriteriaFilter({{"ASIG", "  "}}).IsEmpty());
  EXPECT_TRUE(CriteriaFilter({}).IsEmpty());
}
