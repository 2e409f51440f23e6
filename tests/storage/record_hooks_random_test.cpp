// A random run of the data window's row operations over the fixture school:
// appends, edits and deletes of subject names, teachers, groups, rooms,
// teachers'-subject rows and subject lines, the lines through both of their
// cursors (the lines tab and the line view of one teacher), deletes answered
// Yes or No at random. After every step a comparison that reads the tables
// through cursors of its own and walks the model independently finds the two
// in step: one row per record in use, the same keys, counts one past the
// last slot in use, no reference to anything gone, and a valid timetable.
// A placed "*" session keeps the teacher it was given until the next
// generation chooses again from the teachers'-subject rows as they are then
// (the window commits an edited row into the model and leaves the timetable
// alone), so between generations its choice may be one the edited row no
// longer offers; right after each generation every choice must be one it
// offers. The run goes over a table of seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/session_building.h"
#include "platform/dbase_error.h"
#include "platform/dbase_filter.h"
#include "platform/dbase_table.h"
#include "record_hooks_fixture.h"

namespace {

using platform::MessageAnswer;

// The rows of a working table as a separate cursor reads them.
std::vector<std::map<std::string, std::string>> ReadRows(const char* file, const std::vector<std::string>& fields) {
  dbase::Table table("Comprobar");
  table.SetDatabaseName(DatabaseRozedu);
  table.SetTableName(file);
  table.Open();
  std::vector<std::map<std::string, std::string>> rows;
  for (int r = 0; r < table.RowCount(); ++r) {
    const dbase::RecordView row = table.RowData(r);
    std::map<std::string, std::string>& values = rows.emplace_back();
    values["ID"] = row.IsBlank("ID") ? "" : row.Text("ID");
    for (const std::string& field : fields) values[field] = row.Text(field);
  }
  return rows;
}

class Comparison {
 public:
  // `choicesSettled`: a generation has just chosen the "*" teachers.
  std::string Problems(bool choicesSettled = false) {
    TimetableModel& m = Model();
    CompareTable("Nomasg.dbf", m.SubjectNames, SubjectNameCapacity, m.SubjectNameCount, {"ABREV"},
                 [](const SubjectNameRecord& r) { return std::vector<std::string>{std::string(FieldText(r.ABREV))}; });
    for (auto [file, kind] : {std::pair{"prof.dbf", EntityTable::Teachers}, std::pair{"grup.DBF", EntityTable::Groups},
                              std::pair{"aula.DBF", EntityTable::Rooms}}) {
      CompareTable(file, m.Table(kind), TimetableModel::Capacity(kind), m.Count(kind), {"ABREV"},
                   [](const EntityRecord& r) { return std::vector<std::string>{std::string(FieldText(r.ABREV))}; });
    }
    CompareTable("asig.dbf", m.SubjectLines, SubjectLineCapacity, m.SubjectLineCount,
                 {"ASIG", "GRUP", "PROF", "AULA0", "AULA1", "AULA2", "AULA3", "AULA4"}, [](const SubjectLineRecord& r) {
                   std::vector<std::string> keys = {std::string(FieldText(r.ASIG)), std::string(FieldText(r.GRUP)),
                                                    std::string(FieldText(r.PROF))};
                   for (const auto& room : r.AULA) keys.emplace_back(FieldText(room));
                   return keys;
                 });
    std::vector<std::string> teacherSubjectFields = {"ASIG"};
    for (int k = 1; k <= 10; ++k) teacherSubjectFields.push_back("PR" + std::to_string(k));
    CompareTable("AsigProf.DBF", m.TeacherSubjects, TeacherSubjectCapacity, m.TeacherSubjectCount,
                 teacherSubjectFields, [](const TeacherSubjectRecord& r) {
                   std::vector<std::string> keys = {std::string(FieldText(r.ASIG))};
                   for (const auto& teacher : r.PR) keys.emplace_back(FieldText(teacher));
                   return keys;
                 });
    CompareReferences();
    for (const TimetableFinding& finding : ValidateTimetable().Findings) {
      if (finding.Kind == FindingKind::ChoiceNotAllowed && !choicesSettled) continue;
      problems_ << FindingKindName(finding.Kind) << ": " << finding.Text << "\n";
    }
    return problems_.str();
  }

 private:
  template <typename Record, typename Keys>
  void CompareTable(const char* file, const std::vector<Record>& records, int capacity, int32_t count,
                    const std::vector<std::string>& fields, Keys keys) {
    std::set<int> ids;
    for (const auto& row : ReadRows(file, fields)) {
      const int id = row.at("ID").empty() ? -1 : std::stoi(row.at("ID"));
      if (id < 0 || id >= capacity || !ids.insert(id).second || records[id].ID != id) {
        problems_ << file << ": row ID '" << row.at("ID") << "' names no record of its own\n";
        continue;
      }
      const std::vector<std::string> expected = keys(records[id]);
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (row.at(fields[f]) != expected[f]) {
          problems_ << file << " ID " << id << ": " << fields[f] << " '" << row.at(fields[f]) << "', record '"
                    << expected[f] << "'\n";
        }
      }
    }
    int highest = -1;
    for (int i = 0; i < capacity; ++i) {
      if (records[i].ID == NoEntry) continue;
      highest = i;
      if (!ids.contains(i)) problems_ << file << ": record " << i << " has no row\n";
    }
    if (count != highest + 1) problems_ << file << ": count " << count << ", last slot in use " << highest << "\n";
  }

  static bool Live(EntityTable kind, int32_t index) {
    const EntityRecord* record = Model().GetEntity(kind, index);
    return record && record->ID == index;
  }

  // NoEntry, ToBeChosen, or an entity in use.
  void CheckEntity(EntityTable kind, int32_t index, const char* what, int owner) {
    if (index == NoEntry || index == ToBeChosen || Live(kind, index)) return;
    problems_ << what << " of " << owner << " names " << index << ", which is gone\n";
  }

  // A text that names an entity names one in use ("*" and "" name none).
  void CheckText(EntityTable kind, std::string_view text, const char* what, int owner) {
    if (text.empty() || text == "*") return;
    const std::vector<EntityRecord>& records = Model().Table(kind);
    for (int i = 0; i < TimetableModel::Capacity(kind); ++i) {
      if (records[i].ID == i && FieldText(records[i].ABREV) == text) return;
    }
    problems_ << what << " of " << owner << " is '" << text << "', which is gone\n";
  }

  void CompareReferences() {
    TimetableModel& m = Model();
    for (int i = 0; i < SubjectLineCapacity; ++i) {
      const SubjectLineRecord& line = m.SubjectLines[i];
      if (line.ID == NoEntry) continue;
      if (line.SubjectNameIndex != NoEntry &&
          (m.SubjectNames[line.SubjectNameIndex].ID != line.SubjectNameIndex ||
           FieldText(m.SubjectNames[line.SubjectNameIndex].ABREV) != FieldText(line.ASIG))) {
        problems_ << "line " << i << ": subject index " << line.SubjectNameIndex << " is not its ASIG\n";
      }
      CheckEntity(EntityTable::Groups, line.GroupIndex, "group index", i);
      CheckEntity(EntityTable::Teachers, line.TeacherIndex, "teacher index", i);
      CheckEntity(EntityTable::Rooms, line.RoomIndex, "room index", i);
      CheckText(EntityTable::Groups, FieldText(line.GRUP), "GRUP", i);
      CheckText(EntityTable::Teachers, FieldText(line.PROF), "PROF", i);
      for (const auto& room : line.AULA) CheckText(EntityTable::Rooms, FieldText(room), "AULA", i);
    }
    for (int i = 0; i < TeacherSubjectCapacity; ++i) {
      const TeacherSubjectRecord& row = m.TeacherSubjects[i];
      if (row.ID == NoEntry) continue;
      for (int k = 0; k < 10; ++k) {
        CheckEntity(EntityTable::Teachers, row.TeacherIndexes[k], "teachers'-subject teacher", i);
        CheckText(EntityTable::Teachers, FieldText(row.PR[k]), "teachers'-subject PR", i);
      }
    }
    for (int i = 0; i <= m.LastSessionIndex; ++i) {
      const SessionRecord& s = m.Sessions[i];
      if (IsRealSession(s) && m.SubjectLines[s.Line].ID != s.Line) problems_ << "session " << i << ": line gone\n";
      if (s.SubjectName != NoEntry && m.SubjectNames[s.SubjectName].ID != s.SubjectName) {
        problems_ << "session " << i << ": subject name gone\n";
      }
      CheckEntity(EntityTable::Groups, s.Group, "session group", i);
      CheckEntity(EntityTable::Groups, s.GroupOverride, "session group override", i);
      for (int32_t teacher : {s.Teacher, s.ChosenTeacher, s.SavedTeacher, s.TeacherOverride}) {
        CheckEntity(EntityTable::Teachers, teacher, "session teacher", i);
      }
      for (int32_t room : {s.Room, s.ChosenRoom, s.SavedRoom, s.RoomOverride}) {
        CheckEntity(EntityTable::Rooms, room, "session room", i);
      }
    }
    for (const EntityNoteRecord& note : m.EntityNotes) {
      if (note.EntityId == NoEntry) continue;
      const EntityTable kind = note.NoteKind == 'P' ? EntityTable::Teachers
                               : note.NoteKind == 'G' ? EntityTable::Groups
                                                      : EntityTable::Rooms;
      CheckEntity(kind, note.EntityId, "note", 0);
    }
  }

  std::ostringstream problems_;
};

class RecordHooksRandomRun : public RecordHooksTest, public testing::WithParamInterface<unsigned> {
 protected:
  // The abbreviation of a random record in use of the table ("" when none).
  template <typename Record>
  std::string AnyAbbrev(const std::vector<Record>& records, int capacity) {
    std::vector<std::string> found;
    for (int i = 0; i < capacity; ++i) {
      if (records[i].ID == i) found.emplace_back(FieldText(records[i].ABREV));
    }
    if (found.empty()) return "";
    return found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(random_)];
  }
  std::string AnyEntity(EntityTable kind) { return AnyAbbrev(Model().Table(kind), TimetableModel::Capacity(kind)); }
  std::string AnyName() { return AnyAbbrev(Model().SubjectNames, SubjectNameCapacity); }

  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Puts the cursor on a random row; false when the table has none.
  bool AnyRow(dbase::Table& table) { return table.RowCount() > 0 && table.GoToRow(Below(table.RowCount())); }

  // The user fills a new or edited line and moves on; the window commits it.
  void FillLine(dbase::Table& lines, bool keepTeacher) {
    lines.SetText("ASIG", AnyName());
    lines.SetText("GRUP", AnyEntity(EntityTable::Groups));
    if (!keepTeacher) lines.SetText("PROF", AnyEntity(EntityTable::Teachers));
    lines.SetText("AULA0", AnyEntity(EntityTable::Rooms));
    lines.SetText("AULA1", Below(3) == 0 ? AnyEntity(EntityTable::Rooms) : std::string());
    lines.SetText("NHORAS", "2");
    lines.SetText("SESI", "11");
    lines.Post();
    window_.StoreLineRow(lines);
  }

  void FillTeacherSubject(dbase::Table& rows) {
    rows.SetText("ASIG", AnyName());
    for (int k = 1; k <= 3; ++k) rows.SetText("PR" + std::to_string(k), AnyEntity(EntityTable::Teachers));
    rows.Post();
    window_.StoreTeacherSubjectRow(rows);
  }

  // The line view shows the lines of a random teacher, as the teachers tab
  // does when its row changes.
  void FollowTeacher() {
    dbase::Table& teachers = dataMod_->TablaProf;
    window_.tab = FakeDataWindow::Tab::TabProfes;
    const std::string teacher = AnyRow(teachers) ? teachers.GetText("ABREV") : std::string();
    dbase::Table& view = dataMod_->TablaAsigEstruct;
    if (!view.Active()) view.Open();
    view.SetFilter(dbase::Filter::Equal("PROF", teacher));
    view.SetFiltered(true);
  }

  // The timetable built anew from the data and placed, as a generation
  // would; false when the data checks refuse the data. The preparation adds
  // the teachers'-subject rows "*" lines need, so the window reloads.
  bool Generate() {
    Model().KeysPending = true;
    const bool built = PrepareSessionTable(PreparationCaller::NewSolution) == 1;
    if (built) PlaceEveryRing();
    window_.CargarAsig();
    window_.CargarAsigProf();
    dataMod_->TablaAsigEstruct.Open();
    return built;
  }

  // One step; returns what it did.
  std::string Step() {
    TDataMod& d = *dataMod_;
    dbase::Table* const entities[] = {&d.TablaProf, &d.TablaGrup, &d.TablaAula};
    const int kind = Below(10);
    const int what = std::min(Below(5) / 2, 2);  // append, edit, delete: 2, 2, 1 in 5
    if (what == 2) {
      dbase::Table* table = kind < 3 ? entities[kind]
                            : kind == 3 ? &d.TablaNomAsg
                            : kind == 4 ? &d.TablaAsigProf
                            : kind < 7  ? &d.TablaAsig
                                        : &d.TablaAsigEstruct;
      if (table == &d.TablaAsigEstruct) FollowTeacher();
      if (!AnyRow(*table)) return "nothing to delete";
      ui_.SetDefaultAnswer(Below(3) == 0 ? MessageAnswer::No : MessageAnswer::Yes);
      const std::string id = table->GetText("ID");
      try {
        table->Delete();
      } catch (const dbase::Abort&) {
        return "delete refused " + table->Name() + " " + id;
      }
      return "delete " + table->Name() + " " + id;
    }
    if (kind < 3) {
      dbase::Table& table = *entities[kind];
      if (what == 0) {
        table.Append();
        return "append " + table.Name() + " " + table.GetText("ID");
      }
      if (!AnyRow(table)) return "nothing to edit";
      table.Edit();
      table.SetText(kind == 1 ? "DESCRIP" : "NOMBRE", "editado");
      table.Post();
      const int slot = static_cast<int>(table.GetInteger("ID"));
      if (kind == 0) window_.GuardarFilaProf(slot);
      if (kind == 1) window_.GuardarFilaGrup(slot);
      if (kind == 2) window_.GuardarFilaAula(slot);
      return "edit " + table.Name();
    }
    if (kind == 3) {
      dbase::Table& names = d.TablaNomAsg;
      if (what == 0) {
        names.Append();
        if (Below(5) == 0) {
          names.First();  // left untouched: it goes
          return "append TablaNomAsg untouched";
        }
        names.SetText("ABREV", "S" + std::to_string(++nameNumber_));
      } else {
        if (!AnyRow(names)) return "nothing to edit";
        names.Edit();
        names.SetText("NOMBRE", "editado " + std::to_string(nameNumber_));
      }
      names.Post();
      window_.StoreNameRow(names);
      return (what == 0 ? "append TablaNomAsg " : "edit TablaNomAsg ") + names.GetText("ID");
    }
    if (kind == 4) {
      dbase::Table& rows = d.TablaAsigProf;
      if (what == 0) {
        rows.Append();
      } else {
        if (!AnyRow(rows)) return "nothing to edit";
        rows.Edit();
      }
      FillTeacherSubject(rows);
      return (what == 0 ? "append " : "edit ") + rows.Name() + " " + rows.GetText("ID");
    }
    // Lines, through either cursor.
    const bool inView = kind >= 7;
    if (inView) FollowTeacher();
    dbase::Table& lines = inView ? d.TablaAsigEstruct : d.TablaAsig;
    if (what == 0) {
      d.NewRowN = lines.RowCount() + 1;
      lines.Append();
      if (Below(5) == 0) {
        lines.First();  // left untouched: it goes
        return "append " + lines.Name() + " untouched";
      }
    } else {
      if (!AnyRow(lines)) return "nothing to edit";
      lines.Edit();
    }
    FillLine(lines, inView);
    return (what == 0 ? "append " : "edit ") + lines.Name() + " " + lines.GetText("ID");
  }

  std::mt19937 random_{GetParam()};
  int nameNumber_ = 0;
};

TEST_P(RecordHooksRandomRun, TwoThousandAppendsEditsAndDeletesKeepTheModelAndTheTablesInStep) {
  ASSERT_EQ(Comparison().Problems(true), "");
  std::map<std::string, int> done;
  std::string last;
  int generated = 0;
  for (int step = 0; step < 2000; ++step) {
    if (step % 100 == 99 && Generate()) {
      ++generated;
      ASSERT_EQ(Comparison().Problems(true), "") << "the generation before step " << step;
    }
    last = Step();
    ++done[last.starts_with("delete refused") ? "refused" : last.substr(0, last.find(' '))];
    ASSERT_EQ(Comparison().Problems(), "") << "step " << step << ": " << last;
    ASSERT_EQ(dataMod_->InsertingSlot, -1) << "step " << step;
  }
  // The run did each kind of thing many times.
  for (const char* kind : {"append", "edit", "delete"}) EXPECT_GT(done[kind], 200) << kind;
  EXPECT_GT(done["refused"], 20);
  EXPECT_GT(generated, 10);
}

// The seed the run was first written with, and 1 to 23.
constexpr unsigned kSeeds[] = {20250131, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
INSTANTIATE_TEST_SUITE_P(Seeds, RecordHooksRandomRun, testing::ValuesIn(kSeeds));

}  // namespace
