// A group and its lines made from a level and course of the template.
#include <gtest/gtest.h>

#include "engine/model/text_utilities.h"
#include "planning/rules/group_builder.h"
#include "planning_fixture.h"
#include "storage/data_set_file.h"

namespace {

using planning::CreateResult;
using planning::GroupBuilder;
using planning::GroupTexts;

// Each case joins the first character of every non-empty part, so "M", "ESO", "1", "A" gives
// "ME1A", an empty shift drops out to give "E1A", and four empty parts give an empty abbreviation.
TEST(GroupAbbrev, IsTheFirstCharacterOfShiftLevelCourseAndLetter) {
  struct Case {
    const char *shift, *level, *course, *letter, *abbrev;
  };
  for (const Case& c : {Case{"M", "ESO", "1", "A", "ME1A"}, Case{"", "ESO", "1", "A", "E1A"},
                        Case{"T", "BAC", "", "", "TB"}, Case{"", "", "", "", ""}}) {
    EXPECT_EQ(planning::ProposedGroupAbbrev(c.shift, c.level, c.course, c.letter), c.abbrev) << c.abbrev;
  }
}

// Each test starts from the template written by WriteTemplate and a builder made over the data set
// after that, so the builder's lists see ESO 1 and ESO 2 with their subjects.
class GroupFromTemplate : public PlanningFixture {
 protected:
  void SetUp() override {
    PlanningFixture::SetUp();
    WriteTemplate();
    builder_ = std::make_unique<GroupBuilder>(*data_);
  }

  // The optional list can hold free rows, which the test at MoveRight(3) shows, so rows with an
  // empty abbreviation are skipped and comparisons see only subjects.
  std::vector<std::string> OptionalAbbrevs() const {
    std::vector<std::string> abbrevs;
    for (const auto& row : builder_->Optional()) {
      if (!row.Abbrev.empty()) abbrevs.push_back(row.Abbrev);
    }
    return abbrevs;
  }
  // The lines of asig.dbf of a group, as subject and slot.
  std::vector<std::pair<std::string, long long>> Lines(const std::string& group) const {
    // Sorting by subject and then slot makes the comparisons independent of the order of rows in
    // asig.dbf.
    std::vector<std::pair<std::string, long long>> lines;
    const dbase::Table& table = data_->TablaAsig;
    for (int r = 0; r < table.RowCount(); ++r) {
      const dbase::RecordView row = table.RowData(r);
      if (row.Text("GRUP") == group) lines.emplace_back(row.Text("ASIG"), row.Integer("ID"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The group row of the abbreviation: its N and ID; {-1, -1} when none.
  std::pair<long long, long long> Group(const std::string& abbrev) const {
    const dbase::Table& groups = data_->TablaGrup;
    for (int r = 0; r < groups.RowCount(); ++r) {
      const dbase::RecordView row = groups.RowData(r);
      if (row.Text("ABREV") == abbrev) return {row.Integer("N"), row.Integer("ID")};
    }
    return {-1, -1};
  }
  // What the data window does once the dialog closes.
  void CommitAfterDialog() {
    // Tests call this before reading the model or writing the file, because the builder's table
    // writes are not yet in the model's records; the test at the merge of Q1 and Q2 relies on that
    // too.
    window_->GuardarNomAsg();
    data_->TablaAsig.SetIndexName("N");
    window_->GuardarAsig();
    window_->GuardarGrup();
  }

  std::unique_ptr<GroupBuilder> builder_;
};

// E1A is not a group yet, so only the template's ESO 1 rows with BLOQUE "C" go to the right, in
// template order, each with its NHORAS and SESIONES.
TEST_F(GroupFromTemplate, ANewGroupTakesTheCommonSubjectsAndIsOfferedTheOthers) {
  builder_->ShowSubjects("E1A");
  const dbase::Table& list = data_->TablaAsigTemp;
  EXPECT_EQ(Column(list, "ASIG"), (std::vector<std::string>{"LEN", "MAT", "ING"}));
  EXPECT_EQ(Column(list, "NHORAS"), (std::vector<std::string>{"4", "4", "3"}));
  EXPECT_EQ(Column(list, "SESI"), (std::vector<std::string>{"22", "211", "111"}));
  EXPECT_EQ(Column(list, "GRUP"), (std::vector<std::string>{"E1A", "E1A", "E1A"}));
  // Lower-case "c" and no BLOQUE count as optional.
  EXPECT_EQ(OptionalAbbrevs(), (std::vector<std::string>{"FRA", "MUS", "REL", "TEC"}));
  // The name comes from the template's subject names, not from the data set's.
  EXPECT_EQ(builder_->Optional()[0].Name, "Franc\xE9s");

  // Across and back: the template's values come with a move right.
  EXPECT_TRUE(builder_->MoveRight(1));
  // MUS was at index 1; it leaves the optional list and is appended on the right with the
  // template's sessions "2".
  EXPECT_EQ(OptionalAbbrevs(), (std::vector<std::string>{"FRA", "REL", "TEC"}));
  EXPECT_EQ(Column(list, "SESI").back(), "2");
  // With three optional subjects left, index 3 is a free row and the move is refused.
  EXPECT_FALSE(builder_->MoveRight(3)) << "a free row";
  // Moving back appends the shown subjects after the optional ones still there, in their shown
  // order, giving seven.
  builder_->MoveAllLeft();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(OptionalAbbrevs(), (std::vector<std::string>{"FRA", "REL", "TEC", "LEN", "MAT", "ING", "MUS"}));
  builder_->MoveAllRight();
  EXPECT_EQ(Column(list, "ASIG").size(), 7u);
  EXPECT_TRUE(OptionalAbbrevs().empty());
}

TEST_F(GroupFromTemplate, CreatingWritesTheGroupItsLinesAndTheMissingNamesOnFreshSlots) {
  builder_->ShowSubjects("E1A");
  // Index 0 of the optional list is FRA here.
  ASSERT_TRUE(builder_->MoveRight(0));  // FRA
  ASSERT_EQ(builder_->CreateGroup({"E1A", "M", "A"}), CreateResult::Done);
  // ID 3 is the first group slot after the fixture's three groups, 1A, 1B and 2A.
  EXPECT_EQ(Group("E1A"), std::make_pair(40LL, 3LL));
  ASSERT_TRUE(data_->TablaGrup.FindKey(40));
  EXPECT_EQ(data_->TablaGrup.GetText("NIVEL"), "ESO");
  EXPECT_EQ(data_->TablaGrup.GetText("CURSO"), "1");
  EXPECT_EQ(data_->TablaGrup.GetText("TURNO"), "M");
  EXPECT_EQ(data_->TablaGrup.GetText("CUAD2"), std::string(200, '.'));
  // The lines take free slots from 7 in list order LEN 7, MAT 8, ING 9, then FRA 10, which was
  // moved right last; Lines sorts them by subject.
  const std::vector<std::pair<std::string, long long>> lines = {{"FRA", 10}, {"ING", 9}, {"LEN", 7}, {"MAT", 8}};
  EXPECT_EQ(Lines("E1A"), lines);
  // ING and FRA are new subject names; all are numbered by abbreviation.
  dbase::Table& names = data_->TablaNomAsgList;
  // The new names ING and FRA are merged in and the whole list is renumbered 1 to 7 in
  // abbreviation order.
  EXPECT_EQ(Column(names, "ABREV"), (std::vector<std::string>{"EF", "FIS", "FRA", "GUAR", "ING", "LEN", "MAT"}));
  EXPECT_EQ(Column(names, "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  ASSERT_TRUE(names.FindKey("ING"));
  EXPECT_EQ(names.GetText("NOMBRE"), "Ingl\xE9s");
  EXPECT_EQ(names.GetInteger("ID"), 5);
  // The background colour is the palette entry at the name's own slot, 5 for ING.
  EXPECT_EQ(names.GetText("COLORFONDO"), std::to_string(Model().ColourPalette[5]));
  EXPECT_EQ(data_->SuppressHooks, 0) << "the hooks are back";

  // Pressed again: the lines are written anew, once; the group stays.
  builder_->ShowSubjects("E1A");
  // Shown again, E1A is an existing group and lists its four lines rather than the template's
  // common subjects.
  EXPECT_EQ(Column(data_->TablaAsigTemp, "ASIG"), (std::vector<std::string>{"FRA", "ING", "LEN", "MAT"}));
  ASSERT_EQ(builder_->CreateGroup({"E1A", "M", "A"}), CreateResult::Done);
  // Four lines, not eight: the earlier lines are replaced, not added to.
  EXPECT_EQ(Lines("E1A").size(), 4u);
  EXPECT_EQ(Group("E1A"), std::make_pair(40LL, 3LL));

  // A second group: its own group and line slots, though the model still
  // shows the first group's free.
  builder_->ShowSubjects("E1B");
  ASSERT_EQ(builder_->CreateGroup({"E1B", "", "B"}), CreateResult::Done);
  // Slot 3 is still free in the model, yet E1B gets slot 4 with N 50, so the builder counts the
  // slots it has taken in this opening.
  EXPECT_EQ(Group("E1B"), std::make_pair(50LL, 4LL));
  EXPECT_EQ(Lines("E1B").front().second, 15);
  // Only the groups this builder created are listed, in creation order.
  EXPECT_EQ(builder_->CreatedGroups(), (std::vector<int>{3, 4}));
  EXPECT_TRUE(ui_.Messages().empty());
}

// A template from elsewhere whose name of ING weighs 9: the group's names
// are judged as they are written, and the refusal takes back the group and
// the lines the call made, leaving no row half written.
TEST_F(GroupFromTemplate, ATemplateValueTheRuleRefusesLeavesNoGroupBehind) {
  dbase::Table& templateNames = data_->TablaNomAsgPl;
  ASSERT_TRUE(templateNames.Active());
  bool found = false;
  for (int r = 0; r < templateNames.RowCount() && !found; ++r) {
    // GoToRow sits inside the condition so that the cursor is left on ING's row when the loop
    // ends.
    found = templateNames.RowData(r).Text("ABREV") == "ING" && templateNames.GoToRow(r);
  }
  ASSERT_TRUE(found);
  {
    // The scope ends before the group is built, so only the template edit goes in as found.
    const RecordsCopied asFound(*data_);  // as the file from elsewhere holds it
    templateNames.Edit();
    templateNames.SetNumber("POND", 9);
    templateNames.Post();
  }
  const std::size_t lines = data_->TablaAsig.RowCount();
  builder_->ShowSubjects("E1A");
  ui_.Clear();
  // The weight 9 is caught while the names are written: CreateGroup throws, and the one message
  // gives the allowed range.
  EXPECT_THROW(static_cast<void>(builder_->CreateGroup({"E1A", "M", "A"})), dbase::Abort);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("entre 1 y 5"), std::string::npos) << ui_.Messages()[0].text;
  EXPECT_EQ(Group("E1A"), std::make_pair(-1LL, -1LL));
  EXPECT_TRUE(Lines("E1A").empty());
  EXPECT_EQ(static_cast<std::size_t>(data_->TablaAsig.RowCount()), lines);
  // No table is left in an edit or insert state after the refusal.
  for (const dbase::Table* table : {&data_->TablaGrup, &data_->TablaAsig, &data_->TablaNomAsg}) {
    EXPECT_EQ(table->State(), dbase::TableState::Browse) << table->Name();
  }
  EXPECT_TRUE(builder_->CreatedGroups().empty());
  EXPECT_EQ(data_->SuppressHooks, 0);
}

TEST_F(GroupFromTemplate, AnExistingGroupShowsItsLinesAndHasThemReplaced) {
  builder_->ShowSubjects("1A");
  EXPECT_EQ(Column(data_->TablaAsigTemp, "ASIG"), (std::vector<std::string>{"EF", "MAT"}));
  // The existing lines show their teachers, P2 for EF and P1 for MAT.
  EXPECT_EQ(Column(data_->TablaAsigTemp, "PROF"), (std::vector<std::string>{"P2", "P1"}));
  // Every subject of the level and course the group lacks, common ones too.
  EXPECT_EQ(OptionalAbbrevs(), (std::vector<std::string>{"LEN", "FRA", "ING", "MUS", "REL", "TEC"}));
  ASSERT_TRUE(builder_->MoveRight(0));
  ASSERT_EQ(builder_->CreateGroup({"1A", "", "A"}), CreateResult::Done);
  // Written anew, in the list's order, on the slots the old lines freed
  // first (MAT was line 0, EF line 3).
  const std::vector<std::pair<std::string, long long>> lines = {{"EF", 0}, {"LEN", 3}, {"MAT", 7}};
  EXPECT_EQ(Lines("1A"), lines);
  // The group row is updated in place at ID 0; CreatedGroups stays empty because no group was
  // created.
  EXPECT_EQ(Group("1A").second, 0) << "the group keeps its record";
  EXPECT_TRUE(builder_->CreatedGroups().empty());
  CommitAfterDialog();
  std::vector<std::string> model;
  // After the commit, the model's lines for 1A keep their teachers, and LEN, which is new, has
  // none.
  for (const SubjectLineRecord& line : Model().SubjectLines) {
    if (line.ID != NoEntry && FieldText(line.GRUP) == "1A") {
      model.push_back(std::string(FieldText(line.ASIG)) + "/" + std::string(FieldText(line.PROF)));
    }
  }
  EXPECT_EQ(model, (std::vector<std::string>{"EF/P2", "LEN/", "MAT/P1"}));
}

TEST_F(GroupFromTemplate, ADeletedCreatedGroupLeavesNoTraceAndItsSlotIsFreeAgain) {
  builder_->ShowSubjects("E1A");
  ASSERT_EQ(builder_->CreateGroup({"E1A", "", "A"}), CreateResult::Done);
  ASSERT_EQ(builder_->CreatedGroups(), std::vector<int>{3});
  // Slot 0 holds 1A, which this builder did not create, so the deletion is refused.
  EXPECT_FALSE(builder_->DeleteCreatedGroup(0)) << "only this opening's groups";
  EXPECT_TRUE(builder_->DeleteCreatedGroup(3));
  EXPECT_EQ(Group("E1A").first, -1);
  EXPECT_TRUE(Lines("E1A").empty());
  builder_->ShowSubjects("E2A");
  ASSERT_EQ(builder_->CreateGroup({"E2A", "", "A"}), CreateResult::Done);
  // The deleted group's slot 3 is free again and E2A takes it.
  EXPECT_EQ(Group("E2A").second, 3);

  CommitAfterDialog();
  const std::string path = folder_.File("grupos.DAT");
  // The round trip checks what reaches the saved file, not only the working tables.
  ASSERT_EQ(WriteDataSetFile(path), 1);
  builder_.reset();
  window_.reset();
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(path), 1);
  std::vector<std::string> groups;
  for (const EntityRecord& group : Model().Groups) {
    if (group.ID != NoEntry) groups.emplace_back(FieldText(group.ABREV));
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"1A", "1B", "2A", "E2A"}));
  for (const SubjectLineRecord& line : Model().SubjectLines) {
    EXPECT_TRUE(line.ID == NoEntry || FieldText(line.GRUP) != "E1A");
  }
}

// A new data set whose only group is the default "10".
TEST_F(GroupFromTemplate, TheDefaultGroupOfANewDataSetGoesOnlyWhenAGroupIsCreated) {
  ResetCurrentModel();
  AddGroup("10");
  MakeWindow();
  builder_ = std::make_unique<GroupBuilder>(*data_);
  EXPECT_EQ(Column(data_->TablaGrup, "ABREV"), std::vector<std::string>{"10"});
  builder_->ShowSubjects("E1A");
  ASSERT_EQ(builder_->CreateGroup({"E1A", "", "A"}), CreateResult::Done);
  EXPECT_EQ(Column(data_->TablaGrup, "ABREV"), std::vector<std::string>{"E1A"});
  // The default group is gone once E1A is created, and E1A reuses its record 0.
  EXPECT_EQ(Group("E1A").second, 0) << "the default group's record, freed by the data module";
}

TEST_F(GroupFromTemplate, AStopForWantOfASlotIsToldAndTheHooksComeBack) {
  std::vector<EntityRecord>& groups = Model().Groups;
  // Slots 3 up to capacity are marked used, leaving no free group slot.
  for (int i = 3; i < GroupCapacity; ++i) groups[static_cast<std::size_t>(i)].ID = i;
  builder_->ShowSubjects("E1A");
  // With no slot, nothing is written and the hooks and table controls come back.
  EXPECT_EQ(builder_->CreateGroup({"E1A", "", "A"}), CreateResult::GroupSlot);
  EXPECT_EQ(Group("E1A").first, -1);
  EXPECT_EQ(data_->SuppressHooks, 0);
  EXPECT_FALSE(data_->TablaGrup.ControlsDisabled());
  // An empty abbreviation is refused as well, adding a second message.
  EXPECT_EQ(builder_->CreateGroup({"", "", ""}), CreateResult::NoAbbrev);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[0].text, "No caben m\xE1s grupos: el grupo no se ha creado.");
}

}  // namespace
