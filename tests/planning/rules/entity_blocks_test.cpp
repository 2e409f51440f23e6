// Teachers and rooms added in blocks: the numbering of a block, the scratch
// copy and the merge into the data set's table.
#include <gtest/gtest.h>

#include "planning/rules/entity_blocks.h"
#include "planning_fixture.h"

namespace {

using planning::BlockScheme;
using planning::EntityBlockEntry;

class EntityBlocks : public PlanningFixture {
 protected:
  // The teacher of the abbreviation: its N and ID.
  std::pair<long long, long long> Teacher(const std::string& abbrev) {
    dbase::Table& teachers = data_->TablaProf;
    for (int r = 0; r < teachers.RowCount(); ++r) {
      const dbase::RecordView row = teachers.RowData(r);
      if (row.Text("ABREV") == abbrev) return {row.Integer("N"), row.Integer("ID")};
    }
    ADD_FAILURE() << "no teacher " << abbrev;
    return {};
  }
};

TEST(BlockNumbering, TakesTheLowestFreeNumbersAndStopsAtTheFirstKeyTooLong) {
  const auto taken = [](std::initializer_list<const char*> keys) {
    std::set<std::string> set(keys.begin(), keys.end());
    return [set](const std::string& key) { return set.contains(key); };
  };
  std::string tooLong;
  const auto rows = planning::NumberBlock("Pr", 3, taken({"Pr01", "Pr03"}), tooLong);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Abbrev, "Pr02");
  EXPECT_EQ(rows[1].Abbrev, "Pr04");
  EXPECT_EQ(rows[2].Abbrev, "Pr05");
  EXPECT_EQ(rows[2].Number, 5);
  EXPECT_TRUE(tooLong.empty());

  // A prefix is cut to 8 characters, so the first 99 numbers fit; every one
  // of them taken, the block ends at the hundredth.
  std::set<std::string> all;
  for (int n = 1; n <= 99; ++n) all.insert("Profesor" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  const auto none = planning::NumberBlock("Profesores", 5, [&](const std::string& key) { return all.contains(key); },
                                          tooLong);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(tooLong, "Profesor100");
}

TEST_F(EntityBlocks, ABlockFillsTheGapsAndIsNamedByItsNumbers) {
  for (const char* abbrev : {"Pr01", "Pr03"}) AddRow(data_->TablaProf, {{"ABREV", abbrev}});
  EntityBlockEntry entry(*data_, EntityTable::Teachers);
  EXPECT_EQ(entry.AddBlock({.Count = 3, .AbbrevPrefix = "Pr", .NamePrefix = "Profesor", .Department = "Ciencias"}), 3);
  dbase::Table& scratch = entry.Scratch();
  // The copy of the five teachers, then the block, in abbreviation order.
  EXPECT_EQ(Column(scratch, "ABREV"),
            (std::vector<std::string>{"P1", "P2", "P3", "Pr01", "Pr02", "Pr03", "Pr04", "Pr05"}));
  ASSERT_TRUE(scratch.GoToRow(4));
  EXPECT_EQ(scratch.GetText("NOMBRE"), "Profesor 2");
  EXPECT_EQ(scratch.GetText("DEPART"), "Ciencias");
  EXPECT_EQ(scratch.GetInteger("MAXHDIA"), 5);
  EXPECT_EQ(scratch.GetInteger("MINHDIA"), 2);
  EXPECT_EQ(scratch.GetText("CUAD1"), std::string(200, '.'));
  EXPECT_TRUE(scratch.IsBlank("ID"));
  EXPECT_EQ(Column(data_->TablaDepart, "DEP"), std::vector<std::string>{"Ciencias"}) << "the department check";

  // Too long a key ends the block, with a message.
  ui_.Clear();
  EXPECT_EQ(entry.AddBlock({.Count = 2, .AbbrevPrefix = "Profesora", .NamePrefix = "P"}), 2);
  for (int n = 3; n <= 99; ++n) {
    AddRow(data_->TablaProf, {{"ABREV", "Profesor" + std::string(n < 10 ? "0" : "") + std::to_string(n)}});
  }
  EXPECT_EQ(entry.AddBlock({.Count = 2, .AbbrevPrefix = "Profesor", .NamePrefix = "P"}), 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("Profesor100"), std::string::npos);
}

TEST_F(EntityBlocks, TheMergeUpdatesByAbbreviationAndGivesNewRowsDistinctFreeSlots) {
  const auto [n, id] = Teacher("P2");
  EntityBlockEntry entry(*data_, EntityTable::Teachers);
  dbase::Table& scratch = entry.Scratch();
  // A new row under P2 is refused (it would overwrite the teacher); P2's
  // own row edited with other values; two new teachers.
  EXPECT_THROW(AddRow(scratch, {{"ABREV", "P2"}, {"NOMBRE", "Intruso"}}), dbase::Abort);
  scratch.Cancel();
  GoTo(scratch, "ABREV", "P2");
  scratch.Edit();
  scratch.SetText("NOMBRE", "Pilar");
  scratch.SetText("DEPART", "Lengua");
  scratch.SetText("MAXHDIA", "6");
  scratch.Post();
  AddRow(scratch, {{"ABREV", "Q1"}, {"NOMBRE", "Quique"}});
  AddRow(scratch, {{"ABREV", "Q2"}, {"NOMBRE", "Quima"}});
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("\"P2\" ya es la de"), std::string::npos) << ui_.Messages()[0].text;
  ui_.Clear();
  const planning::MergeResult result = entry.Merge();
  EXPECT_EQ(result.Added, 2);
  EXPECT_FALSE(result.Stopped);
  // The edit reaches the teacher, which keeps its number and record.
  EXPECT_EQ(Teacher("P2"), std::make_pair(n, id));
  GoTo(data_->TablaProf, "ABREV", "P2");
  EXPECT_EQ(data_->TablaProf.GetText("NOMBRE"), "Pilar");
  EXPECT_EQ(data_->TablaProf.GetInteger("MAXHDIA"), 6);
  // The new ones: slots 3 and 4 (the model still shows both free), N in tens.
  EXPECT_EQ(Teacher("Q1"), std::make_pair(50LL, 3LL));
  EXPECT_EQ(Teacher("Q2"), std::make_pair(60LL, 4LL));
  EXPECT_TRUE(ui_.Messages().empty());

  window_->GuardarProf();
  EXPECT_EQ(FieldText(Model().Teachers[4].ABREV), "Q2");
}

TEST_F(EntityBlocks, AMergeWithoutAFreeSlotStopsAndSaysHowManyRowsWereAdded) {
  // One slot left in the model.
  std::vector<EntityRecord>& teachers = Model().Teachers;
  for (int i = 3; i < TeacherCapacity - 1; ++i) teachers[static_cast<std::size_t>(i)].ID = i;
  EntityBlockEntry entry(*data_, EntityTable::Teachers);
  EXPECT_EQ(entry.AddBlock({.Count = 3, .AbbrevPrefix = "Pr", .NamePrefix = "Profesor"}), 3);
  const planning::MergeResult result = entry.Merge();
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Added, 1);
  EXPECT_EQ(Teacher("Pr01").second, TeacherCapacity - 1);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "No caben m\xE1s de 1000 filas: se han a\xF1" "adido 1 filas nuevas y las siguientes no se han guardado.");
}

TEST_F(EntityBlocks, TheNamelessTeacherOfANewDataSetGoesOnlyWhenTheMergeAddsOne) {
  // A data set with its one teacher as it starts: no name.
  ResetCurrentModel();
  const int lone = AddEntity(EntityTable::Teachers, "10");
  MakeWindow();
  {
    EntityBlockEntry entry(*data_, EntityTable::Teachers);
    EXPECT_TRUE(entry.Scratch().IsEmpty()) << "not offered for editing";
  }  // cancelled
  EXPECT_EQ(Column(data_->TablaProf, "ABREV"), std::vector<std::string>{"10"});
  {
    EntityBlockEntry entry(*data_, EntityTable::Teachers);
    // Updating nothing and adding nothing keeps it too.
    EXPECT_EQ(entry.Merge().Added, 0);
    EXPECT_EQ(Column(data_->TablaProf, "ABREV"), std::vector<std::string>{"10"});
    entry.AddBlock({.Count = 1, .AbbrevPrefix = "Pr", .NamePrefix = "Profesor"});
    EXPECT_EQ(entry.Merge().Added, 1);
  }
  // Its record freed by the data module, and taken by the new teacher.
  EXPECT_EQ(Column(data_->TablaProf, "ABREV"), std::vector<std::string>{"Pr01"});
  EXPECT_EQ(Teacher("Pr01").second, lone);
}

TEST_F(EntityBlocks, RoomsTakeTheirBuildingAndStudentsAndNoNumberFromTheCopy) {
  EntityBlockEntry entry(*data_, EntityTable::Rooms);
  dbase::Table& scratch = entry.Scratch();
  EXPECT_EQ(Column(scratch, "ABREV"), (std::vector<std::string>{"A1", "A2", "LAB"}));
  EXPECT_EQ(Column(scratch, "N"), (std::vector<std::string>{"", "", ""}));
  entry.AddBlock({.Count = 2, .AbbrevPrefix = "Au", .NamePrefix = "Aula", .Building = "B", .MaxStudents = 30});
  ASSERT_TRUE(scratch.FindKey("Au02"));
  EXPECT_EQ(scratch.GetText("NOMBRE"), "Aula 2");
  EXPECT_EQ(scratch.GetText("EDIFICIO"), "B");
  EXPECT_EQ(scratch.GetInteger("MAXALUM"), 30);
  EXPECT_EQ(entry.Merge().Added, 2);
  EXPECT_EQ(Column(data_->TablaDepart, "DEP"), std::vector<std::string>{}) << "no department for rooms";
}

}  // namespace
