// The data window's tables and the model kept in step row by row, without
// the widgets: the connection shown laid out afresh after a line edited on
// its page, the data set edited only by a row really changed, and a long
// random run of edits, renames, orders and moves over both views of the
// lines compared with the model after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/entity_pages.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "window_cycle_fixture.h"

namespace {

class SyncWindow : public DataWindowCycle {
 public:
  using DataWindowCycle::DataWindowCycle;
  using DataWindowCycle::SetPage;
};

class RecordSyncTest : public WindowCycleFixture<SyncWindow> {
 protected:
  // The lines of row 0 of a connection's layout, column by column.
  static std::vector<int32_t> FirstRow(int connection) {
    std::vector<int32_t> cells;
    for (int k = 0; k < Model().Connections[connection].Columns; ++k) {
      cells.push_back(Model().GetConnectionCell(connection, 0, k)->Line);
    }
    return cells;
  }
  // Moves the second unit of row 0 beside the first, as the connection
  // panel lets the user do.
  static void Rearrange(int connection) {
    std::swap(*Model().GetConnectionCell(connection, 0, 1), *Model().GetConnectionCell(connection, 0, 2));
    NumberConnectionBlocks(connection);
  }
  static void Post(dbase::Table& table, const char* field, const std::string& text) {
    table.Edit();
    table.SetText(field, text);
    table.Post();
  }
};

}  // namespace

TEST_F(RecordSyncTest, ALineEditedOnTheConnectionsPageLaysItsConnectionOutAfresh) {
  // Connections 12 and 13: a line of two separate units beside one of two
  // units together.
  for (const int connection : {12, 13}) {
    AddLine({.subject = "MAT", .group = "1A", .teacher = "P1", .connected = "1.1", .ncon = connection});
    AddLine({.subject = "LEN", .group = "1B", .teacher = "P2", .connected = "11", .ncon = connection});
  }
  MakeWindow();
  TimetableModel& model = Model();
  const std::vector<int32_t> laidOut = FirstRow(12);
  for (const int connection : {12, 13}) Rearrange(connection);
  const std::vector<int32_t> arranged = FirstRow(12);
  const std::vector<int32_t> arranged13 = FirstRow(13);
  ASSERT_NE(arranged, laidOut);
  model.KeysPending = true;
  ASSERT_EQ(ResolveKeys(), 1);
  ASSERT_EQ(FirstRow(12), arranged) << "a hand-made arrangement is kept";

  // On the connections page, standing on 12: a line of 12 edited and
  // posted in the view lays 12 out afresh; 13 keeps its arrangement.
  window_->SetPage(DataPage::TabConex);
  GoTo(data_->TablaConex, "ABREV", "012");
  ASSERT_TRUE(window_->ShowConnectionLines());
  dbase::Table& view = data_->TablaAsigEstruct;
  ASSERT_EQ(view.RowCount(), 2);
  Post(view, "NALUM", "21");
  EXPECT_EQ(model.SubjectLines[static_cast<std::size_t>(view.GetInteger("ID"))].NALUM, 21);
  EXPECT_EQ(FirstRow(12), laidOut);
  EXPECT_EQ(FirstRow(13), arranged13);
  EXPECT_EQ(FreshLayoutConnection, NoEntry);

  // Elsewhere conex.dbf's row is no connection the user sees: a line
  // edited on the lines page keeps 12 as it was arranged.
  Rearrange(12);
  model.KeysPending = true;
  ASSERT_EQ(ResolveKeys(), 1);
  window_->SetPage(DataPage::TabAsig);
  window_->TabAsigShow();
  GoTo(data_->TablaAsig, "SESICON", "11");
  Post(data_->TablaAsig, "NALUM", "22");
  ASSERT_EQ(ResolveKeys(), 1);
  EXPECT_EQ(FirstRow(12), arranged);
}

TEST_F(RecordSyncTest, OnlyARowReallyChangedEditsTheDataSet) {
  MakeWindow();
  window_->ShowEntityLines(EntityTable::Teachers);
  struct Case {
    const char* what;
    dbase::Table* table;
    const char* field;
  } cases[] = {
      {"a subject name", &data_->TablaNomAsg, "NOMBRE"},
      {"a teacher", &data_->TablaProf, "NOMBRE"},
      {"a line", &data_->TablaAsig, "NALUM"},
      {"a line in the view", &data_->TablaAsigEstruct, "EDIFICIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbase::Table& table = *c.table;
    table.First();
    if (table.FieldIndex("ABREV") >= 0 && table.GetText("ABREV") == "*") table.Next();
    const std::string before = table.GetText(c.field);
    UnsavedEdits = false;
    window_->DataChangedFlag = 0;
    // Written as it was: typed, but no change.
    table.Edit();
    table.SetText(c.field, before);
    EXPECT_FALSE(UnsavedEdits);
    table.Post();
    EXPECT_FALSE(UnsavedEdits);
    EXPECT_EQ(window_->DataChangedFlag, 0);
    // Changed: while it is typed already, and once posted.
    table.Edit();
    table.SetText(c.field, before == "7" ? "8" : "7");
    EXPECT_TRUE(UnsavedEdits);
    table.Post();
    EXPECT_EQ(window_->DataChangedFlag, 1);
  }
}

namespace {

// The model against the working tables, read through cursors of their own:
// every row names a record in use that holds what the row shows, every
// record in use has one row, and the line view shows the lines of the
// teacher current in the teachers' table.
void ExpectModelAndTablesEqual(TDataMod& d, bool numbersFollow) {
  TimetableModel& model = Model();
  const auto read = [](const dbase::Table& component, const char* index) {
    auto table = std::make_unique<dbase::Table>("Comparison");
    table->SetTableName(component.Path());
    table->SetIndexName(index);
    table->Open();
    return table;
  };

  std::map<int, int> lineRows;
  const auto lines = read(d.TablaAsig, "");
  for (int r = 0; r < lines->RowCount(); ++r) {
    const dbase::RecordView row = lines->RowData(r);
    const int id = static_cast<int>(row.Integer("ID"));
    ASSERT_TRUE(id >= 0 && id < model.SubjectLineCount) << "row " << r << " names " << id;
    ++lineRows[id];
    const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(id)];
    ASSERT_EQ(line.ID, id);
    SCOPED_TRACE("line " + std::to_string(id));
    EXPECT_EQ(row.Text("ASIG"), FieldText(line.ASIG));
    EXPECT_EQ(row.Text("GRUP"), FieldText(line.GRUP));
    EXPECT_EQ(row.Text("PROF"), FieldText(line.PROF));
    EXPECT_EQ(row.Text("AULA0"), FieldText(line.AULA[0]));
    EXPECT_EQ(row.Text("SESI"), FieldText(line.SESI));
    EXPECT_EQ(row.Integer("NALUM"), line.NALUM);
    EXPECT_EQ(row.Text("EDIFICIO"), line.EDIFICIO ? std::string(1, line.EDIFICIO) : std::string());
    if (numbersFollow) {
      EXPECT_EQ(row.Integer("N"), model.SubjectLineDerived[static_cast<std::size_t>(id)].DisplayRow);
    }
  }
  for (int i = 0; i < model.SubjectLineCount; ++i) {
    if (model.SubjectLines[static_cast<std::size_t>(i)].ID != NoEntry) {
      EXPECT_EQ(lineRows[i], 1) << "line " << i;
    }
  }

  const auto names = read(d.TablaNomAsg, "");
  int named = 0;
  for (int r = 0; r < names->RowCount(); ++r, ++named) {
    const dbase::RecordView row = names->RowData(r);
    const SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(row.Integer("ID"))];
    EXPECT_EQ(row.Text("ABREV"), FieldText(name.ABREV));
    EXPECT_EQ(row.Text("NOMBRE"), FieldText(name.NOMBRE));
  }
  int names_in_use = 0;
  for (int i = 0; i < model.SubjectNameCount; ++i) names_in_use += model.SubjectNames[static_cast<std::size_t>(i)].ID != NoEntry;
  EXPECT_EQ(named, names_in_use);

  for (const EntityTable kind : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    const auto entities = read(EntityTableOf(d, kind), "");
    int rows = 0;
    for (int r = 0; r < entities->RowCount(); ++r) {
      const dbase::RecordView row = entities->RowData(r);
      const long long id = row.Integer("ID");
      if (row.IsBlank("ID") || id < 0 || id >= TimetableModel::Capacity(kind)) continue;
      ++rows;
      EXPECT_EQ(row.Text("ABREV"), FieldText(model.Table(kind)[static_cast<std::size_t>(id)].ABREV));
    }
    int inUse = 0;
    for (int i = 0; i < model.Count(kind); ++i) inUse += model.Table(kind)[static_cast<std::size_t>(i)].ID != NoEntry;
    EXPECT_EQ(rows, inUse);
  }

  // The view: the lines of the teacher shown, and only those.
  const std::string teacher = d.TablaProf.GetText("ABREV");
  std::vector<long long> shown;
  for (int r = 0; r < d.TablaAsigEstruct.RowCount(); ++r) shown.push_back(d.TablaAsigEstruct.RowData(r).Integer("ID"));
  std::vector<long long> expected;
  for (int r = 0; r < lines->RowCount(); ++r) {
    if (lines->RowData(r).Text("PROF") == teacher) expected.push_back(lines->RowData(r).Integer("ID"));
  }
  std::sort(shown.begin(), shown.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected) << "the lines of " << teacher;
}

}  // namespace

TEST_F(RecordSyncTest, AThousandRandomEditsRenamesOrdersAndMovesKeepTheModelAndTheTablesEqual) {
  // Thirty lines more over the school's teachers, groups and rooms.
  std::mt19937 random(44);
  const auto pick = [&](const std::vector<std::string>& texts) { return texts[random() % texts.size()]; };
  const std::vector<std::string> subjects = {"MAT", "LEN", "FIS", "EF"};
  const std::vector<std::string> groups = {"1A", "1B", "2A"};
  const std::vector<std::string> rooms = {"A1", "A2", "LAB"};
  for (int i = 0; i < 30; ++i) {
    AddLine({.subject = pick(subjects), .group = pick(groups), .teacher = "P" + std::to_string(1 + i % 3),
             .room = pick(rooms), .hours = "1", .sessions = "1"});
  }
  MakeWindow();
  TDataMod& d = *data_;
  dbase::Table& lines = d.TablaAsig;
  dbase::Table& view = d.TablaAsigEstruct;
  window_->SetPage(DataPage::TabProfes);
  window_->ShowEntityLines(EntityTable::Teachers);

  // The two cursors on the lines, and where each may be ordered from.
  struct Cursor {
    dbase::Table* table;
    DataPage page;
  };
  const Cursor cursors[] = {{&lines, DataPage::TabAsig}, {&view, DataPage::TabProfes}};
  const std::vector<std::string> titles = {"PROF", "GRUP", "AULA0", "ASIG", "NALUM", "SESI", "N", "EDIFICIO"};
  const std::vector<std::string> letters = {"", "A", "B", "C"};
  int renamed = 0;
  std::map<std::string, int> done;
  // The edit left pending, and its step.
  struct Pending {
    dbase::Table* table = nullptr;
    long long id = 0;
    std::string value;
    const char* field = "";
    int step = -1;
  } pending;
  for (int step = 0; step < 1000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    bool numbersFollow = false;
    bool renamedNow = false;
    const Cursor& cursor = cursors[random() % 2];
    dbase::Table& table = *cursor.table;
    switch (random() % 6) {
      case 0:
      case 1: {
        // An edit, posted, cancelled, or left pending for the next step to
        // end as it moves.
        if (table.IsEmpty()) break;
        // (A row posted as the cursor leaves it may leave the view.)
        static_cast<void>(table.GoToRow(static_cast<int>(random() % table.RowCount())));
        if (table.IsEmpty()) break;
        table.Edit();
        const char* typed = "";
        switch (random() % 4) {
          case 0: table.SetText(typed = "NALUM", std::to_string(random() % 40)); break;
          case 1: table.SetText(typed = "EDIFICIO", pick(letters)); break;
          case 2: table.SetText(typed = "ASIG", pick(subjects)); break;
          case 3: table.SetText(typed = "PROF", "P" + std::to_string(1 + random() % 3)); break;
        }
        const unsigned end = random() % 3;
        if (end == 0) table.Post();
        if (end == 1) table.Cancel();
        if (end == 2) pending = {&table, table.GetInteger("ID"), table.GetText(typed), typed, step};
        ++done["edit"];
        break;
      }
      case 2: {
        // A teacher, group, room or subject name renamed, through its own
        // table.
        const unsigned which = random() % 4;
        dbase::Table& records = which == 3 ? d.TablaNomAsg
                                           : EntityTableOf(d, which == 0   ? EntityTable::Teachers
                                                                : which == 1 ? EntityTable::Groups
                                                                             : EntityTable::Rooms);
        const dbase::Table::Bookmark back = records.GetBookmark();
        ASSERT_TRUE(records.GoToRow(static_cast<int>(random() % records.RowCount())));
        if (&records == &d.TablaNomAsg) window_->SetPage(DataPage::TabNomAsg);
        if (records.GetText("ABREV") != "*") Post(records, "ABREV", "R" + std::to_string(++renamed));
        if (&records == &d.TablaNomAsg) {
          // Back on the teachers' page, which shows its lines again.
          window_->SetPage(DataPage::TabProfes);
          window_->ShowEntityLines(EntityTable::Teachers);
        } else if (&records == &d.TablaProf) {
          window_->EntityRowChanged(EntityTable::Teachers);
        } else if (back != 0) {
          ASSERT_TRUE(records.GotoBookmark(back));
        }
        renamedNow = true;
        ++done["rename"];
        break;
      }
      case 3: {
        // A click on a title of the cursor's grid.
        window_->SetPage(cursor.page);
        dbase::Table* const active = std::exchange(window_->ActiveDataSet, &table);
        const std::string ordered = window_->OrderByTitle(pick(titles));
        window_->ActiveDataSet = active;
        window_->SetPage(DataPage::TabProfes);
        numbersFollow = !ordered.empty() && cursor.table == &lines && !lines.Filtered();
        ++done["order"];
        break;
      }
      default: {
        // Moves: the teacher shown (the view follows it), or a cursor.
        if (random() % 2 == 0) {
          dbase::Table& teachers = d.TablaProf;
          ASSERT_TRUE(teachers.GoToRow(static_cast<int>(random() % teachers.RowCount())));
          window_->EntityRowChanged(EntityTable::Teachers);
        } else if (!table.IsEmpty()) {
          static_cast<void>(table.GoToRow(static_cast<int>(random() % table.RowCount())));
        }
        ++done["move"];
        break;
      }
    }
    // A row left being edited is posted when something moves off it, and
    // never dropped (unless a rename in the same step changed it again).
    if (pending.table && pending.step != step &&
        (pending.table->State() != dbase::TableState::Edit || pending.table->GetInteger("ID") != pending.id)) {
      if (!renamedNow) {
        const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(pending.id)];
        const std::string field = pending.field;
        const std::string stored = field == "NALUM"  ? std::to_string(line.NALUM)
                                   : field == "EDIFICIO" ? (line.EDIFICIO ? std::string(1, line.EDIFICIO) : std::string())
                                   : field == "ASIG" ? std::string(FieldText(line.ASIG))
                                                     : std::string(FieldText(line.PROF));
        EXPECT_EQ(stored, pending.value) << "the edit of line " << pending.id << " in " << field;
      }
      pending = {};
    }
    ExpectModelAndTablesEqual(d, numbersFollow);
    if (HasFailure()) return;
  }
  for (const char* kind : {"edit", "rename", "order", "move"}) EXPECT_GT(done[kind], 100) << kind;
}
