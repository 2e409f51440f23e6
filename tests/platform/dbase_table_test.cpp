// Tables and cursors: shared files, orders, searches, ranges, the record
// hooks and the notifications, the life of the shared object, and a
// model-based random test of two cursors against a plain reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

using namespace dbase;

namespace {

// The field layout of prof.dbf, shared by the fixture and the lifetime test, which recreates the
// file with it.
const std::vector<FieldDef> kProfFields = {FieldDef::SmallInt("N"), FieldDef::Text("ABREV", 10),
                                           FieldDef::Text("NOMBRE", 80), FieldDef::Float("PUESTAS")};
// An index with no expression orders by the field of its own name; the third member set true makes
// PUESTAS descending, which the order test below relies on.
const std::vector<IndexDef> kProfIndexes = {{"N"}, {"ABREV"}, {"NOMBRE"}, {"PUESTAS", "", true}};

// Appends and posts in one call, leaving NOMBRE blank; the post is what other cursors on the file
// see.
void AddProf(Table& t, int n, const std::string& abrev, double puestas = 0) {
  t.Append();
  t.SetNumber("N", n);
  t.SetText("ABREV", abrev);
  t.SetNumber("PUESTAS", puestas);
  t.Post();
}

// Reads one field from every row of the cursor's current view, in view order, so filters, ranges
// and master links all show in the result.
std::vector<std::string> Column(const Table& t, const char* field) {
  std::vector<std::string> values;
  for (int i = 0; i < t.RowCount(); ++i) values.push_back(t.RowData(i).Text(field));
  return values;
}

// Records the notifications a table sends.
struct Recorder {
  // The listener captures this, so the Recorder must stay where it was built while the table can
  // still notify it.
  explicit Recorder(Table& t) {
    t.AddListener([this](Table&, const Notification& n) { heard.push_back(n); });
  }
  int Count(Change change) const {
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const Notification& n) { return n.change == change; }));
  }
  std::vector<Notification> heard;
};

// Each test gets an alias pointing at its own temporary folder holding a fresh prof.dbf; TearDown
// clears the alias so no later test resolves names through it.
class DbaseTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAlias("Rozedu", folder_.Path());
    CreateTable(folder_.File("prof.dbf"), kProfFields, kProfIndexes);
  }
  void TearDown() override { SetAlias("Rozedu", ""); }

  // A component as the data module declares them.
  static void Declare(Table& t, const char* index) {
    // The database name and table name differ in case from the alias and the file on disk; the
    // tests rely on both resolving to folder/prof.dbf.
    t.SetDatabaseName("ROZEDU");
    t.SetTableName("Prof");
    t.SetIndexName(index);
    t.Open();
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(DbaseTable, CursorsOnOneFileSeeEachOthersPostsInTheirOwnOrder) {
  Table prof("TablaProf"), list("TablaProfList");
  Declare(prof, "N");
  Declare(list, "ABREV");
  // The recorder sits on list, while every row below is posted through prof.
  Recorder listHeard(list);
  AddProf(prof, 30, "b");
  AddProf(prof, 10, "Z");
  AddProf(prof, 20, "\xD1" "A");  // "ÑA": byte order puts it after the letters
  AddProf(prof, 40, "Z");
  EXPECT_EQ(Column(prof, "N"), (std::vector<std::string>{"10", "20", "30", "40"}));
  EXPECT_EQ(Column(list, "ABREV"), (std::vector<std::string>{"Z", "Z", "b", "\xD1" "A"}));
  EXPECT_EQ(Column(list, "N"), (std::vector<std::string>{"10", "40", "30", "20"})) << "equal keys by record number";
  // Each post through prof must reach the other cursor as at least one Rows notification.
  EXPECT_GE(listHeard.Count(Change::Rows), 4);

  // An edit through the list moves the row in both orders at once.
  ASSERT_TRUE(list.FindKey("b"));
  // FindKey("b") put list on the row with N 30; the edit makes its key "A", which sorts first, and
  // the cursor moves with the row to position 0.
  list.Edit();
  list.SetText("ABREV", "A");
  list.SetNumber("N", 5);
  list.Post();
  EXPECT_EQ(list.GetText("ABREV"), "A") << "the cursor follows its posted row";
  EXPECT_EQ(list.Row(), 0);
  // The same row, now N 5, also moves to the front of prof's order by N.
  EXPECT_EQ(Column(prof, "N"), (std::vector<std::string>{"5", "10", "20", "40"}));

  // The same table open twice by different spellings of its name.
  Table other;
  // An upper-case path and a lower-case index name still open the one shared table, with all four
  // rows.
  other.SetTableName(folder_.File("PROF.DBF"));
  other.SetIndexName("puestas");
  other.Open();
  EXPECT_EQ(other.RowCount(), 4);
  // First in prof's N order is the row edited above (N 5, ABREV "A"); deleting it there removes it
  // from all three cursors.
  prof.First();
  prof.Delete();
  EXPECT_EQ(other.RowCount(), 3);
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(Column(list, "ABREV"), (std::vector<std::string>{"Z", "Z", "\xD1" "A"}));
}

TEST_F(DbaseTable, IndexesOrderSearchAndLimitTheRows) {
  const std::string grup = folder_.File("grup.dbf");
  CreateTable(grup,
              {FieldDef::SmallInt("N"), FieldDef::Text("ABREV", 10), FieldDef::Text("TURNO", 1), FieldDef::Text("NIVEL", 5),
               FieldDef::Text("CURSO", 3), FieldDef::Text("GRUPO", 1)},
              {{"N"}, {"ABREV"}, {"TNCG", "TURNO+NIVEL+CURSO+GRUPO"}});
  Table t;
  t.SetTableName(grup);
  t.SetIndexName("TNCG");
  t.Open();
  const std::vector<std::vector<std::string>> rows = {
      {"1", "1AB", "M", "1", "ESO", "B"}, {"2", "1A", "M", "1", "ESO", "A"}, {"3", "2A", "M", "2", "ESO", "A"},
      {"4", "T1A", "T", "1", "BAC", "A"}, {"5", "1A2", "M", "1", "BAC", "A"}, {"6", "10A", "M", "10", "ESO", "A"}};
  for (const auto& row : rows) {
    t.Append();
    // Fields are set by position, 0 to 5, in the order they were declared.
    for (int f = 0; f < 6; ++f) t.SetText(f, row[f]);
    t.Post();
  }
  // TURNO+NIVEL+CURSO+GRUPO as blank-padded texts: "M1    BACA" < "M1    ESOA" < "M10   ESOA".
  EXPECT_EQ(Column(t, "ABREV"), (std::vector<std::string>{"1A2", "1A", "1AB", "10A", "2A", "T1A"}));
  // A full key is the padded concatenation: "M", NIVEL "1" padded to 5, "ESO" and "B".
  EXPECT_TRUE(t.FindKey("M1    ESOB"));
  EXPECT_EQ(t.GetText("ABREV"), "1AB");
  // No row has group C, so the search fails and the cursor stays on 1AB.
  EXPECT_FALSE(t.FindKey("M1    ESOC"));
  EXPECT_EQ(t.GetText("ABREV"), "1AB") << "a failed search does not move";
  // A partial key lands on the first key at or after it: "M10" reaches "M10   ESOA", the row 10A.
  t.FindNearest("M10");
  EXPECT_EQ(t.GetText("ABREV"), "10A");
  t.FindNearest("Z");
  EXPECT_EQ(t.GetText("ABREV"), "T1A") << "past the end: the last row";

  t.SetIndexName("N");
  EXPECT_EQ(t.GetText("ABREV"), "T1A") << "a new order keeps the row";
  // The range keeps N keys from 2 to 4 inclusive and puts the cursor on the first of them.
  t.SetRange(2, 4);
  EXPECT_EQ(Column(t, "N"), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.FindKey(5)) << "searches stay within the range";
  // The comma operator steps to the second row of the range (N 3) before taking its bookmark,
  // which names record 3.
  const Table::Bookmark third = (t.Next(), t.GetBookmark());
  t.CancelRange();
  EXPECT_EQ(t.RowCount(), 6);
  // NIVEL='1' keeps records 1, 2, 4 and 5; record 3 has NIVEL "2", so its bookmark is not valid in
  // the filtered view.
  t.SetFilterText("NIVEL='1'");
  t.SetFiltered(true);
  EXPECT_FALSE(t.BookmarkValid(third));
  EXPECT_FALSE(t.GotoBookmark(third));
  t.SetFiltered(false);
  // Unfiltered, the same bookmark reaches record 3 again.
  ASSERT_TRUE(t.GotoBookmark(third));
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_EQ(t.GetText("ABREV"), "2A");

  // Descending order; a range on a text index.
  Table prof;
  Declare(prof, "PUESTAS");
  AddProf(prof, 1, "A", 2.5);
  AddProf(prof, 2, "B", 10);
  AddProf(prof, 3, "C", 2.5);
  AddProf(prof, 4, "D");
  // Descending by PUESTAS: 10, then the two 2.5 rows by record number, then the blank PUESTAS of
  // record 4.
  EXPECT_EQ(Column(prof, "N"), (std::vector<std::string>{"2", "1", "3", "4"}));
  prof.FindNearest(3);
  EXPECT_EQ(prof.GetText("N"), "1") << "descending: the first key at or below";
  prof.SetIndexName("ABREV");
  // A text range is inclusive at both ends, so "B" to "C" keeps both rows.
  prof.SetRange("B", "C");
  EXPECT_EQ(Column(prof, "ABREV"), (std::vector<std::string>{"B", "C"}));

  // Index names: ours must be declared; a foreign table orders by the field.
  EXPECT_THROW(t.SetIndexName("GRUPO"), DbError);
  // conex.dbf is a byte copy of grup.dbf that never went through CreateTable.
  folder_.Write("conex.dbf", folder_.Read("grup.dbf"));
  Table foreign;
  foreign.SetTableName(folder_.File("CONEX.DBF"));
  foreign.SetIndexName("GRUPO");
  foreign.Open();
  // Ordered by the GRUPO field alone: the five group-A rows by record number, then record 1 with
  // group B.
  EXPECT_EQ(Column(foreign, "N"), (std::vector<std::string>{"2", "3", "4", "5", "6", "1"}));
  EXPECT_THROW(foreign.SetIndexName("TNCG"), DbError);
  // The refused name leaves the cursor ordered as before.
  EXPECT_EQ(foreign.IndexName(), "GRUPO");
}

TEST_F(DbaseTable, ADetailFollowsItsMaster) {
  const std::string nivcur = folder_.File("NivCurPl.dbf"), asigcur = folder_.File("AsigCurPl.dbf");
  CreateTable(nivcur, {FieldDef::Text("NIVCUR", 8)}, {{"NIVCUR"}});
  CreateTable(asigcur, {FieldDef::Text("NIVCUR", 8), FieldDef::Text("ABREV", 4)}, {{"NIVCUR"}, {"ABREV"}});
  Table master, detail;
  master.SetTableName(nivcur);
  master.SetIndexName("NIVCUR");
  master.Open();
  detail.SetTableName(asigcur);
  detail.SetIndexName("NIVCUR");
  // The detail shows only the rows whose NIVCUR equals the master's current NIVCUR, and follows it
  // as the master moves.
  detail.SetMasterLink(&master, "NIVCUR");
  detail.Open();
  for (const char* nc : {"1ESO", "2ESO"}) {
    master.Append();
    master.SetText("NIVCUR", nc);
    master.Post();
  }
  for (const auto& [nc, abrev] : std::vector<std::pair<const char*, const char*>>{
           {"2ESO", "MAT"}, {"1ESO", "LEN"}, {"2ESO", "FIS"}, {"1ESO", "ING"}}) {
    detail.Append();
    detail.SetText("NIVCUR", nc);
    detail.SetText("ABREV", abrev);
    detail.Post();
  }
  // The master is still on the last row it posted, 2ESO, so the detail shows that level's rows in
  // record order.
  EXPECT_EQ(Column(detail, "ABREV"), (std::vector<std::string>{"MAT", "FIS"}));
  master.First();
  EXPECT_EQ(Column(detail, "ABREV"), (std::vector<std::string>{"LEN", "ING"}));
  // While the master's controls are disabled, its moves do not reach the detail, which keeps the
  // 1ESO rows and its cursor on LEN.
  master.DisableControls();
  master.Last();
  EXPECT_EQ(detail.RowCount(), 2) << "a master with controls disabled holds its details";
  EXPECT_EQ(detail.GetText("ABREV"), "LEN");
  // Enabling brings the detail up to the master's current row, 2ESO.
  master.EnableControls();
  EXPECT_EQ(Column(detail, "ABREV"), (std::vector<std::string>{"MAT", "FIS"}));
  // With the master closed the link no longer limits the detail, which shows all four rows.
  master.Close();
  EXPECT_EQ(detail.RowCount(), 4);
}

TEST_F(DbaseTable, RecordHooksCanRefuseAndCancel) {
  Table t("TablaProf");
  Declare(t, "N");
  AddProf(t, 10, "A");
  AddProf(t, 20, "B");

  // An abort in before-delete keeps the row.
  bool locked = true;
  // The hook runs before the row is removed, so throwing Abort stops the delete and reaches the
  // caller.
  t.SetBeforeDelete([&](Table&) {
    if (locked) throw Abort();
  });
  t.First();
  EXPECT_THROW(t.Delete(), Abort);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.GetText("ABREV"), "A");
  locked = false;
  t.Delete();
  EXPECT_EQ(Column(t, "ABREV"), std::vector<std::string>{"B"});

  // A new-record hook that cancels the insert leaves nothing, whether it
  // cancels, moves the cursor, or aborts.
  const std::vector<std::function<void(Table&)>> cancellers = {
      [](Table& table) { table.Cancel(); }, [](Table& table) { table.First(); }, [](Table&) { throw Abort(); }};
  // Index 2 throws Abort out of Append; the other two return normally.
  for (std::size_t i = 0; i < cancellers.size(); ++i) {
    SCOPED_TRACE(i);
    t.SetOnNewRecord(cancellers[i]);
    if (i == 2) EXPECT_THROW(t.Append(), Abort);
    else t.Append();
    // Whichever way the hook ends it, the table is back in Browse with no new row.
    EXPECT_EQ(t.State(), TableState::Browse);
    t.Last();
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.GetText("ABREV"), "B");
  }

  // A refused post keeps the new row pending, values and all.
  t.SetOnNewRecord(nullptr);
  // The hook refuses any row whose ABREV is empty.
  t.SetBeforePost([](Table& table) {
    if (table.GetText("ABREV").empty()) throw Abort();
  });
  t.Append();
  t.SetNumber("N", 30);
  // The refused post keeps the Insert state and the value typed into N.
  EXPECT_THROW(t.Post(), Abort);
  EXPECT_EQ(t.State(), TableState::Insert);
  EXPECT_EQ(t.GetText("N"), "30");
  EXPECT_THROW(t.Next(), Abort) << "moving posts, and the refusal stops the move";
  t.SetText("ABREV", "C");
  // With ABREV filled the same pending row posts, keeping N 30.
  t.Post();
  EXPECT_EQ(Column(t, "ABREV"), (std::vector<std::string>{"B", "C"}));

  // A hook that posts the new row itself (as the teacher hook does).
  t.SetOnNewRecord([](Table& table) {
    // The hook fills ABREV and posts, so Append returns in Browse with three rows.
    table.SetText("ABREV", "D");
    table.Post();
  });
  t.Append();
  EXPECT_EQ(t.State(), TableState::Browse);
  EXPECT_EQ(t.RowCount(), 3);

  // A hook that orders the table while it fills the row (as the subject-line
  // hook does) leaves the row pending, shown last, untouched.
  t.SetBeforePost(nullptr);
  // The hook switches the order from ABREV to N while the new row is pending.
  t.SetIndexName("ABREV");
  t.SetOnNewRecord([](Table& table) {
    table.SetNumber("N", 99);
    table.SetIndexName("N");
  });
  t.Append();
  EXPECT_EQ(t.State(), TableState::Insert);
  EXPECT_EQ(t.IndexName(), "N");
  // The pending row is shown after the three posted rows, at position 3; the hook's writes do not
  // count as edits, so Modified stays false.
  EXPECT_EQ(t.PendingRow(), 3);
  EXPECT_FALSE(t.Modified());
  EXPECT_EQ(t.GetText("N"), "99");
  t.First();  // untouched: it goes
  EXPECT_EQ(t.RowCount(), 3);
}

TEST_F(DbaseTable, NewRecordDefaultsNotifyAndAreNotEdits) {
  Table t("TablaProf");
  Declare(t, "N");
  // The hook sets insertingSlot to 7 while it runs, so each field notification records whether it
  // came from inside the hook.
  int insertingSlot = -1;
  std::vector<std::pair<int, int>> fieldChanges;  // field, slot seen
  // The field index follows kProfFields: N is 0 and NOMBRE is 2.
  t.AddListener([&](Table&, const Notification& n) {
    if (n.change == Change::Field) fieldChanges.emplace_back(n.field, insertingSlot);
  });
  t.SetOnNewRecord([&](Table& table) {
    insertingSlot = 7;
    table.SetNumber("N", 70);
    table.SetText("NOMBRE", "Profesor");
    insertingSlot = -1;
  });
  t.Append();
  // Both defaults notified, and both did so while the hook ran.
  EXPECT_EQ(fieldChanges, (std::vector<std::pair<int, int>>{{0, 7}, {2, 7}}));
  EXPECT_FALSE(t.Modified());
  EXPECT_EQ(t.PendingRow(), 0);
  t.First();  // an untouched new row goes away
  EXPECT_EQ(t.RowCount(), 0);

  // Insert runs the same new-record hook, so N 70 and NOMBRE "Profesor" are filled again before
  // ABREV is typed.
  t.Insert();
  t.SetText("ABREV", "P70");
  t.First();  // a touched one is posted
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.GetText("NOMBRE"), "Profesor");
  EXPECT_EQ(t.GetText("ABREV"), "P70");
}

TEST_F(DbaseTable, DisabledControlsHoldNotificationsUntilTheLastEnable) {
  Table t, other;
  Declare(t, "N");
  Declare(other, "ABREV");
  Recorder heard(t), otherHeard(other);
  // Disabling nests: t is disabled twice and other once, and each needs as many enables as
  // disables.
  t.DisableControls();
  other.DisableControls();
  t.DisableControls();
  // These posts reach other too, but other is disabled, so it holds what it would have heard.
  for (int n = 1; n <= 3; ++n) AddProf(t, n, "X");
  t.First();
  t.Edit();
  // One level of disabling remains, so nothing is delivered yet.
  t.EnableControls();
  EXPECT_TRUE(heard.heard.empty());
  // The last enable delivers the held changes, collapsed into a single State and a single Rows
  // notification for the three posts and the edit.
  t.EnableControls();
  ASSERT_EQ(heard.heard.size(), 2u);
  EXPECT_EQ(heard.heard[0].change, Change::State) << "Browse before, Edit now";
  EXPECT_EQ(heard.heard[1].change, Change::Rows);
  EXPECT_TRUE(otherHeard.heard.empty());
  // other's held posts arrive as one Rows notification, and its view has all three rows.
  other.EnableControls();
  ASSERT_EQ(otherHeard.heard.size(), 1u);
  EXPECT_EQ(otherHeard.heard[0].change, Change::Rows);
  EXPECT_EQ(other.RowCount(), 3);
}

TEST_F(DbaseTable, ControlsWriteWhatTheyHoldBeforeAnEditIsPostedOrLeft) {
  Table t;
  Declare(t, "N");
  AddProf(t, 1, "P1");
  AddProf(t, 2, "P2");
  // A control with typed text not yet written, as an edit box holds it.
  std::string typed;
  // Acts as an edit box that writes its typed text into NOMBRE only when the table asks for the
  // controls' data.
  t.AddListener([&](Table& table, const Notification& n) {
    if (n.change == Change::UpdateData && !typed.empty()) table.SetText("NOMBRE", typed);
  });
  t.First();
  t.Edit();
  typed = "Ana";
  t.Next();  // leaving the row posts what the control wrote
  typed.clear();
  EXPECT_EQ(t.State(), TableState::Browse);
  // Leaving the row first asked for the controls' data, so "Ana" was posted into record 1.
  EXPECT_EQ(t.RowData(0).Text("NOMBRE"), "Ana");
  t.Edit();
  typed = "Luis";
  // Post asks for the controls' data too, so "Luis" reaches the second row.
  t.Post();
  EXPECT_EQ(t.RowData(1).Text("NOMBRE"), "Luis");

  // A bookmark reads its row wherever the view has it, and blanks once gone.
  const Table::Bookmark second = t.GetBookmark();
  // The filter hides P2, yet BookmarkData still reads that row through its bookmark.
  t.SetFilterText("ABREV='P1'");
  t.SetFiltered(true);
  EXPECT_EQ(t.BookmarkData(second).Text("ABREV"), "P2");
  ASSERT_TRUE(t.BookmarkValid(t.GetBookmark()));
  // With typed cleared the listener writes nothing; the filtered view holds only P1, which is
  // deleted.
  typed.clear();
  t.Delete();
  // Bookmarks here are record numbers: 1 is the deleted P1 row, 0 is no record and 99 is beyond
  // the file, and each reads as blank.
  EXPECT_EQ(t.BookmarkData(1).Text("ABREV"), "");
  EXPECT_EQ(t.BookmarkData(0).Text("ABREV"), "");
  EXPECT_EQ(t.BookmarkData(99).Text("ABREV"), "");
}

TEST_F(DbaseTable, TheSharedFileLivesWhileACursorIsOpen) {
  const std::string path = folder_.File("prof.dbf");
  Table a, b;
  Declare(a, "N");
  AddProf(a, 1, "A");
  // The open check finds the table under a different spelling of its name.
  EXPECT_TRUE(IsTableOpen(folder_.File("PROF.dbf")));
  // While any cursor holds the file, creating over it and deleting it are both refused.
  EXPECT_THROW(CreateTable(path, kProfFields), DbError);
  EXPECT_THROW(DeleteTable(path), DbError);

  // Emptying reaches every open cursor; the structure stays. Bookmarks of
  // the old rows lead nowhere, and an edit begun before is of a row gone: it
  // is not posted over the new row that took its number.
  Declare(b, "ABREV");
  // This row is record 2, and mark is its bookmark.
  AddProf(a, 3, "C");
  const Table::Bookmark mark = a.GetBookmark();
  a.First();
  // An edit of record 1 is pending when the table is emptied.
  a.Edit();
  a.SetText("ABREV", "OLD");
  // Emptying clears the rows of both open cursors and leaves a on no record.
  EmptyTable(path);
  EXPECT_EQ(a.RowCount(), 0);
  EXPECT_EQ(b.RowCount(), 0);
  EXPECT_EQ(a.RecNo(), 0u);
  // The new row takes record number 1, so mark's record 2 no longer exists and the stale edit of
  // the old record 1 must not land on it.
  AddProf(b, 2, "B");
  EXPECT_EQ(a.RowCount(), 1);
  EXPECT_FALSE(b.BookmarkValid(mark));
  EXPECT_FALSE(b.GotoBookmark(mark));
  EXPECT_FALSE(b.BookmarkValid(0xFFFFFFF0u));
  // Posting the stale edit throws; Cancel drops it and the new row keeps "B".
  EXPECT_THROW(a.Post(), DbError);
  a.Cancel();
  EXPECT_EQ(Column(b, "ABREV"), std::vector<std::string>{"B"});
  FlushTable(path);

  // Another program rewrites the file while a cursor is open: the open
  // cursors keep the copy they share; once all are closed it is read anew.
  a.Close();
  const std::string copy = folder_.File("copia.dbf");
  CreateTable(copy, kProfFields, kProfIndexes);
  {
    Table c;
    c.SetTableName(copy);
    c.Open();
    AddProf(c, 8, "NUEVO");
    AddProf(c, 9, "OTRO");
  }
  folder_.Write("prof.dbf", folder_.Read("copia.dbf"));
  // b still holds the shared copy, so reopening a sees one row and not the two in the rewritten
  // file.
  a.Open();
  EXPECT_EQ(a.RowCount(), 1);
  a.Close();
  b.Close();
  // With both closed nothing holds the table, and the next open reads the file anew.
  EXPECT_FALSE(IsTableOpen(path));
  a.Open();
  EXPECT_EQ(Column(a, "ABREV"), (std::vector<std::string>{"NUEVO", "OTRO"}));
  a.Close();

  // Deleting succeeds now that no cursor has the table open.
  DeleteTable(path);
  EXPECT_FALSE(platform::FileExists(path));
  try {
    a.Open();
    ADD_FAILURE() << "opened a deleted table";
  } catch (const DbError& e) {
    // The message names the table as declared, "Prof", with the .dbf extension added.
    EXPECT_NE(std::string(e.what()).find("Prof.dbf"), std::string::npos) << e.what();
  }
  // A failed open leaves the cursor inactive, and moving on it throws.
  EXPECT_FALSE(a.Active());
  EXPECT_THROW(a.First(), DbError);
}

TEST_F(DbaseTable, MisuseIsReportedNotObeyed) {
  Table t;
  // An empty index name means no active index, so the key search and range below must throw.
  Declare(t, "");
  AddProf(t, 1, "A");
  EXPECT_THROW(t.SetText("ABREV", "B"), DbError) << "not editing";
  EXPECT_THROW((void)t.FindKey("A"), DbError) << "no active index";
  EXPECT_THROW(t.SetRange("A", "B"), DbError);
  EXPECT_THROW(t.SetTableName("grup"), DbError) << "open";
  EXPECT_THROW(t.SetIndexName("NADA"), DbError);
  EXPECT_EQ(t.IndexName(), "");
  // The index names a field N that the table does not have, so it is refused before the file is
  // written.
  EXPECT_THROW(CreateTable(folder_.File("malo.dbf"), {FieldDef::Text("ABREV", 10)}, {{"N"}}), DbError);
  EXPECT_FALSE(platform::FileExists(folder_.File("malo.dbf"))) << "definitions are checked before writing";
  // Two field names that differ only in case are refused, as is a text field 300 wide.
  EXPECT_THROW(CreateTable(folder_.File("malo.dbf"), {FieldDef::Text("A", 10), FieldDef::Text("a", 5)}), DbError);
  EXPECT_THROW(CreateTable(folder_.File("malo.dbf"), {FieldDef::Text("A", 300)}), DbError);
}

// Two cursors on one file, driven by random operations and compared after
// each step with a plain list of rows.
TEST(DbaseTableModel, TwoCursorsAgreeWithAPlainReference) {
  // Covers every operation by comparing each cursor with a model computed from a plain map, so no
  // expected value is written by hand.
  TempFolder folder;
  const std::string path = folder.File("modelo.dbf");
  // GA orders by GRP+ABREV padded to 2 and 4; NDESC orders by N descending.
  CreateTable(path, {FieldDef::SmallInt("N"), FieldDef::Text("ABREV", 4), FieldDef::Text("GRP", 2)},
              {{"N"}, {"ABREV"}, {"GA", "GRP+ABREV"}, {"NDESC", "N", true}});
  struct Row {
    std::string n;  // "" is blank
    std::string abrev;
    std::string grp;
  };
  // Appends take the next record number and deletes free none, so records always equals the last
  // number handed out.
  std::map<std::uint32_t, Row> reference;  // live rows by record number
  std::uint32_t records = 0;

  const std::vector<std::string> indexes = {"", "N", "ABREV", "GA", "NDESC"};
  // Blank, case variants and a byte above the letters test byte order and trailing-blank
  // comparison.
  const std::vector<std::string> abrevs = {"", "A", "Ab", "B", "Z", "\xD1", "a"};
  const std::vector<std::string> grps = {"", "1", "2"};
  struct FilterCase {
    std::string text;
    std::function<bool(const Row&)> test;
  };
  const std::vector<FilterCase> filters = {
      {"", [](const Row&) { return true; }},
      {"ABREV='A'", [](const Row& r) { return r.abrev == "A"; }},
      {"GRP<>'1'", [](const Row& r) { return r.grp != "1"; }},
      {"N='3' OR ABREV=''", [](const Row& r) { return r.n == "3" || r.abrev.empty(); }},
      {"(ABREV='Z' OR ABREV='Ab') AND GRP='2'", [](const Row& r) { return (r.abrev == "Z" || r.abrev == "Ab") && r.grp == "2"; }},
  };
  // Blank-pads (or cuts) to the field width, the form in which text keys compare.
  const auto pad = [](std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
  };
  // A blank N counts as 0.
  const auto number = [](const Row& r) { return r.n.empty() ? 0.0 : std::stod(r.n); };
  // The sort key of a row, as text (padded) or number.
  const auto keyOf = [&](const std::string& index, const Row& r) -> std::pair<double, std::string> {
    // A pair compares its number first and its text second, and only one of the two varies for any
    // given index.
    if (index == "N" || index == "NDESC") return {number(r), ""};
    if (index == "ABREV") return {0, pad(r.abrev, 4)};
    return {0, pad(r.grp, 2) + pad(r.abrev, 4)};
  };
  struct CursorModel {
    std::string index;
    // An empty index means record order, the first filter passes every row, and no range is the
    // start state of both cursors.
    int filter = 0;
    std::optional<std::pair<std::string, std::string>> range;  // as keys: texts or numbers in text
  };
  // Range bounds become keys the same way rows do: numbers through LeadingNumber, texts padded to
  // 4 for ABREV or 6 for GA.
  const auto keyOfText = [&](const std::string& index, const std::string& text) -> std::pair<double, std::string> {
    if (index == "N" || index == "NDESC") return {LeadingNumber(text), ""};
    return {0, pad(text, index == "ABREV" ? 4 : 6)};
  };
  const auto expectedView = [&](const CursorModel& m) {
    std::vector<std::uint32_t> view;
    for (const auto& [recno, row] : reference) {
      if (!filters[m.filter].test(row)) continue;
      // A range counts only with an index, matching the refusal of SetRange without one.
      if (m.range && !m.index.empty()) {
        const auto key = keyOf(m.index, row);
        if (key < keyOfText(m.index, m.range->first) || keyOfText(m.index, m.range->second) < key) continue;
      }
      view.push_back(recno);
    }
    if (!m.index.empty()) {
      // The stable sort leaves equal keys in record-number order, and reversing the comparison for
      // NDESC still keeps ties ascending.
      std::stable_sort(view.begin(), view.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto ka = keyOf(m.index, reference[a]), kb = keyOf(m.index, reference[b]);
        return m.index == "NDESC" ? kb < ka : ka < kb;
      });
    }
    return view;
  };

  Table cursors[2];
  CursorModel models[2];
  for (Table& c : cursors) {
    c.SetTableName(path);
    c.Open();
  }
  // The fixed seed makes every run take the same steps, so a failing step number can be replayed.
  std::mt19937 random(20240611);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto randomRow = [&] {
    // N is blank one time in four, otherwise 0 to 7, so duplicate and blank keys are frequent.
    Row r{pick(4) == 0 ? "" : std::to_string(pick(8)), abrevs[pick(static_cast<int>(abrevs.size()))],
          grps[pick(static_cast<int>(grps.size()))]};
    return r;
  };
  // Every field, N included, is written as text.
  const auto write = [](Table& c, const Row& r) {
    c.SetText("N", r.n);
    c.SetText("ABREV", r.abrev);
    c.SetText("GRP", r.grp);
  };

  for (int step = 0; step < 3000; ++step) {
    const int who = pick(2);
    Table& c = cursors[who];
    CursorModel& m = models[who];
    // Taken before the step, to check afterwards that a change through this cursor did not move
    // the other one.
    const std::uint32_t otherRecno = cursors[1 - who].RecNo();
    // Cases 0–1 and 2–3 share bodies, so appends and edits are each twice as likely as the other
    // operations.
    switch (pick(9)) {
      case 0:
      case 1: {  // append
        const Row r = randomRow();
        c.Append();
        write(c, r);
        c.Post();
        reference[++records] = r;
        const std::vector<std::uint32_t> view = expectedView(m);
        // The check applies only when the new row passes this cursor's filter and range.
        if (std::find(view.begin(), view.end(), records) != view.end()) {
          ASSERT_EQ(c.RecNo(), records) << "the cursor stays on the row it posted";
        }
        break;
      }
      case 2:
      case 3: {  // edit a row of this cursor's view, often the other cursor's row
        if (c.IsEmpty()) break;
        // Often edits the row the other cursor is on; this falls back to a random row when that
        // record is not in this cursor's view.
        if (pick(2) == 0 || !c.GotoBookmark(otherRecno)) {
          ASSERT_TRUE(c.GoToRow(pick(c.RowCount())));
        }
        const std::uint32_t recno = c.RecNo();
        const Row r = randomRow();
        c.Edit();
        write(c, r);
        c.Post();
        reference[recno] = r;
        break;
      }
      case 4: {  // delete
        if (c.IsEmpty()) break;
        const int row = pick(c.RowCount());
        ASSERT_TRUE(c.GoToRow(row));
        const std::uint32_t recno = c.RecNo();
        // After deleting, the cursor stays at the same position, now the next row, or moves to the
        // new last row; Eof is set only when the last row went, so with 5 rows deleting position 4
        // leaves it at position 3.
        const int count = c.RowCount();
        c.Delete();
        reference.erase(recno);
        EXPECT_EQ(c.Row(), row < count - 1 ? row : count - 2) << "the next row, or the new last";
        EXPECT_EQ(c.Eof(), row == count - 1);
        break;
      }
      case 5: {  // a new row that is cancelled
        // A cancelled insert changes nothing, so the reference is left alone.
        c.Insert();
        write(c, randomRow());
        c.Cancel();
        break;
      }
      case 6:
        m.index = indexes[pick(static_cast<int>(indexes.size()))];
        c.SetIndexName(m.index);
        // The model expects a new index to drop any range set on the old one.
        m.range.reset();
        break;
      case 7:
        m.filter = pick(static_cast<int>(filters.size()));
        c.SetFilterText(filters[m.filter].text);
        c.SetFiltered(true);
        break;
      case 8:
        // No index means no range can be set, so the range is cancelled instead.
        if (m.index.empty() || pick(3) == 0) {
          c.CancelRange();
          m.range.reset();
        } else {
          const bool numeric = m.index == "N" || m.index == "NDESC";
          // low may exceed high, which must give an empty view.
          std::string low = numeric ? std::to_string(pick(8)) : abrevs[pick(static_cast<int>(abrevs.size()))];
          std::string high = numeric ? std::to_string(pick(8)) : abrevs[pick(static_cast<int>(abrevs.size()))];
          if (m.index == "GA") {
            // GA keys start with the padded group, so each bound gets a padded group in front.
            low = pad(grps[pick(3)], 2) + low;
            high = pad(grps[pick(3)], 2) + high;
          }
          c.SetRange(low, high);
          m.range.emplace(low, high);
        }
        break;
    }
    // After every step both cursors must show exactly the model's records in its order, with their
    // values and a current row inside the view.
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + ", cursor " + std::to_string(i));
      const std::vector<std::uint32_t> expected = expectedView(models[i]);
      std::vector<std::uint32_t> actual;
      for (int r = 0; r < cursors[i].RowCount(); ++r) actual.push_back(cursors[i].RowRecNo(r));
      ASSERT_EQ(actual, expected);
      for (int r = 0; r < cursors[i].RowCount(); ++r) {
        const RecordView row = cursors[i].RowData(r);
        const Row& want = reference[actual[static_cast<std::size_t>(r)]];
        ASSERT_EQ(row.Text("N"), want.n);
        ASSERT_EQ(row.Text("ABREV"), want.abrev);
      }
      if (expected.empty()) {
        // An empty view has no current row, reported as -1.
        ASSERT_EQ(cursors[i].Row(), -1);
      } else {
        ASSERT_GE(cursors[i].Row(), 0);
        ASSERT_LT(cursors[i].Row(), cursors[i].RowCount());
        ASSERT_EQ(cursors[i].RecNo(), expected[static_cast<std::size_t>(cursors[i].Row())]);
      }
    }
    // Changes through one cursor leave the other on its row while the row
    // stays in its view, even when the change moved that row.
    const std::vector<std::uint32_t> otherView = expectedView(models[1 - who]);
    // A record number of 0 means the other cursor had no row before the step.
    if (otherRecno != 0 && std::find(otherView.begin(), otherView.end(), otherRecno) != otherView.end()) {
      ASSERT_EQ(cursors[1 - who].RecNo(), otherRecno) << "step " << step;
    }
  }
  // More than 50 live rows at the end shows the run built up a table and did not stay near empty.
  EXPECT_GT(reference.size(), 50u);
}
