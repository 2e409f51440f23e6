/*
 * Builds a group and its subject lines from a template. ShowSubjects fills the scratch list
 * TablaAsigTemp with the template's core subjects, or an existing group's lines, and sets the
 * other subjects aside in optional_. MoveRight and MoveLeft shift subjects between the two.
 * CreateGroup writes the group row, one asig.dbf line per list row and any subject names the data
 * set lacks. The slot claimers hand out model IDs, and created_ keeps the IDs of groups made here
 * so they can be filtered or deleted again. Level and course come from the current row of
 * TablaNivCurPl.
 */
#include "planning/rules/group_builder.h"

#include <algorithm>
#include <unordered_set>

#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "engine/model/message_lookup.h"
#include "planning/rules/own_cursor.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"

namespace planning {

namespace {

// Shown through Tell, which puts MessageText of the key in an exclamation box with OK.
const MessageKey SGrupoSinAbrev("SGrupoSinAbrev", "Escriba la abreviatura del grupo antes de crearlo.");
const MessageKey SSinHuecoGrupo("SSinHuecoGrupo", "No caben m\xE1s grupos: el grupo no se ha creado.");
const MessageKey SSinHuecoAsig("SSinHuecoAsig",
                               "No caben m\xE1s l\xEDneas de asignatura: las l\xEDneas del grupo que faltaban no se "
                               "han creado.");
const MessageKey SSinHuecoNomAsg("SSinHuecoNomAsg",
                                 "No caben m\xE1s nombres de asignatura: las l\xEDneas del grupo que faltaban no se "
                                 "han creado.");

// The fields a line carries between asig.dbf and the group's list.
constexpr const char* kLineFields[] = {"PROF", "AULA0", "NALUM",    "NHORAS",   "SESI",     "TIPO",
                                       "NCON", "SESICON", "NCONFLEX", "NIVELCON", "EDIFICIO", "PREF"};

const std::string kFreeCells(200, '.');

void OpenIfClosed(dbase::Table& table) {
  if (!table.Active()) table.Open();
}

// The table's filter off for the life of the object, so that every row can
// be reached; on again afterwards when it was.
class FilterOff {
 public:
  // The filtered state is saved at construction and restored by the destructor, also on early
  // returns and exceptions.
  explicit FilterOff(dbase::Table& table) : table_(table), was_(table.Filtered()) { table_.SetFiltered(false); }
  ~FilterOff() { table_.SetFiltered(was_); }
  FilterOff(const FilterOff&) = delete;
  FilterOff& operator=(const FilterOff&) = delete;

 private:
  dbase::Table& table_;
  bool was_;
};

void Tell(const MessageKey& message) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(message), platform::MessageIcon::Exclamation,
                             platform::MessageButtons::Ok);
}

}  // namespace

// Takes the first character of each non-empty part: "M", "ESO", "1", "A" give "ME1A", and an empty
// level gives "M1A".
std::string ProposedGroupAbbrev(std::string_view shift, std::string_view level, std::string_view course,
                                std::string_view letter) {
  std::string abbrev;
  for (const std::string_view part : {shift, level, course, letter}) {
    if (!part.empty()) abbrev += part.front();
  }
  return abbrev;
}

// optional_ starts with OptionalRows empty entries; an entry with an empty Abbrev counts as free.
GroupBuilder::GroupBuilder(TDataMod& data) : data_(data), optional_(OptionalRows) {
  for (dbase::Table* table : {&data_.TablaAsigTemp, &data_.TablaGrup, &data_.TablaAsig, &data_.TablaNomAsg}) {
    OpenIfClosed(*table);
  }
  ClearLists();
}

// Read from the current row of the template's level and course table, so they follow whatever row
// it stands on; empty when that table is closed.
std::string GroupBuilder::LevelCourse() const {
  const dbase::Table& courses = data_.TablaNivCurPl;
  return courses.Active() ? courses.GetText("NIVCUR") : std::string();
}

std::string GroupBuilder::Level() const {
  const dbase::Table& courses = data_.TablaNivCurPl;
  return courses.Active() ? courses.GetText("NIVEL") : std::string();
}

std::string GroupBuilder::Course() const {
  const dbase::Table& courses = data_.TablaNivCurPl;
  return courses.Active() ? courses.GetText("CURSO") : std::string();
}

void GroupBuilder::ClearLists() {
  dbase::Table& list = data_.TablaAsigTemp;
  dataentry::EndPendingEdit(list);
  // The pending edit is ended before the file is emptied on disk and the cursor refreshed.
  dbase::EmptyTable(list.Path());
  list.Refresh();
  std::fill(optional_.begin(), optional_.end(), OptionalSubject{});
}

std::string GroupBuilder::TemplateName(const std::string& abbrev) const {
  // A template whose names could not be opened (as was said) names nothing.
  if (!data_.TablaNomAsgPl.Active()) return {};
  dbase::Table names("NombresPlantilla");
  OpenOwnCursor(names, data_.TablaNomAsgPl, "ABREV");
  return names.FindKey(dbase::Key(abbrev)) ? names.GetText("NOMBRE") : std::string();
}

std::string GroupBuilder::DataSetName(const std::string& abbrev) const {
  dbase::Table names("NombresDatos");
  OpenOwnCursor(names, data_.TablaNomAsg, "ABREV");
  return names.FindKey(dbase::Key(abbrev)) ? names.GetText("NOMBRE") : std::string();
}

// Fills the first free entry and returns false when all OptionalRows are taken. ShowSubjects
// ignores the result, so subjects past that count are not offered.
bool GroupBuilder::PutOptional(const std::string& abbrev, const std::string& name) {
  const auto free = std::find_if(optional_.begin(), optional_.end(),
                                 [](const OptionalSubject& row) { return row.Abbrev.empty(); });
  if (free == optional_.end()) return false;
  *free = {abbrev, name};
  return true;
}

void GroupBuilder::ShowSubjects(const std::string& abbrev) {
  ClearLists();
  if (abbrev.empty()) return;
  dbase::Table& list = data_.TablaAsigTemp;
  dbase::Table subjects("AsignaturasCurso");
  // A template whose subjects could not be opened (as was said) offers none.
  if (data_.TablaAsigCurPl.Active()) {
    OpenOwnCursor(subjects, data_.TablaAsigCurPl, "NIVCUR");
    // Only the template rows of the current level and course.
    subjects.SetFilter(dbase::Filter::Equal("NIVCUR", LevelCourse()));
    subjects.SetFiltered(true);
  }
  dbase::Table groups("GruposAbrev");
  OpenOwnCursor(groups, data_.TablaGrup, "ABREV");
  dataentry::ControlsOff off(list);
  // A new group gets the template's BLOQUE "C" subjects in its list with their hours and sessions,
  // and every other subject is offered as optional.
  if (!groups.FindKey(dbase::Key(abbrev))) {
    for (int r = 0; r < subjects.RowCount(); ++r) {
      const dbase::RecordView row = subjects.RowData(r);
      if (row.Text("BLOQUE") != "C") {
        static_cast<void>(PutOptional(row.Text("ABREV"), TemplateName(row.Text("ABREV"))));
        continue;
      }
      list.Append();
      list.SetText("ASIG", row.Text("ABREV"));
      list.SetText("GRUP", abbrev);
      list.SetText("NHORAS", row.Text("NHORAS"));
      list.SetText("SESI", row.Text("SESIONES"));
      list.Post();
    }
  } else {
    // An existing group shows its own lines. Only the template subjects it has no line for are
    // offered as optional, whatever their BLOQUE.
    dbase::Table lines("LineasGrupo");
    OpenOwnCursor(lines, data_.TablaAsig, "GRUP");
    lines.SetFilter(dbase::Filter::Equal("GRUP", abbrev));
    lines.SetFiltered(true);
    std::unordered_set<std::string> taken;
    for (int r = 0; r < lines.RowCount(); ++r) {
      const dbase::RecordView row = lines.RowData(r);
      list.Append();
      if (!row.IsBlank("N")) list.SetNumber("N", row.Number("N"));
      list.SetText("ASIG", row.Text("ASIG"));
      list.SetText("GRUP", row.Text("GRUP"));
      for (const char* field : kLineFields) list.SetText(field, row.Text(field));
      list.Post();
      taken.insert(row.Text("ASIG"));
    }
    // The existing group's list is shown in ASIG order.
    list.SetIndexName("ASIG");
    for (int r = 0; r < subjects.RowCount(); ++r) {
      const std::string subject = subjects.RowData(r).Text("ABREV");
      if (!taken.contains(subject)) static_cast<void>(PutOptional(subject, TemplateName(subject)));
    }
  }
  list.First();
}

bool GroupBuilder::MoveRight(int row) {
  // An index out of range, or a free entry, moves nothing.
  if (row < 0 || row >= OptionalRows || optional_[static_cast<std::size_t>(row)].Abbrev.empty()) return false;
  const std::string abbrev = optional_[static_cast<std::size_t>(row)].Abbrev;
  dbase::Table subjects("AsignaturaCurso");
  OpenOwnCursor(subjects, data_.TablaAsigCurPl, "NIVCUR");
  subjects.SetFilter(dbase::Filter::Equal("NIVCUR", LevelCourse()) && dbase::Filter::Equal("ABREV", abbrev));
  subjects.SetFiltered(true);
  // A subject not in the template for the current level and course stays where it is.
  if (subjects.IsEmpty()) return false;
  dbase::Table& list = data_.TablaAsigTemp;
  dataentry::EndPendingEdit(list);
  list.Append();
  // GRUP is left blank here; WriteGroup gives every line the group's abbreviation.
  list.SetText("ASIG", abbrev);
  list.SetText("NHORAS", subjects.GetText("NHORAS"));
  list.SetText("SESI", subjects.GetText("SESIONES"));
  list.Post();
  // Erasing and appending an empty entry keeps OptionalRows entries and moves the later ones up
  // one place.
  optional_.erase(optional_.begin() + row);
  optional_.emplace_back();
  return true;
}

void GroupBuilder::MoveAllRight() {
  // Always moves entry 0, since the rest move up after each move. It stops at the first entry that
  // is free or not in the template, and at most OptionalRows times.
  for (int i = 0; i < OptionalRows && MoveRight(0); ++i) {
  }
}

bool GroupBuilder::MoveLeft() {
  dbase::Table& list = data_.TablaAsigTemp;
  dataentry::EndPendingEdit(list);
  if (list.IsEmpty()) return false;
  // Takes the list's current row. Its name comes from the template, else from the data set. A full
  // optional list leaves the row in the list.
  const std::string abbrev = list.GetText("ASIG");
  if (abbrev.empty()) return false;
  std::string name = TemplateName(abbrev);
  if (name.empty()) name = DataSetName(abbrev);
  if (!PutOptional(abbrev, name)) return false;
  list.Delete();
  return true;
}

void GroupBuilder::MoveAllLeft() {
  dbase::Table& list = data_.TablaAsigTemp;
  dataentry::EndPendingEdit(list);
  list.First();
  while (!list.IsEmpty() && MoveLeft()) list.First();
}

void GroupBuilder::DeleteGroupLines(const std::string& abbrev) {
  dbase::Table& lines = data_.TablaAsig;
  dataentry::EndPendingEdit(lines);
  // The filter is off so that GotoBookmark can reach lines that the shared table's own filter
  // hides.
  FilterOff all(lines);
  dbase::Table own("LineasBorradas");
  OpenOwnCursor(own, lines, "GRUP");
  own.SetFilter(dbase::Filter::Equal("GRUP", abbrev));
  own.SetFiltered(true);
  while (!own.IsEmpty()) {
    // An unreachable bookmark ends the loop, since the row would stay and be found again.
    if (!lines.GotoBookmark(own.RowRecNo(0))) return;
    lines.Delete();  // its hook frees the line's record
  }
}

void GroupBuilder::DeleteDefaultGroup() {
  dbase::Table& groups = data_.TablaGrup;
  dbase::Table own("GrupoInicial");
  OpenOwnCursor(own, groups, "");
  // Only a data set whose single group is abbreviated "10" loses it.
  if (own.RowCount() != 1 || own.RowData(0).Text("ABREV") != "10") return;
  dataentry::EndPendingEdit(groups);
  if (!groups.GotoBookmark(own.RowRecNo(0))) return;
  try {
    groups.Delete();  // its hook frees the group's record
  } catch (const dbase::Abort&) {
    // The user keeps it.
  }
}

CreateResult GroupBuilder::CreateGroup(const GroupTexts& texts) {
  // The size of created_ before the call tells whether this call made a group to undo.
  const std::size_t made = created_.size();
  try {
    return WriteGroup(texts);
  } catch (const dbase::Abort&) {
    // A value the rule refused (said already): no row stays half written,
    // and a group made here goes again with its lines.
    for (dbase::Table* table : {&data_.TablaGrup, &data_.TablaAsig, &data_.TablaNomAsg}) {
      if (dataentry::Editing(*table)) table->Cancel();
    }
    // Only an Abort is undone. A slot shortage returns normally, so the group and the lines
    // written before it stay.
    if (created_.size() > made) static_cast<void>(DeleteCreatedGroup(created_.back()));
    throw;
  }
}

CreateResult GroupBuilder::WriteGroup(const GroupTexts& texts) {
  if (texts.Abbrev.empty()) {
    Tell(SGrupoSinAbrev);
    return CreateResult::NoAbbrev;
  }
  TimetableModel& model = Model();
  // Hooks and controls stay off until the function returns, for as long as these guards live.
  dataentry::HooksOff hooks(data_);
  dataentry::ControlsOff groupsFrozen(data_.TablaGrup);
  dataentry::ControlsOff linesFrozen(data_.TablaAsig);
  dataentry::ControlsOff namesFrozen(data_.TablaNomAsg);
  for (dbase::Table* table : {&data_.TablaGrup, &data_.TablaAsig, &data_.TablaNomAsg, &data_.TablaAsigTemp}) {
    dataentry::EndPendingEdit(*table);
  }

  dbase::Table groups("GruposCrear");
  OpenOwnCursor(groups, data_.TablaGrup, "ABREV");
  if (groups.FindKey(dbase::Key(texts.Abbrev))) {
    // An existing group keeps its row, with shift, level, course and letter unchanged, and its
    // lines are replaced by the list.
    DeleteGroupLines(texts.Abbrev);
  } else {
    // The default group is deleted first, so it neither counts toward N nor stays beside the new
    // group.
    DeleteDefaultGroup();
    const int slot = groupSlots_.Claim(GroupCapacity, [&](int i) { return model.Groups[static_cast<std::size_t>(i)].ID == NoEntry; });
    if (slot < 0) {
      Tell(SSinHuecoGrupo);
      return CreateResult::GroupSlot;
    }
    // N rises by 10 from the rows present: 2 groups give 30, and a lone default group, once
    // deleted, gives 10.
    const int n = (groups.RowCount() + 1) * 10;
    dbase::Table& group = data_.TablaGrup;
    group.Append();
    group.SetNumber("N", n);
    group.SetNumber("ID", slot);
    group.SetText("ABREV", texts.Abbrev);
    group.SetText("TURNO", texts.Shift);
    group.SetText("NIVEL", Level());
    group.SetText("CURSO", Course());
    group.SetText("GRUPO", texts.Letter);
    group.SetText("CUAD1", kFreeCells);
    group.SetText("CUAD2", kFreeCells);
    group.Post();
    // Recorded so that an Abort in this call, DeleteCreatedGroup and CreatedGroupsFilter can find
    // the group.
    created_.push_back(slot);
  }

  dbase::Table allLines("LineasCrear");
  OpenOwnCursor(allLines, data_.TablaAsig, "");
  dbase::Table names("NombresCrear");
  OpenOwnCursor(names, data_.TablaNomAsg, "ABREV");
  // A template whose names could not be opened (as was said) names nothing.
  dbase::Table templateNames("NombresPlantillaCrear");
  const bool templateNamed = data_.TablaNomAsgPl.Active();
  if (templateNamed) OpenOwnCursor(templateNames, data_.TablaNomAsgPl, "ABREV");
  const dbase::Table& list = data_.TablaAsigTemp;
  for (int r = 0; r < list.RowCount(); ++r) {
    const dbase::RecordView row = list.RowData(r);
    const int line = lineSlots_.Claim(SubjectLineCapacity, [&](int i) {
      return model.SubjectLines[static_cast<std::size_t>(i)].ID == NoEntry;
    });
    if (line < 0) {
      Tell(SSinHuecoAsig);
      return CreateResult::LineSlot;
    }
    const std::string subject = row.Text("ASIG");
    dbase::Table& lines = data_.TablaAsig;
    // N is one past all lines, counted through an unfiltered cursor: with 40 lines the next is 41,
    // and it grows with each append.
    const int n = allLines.RowCount() + 1;
    lines.Append();
    lines.SetNumber("N", n);
    lines.SetNumber("ID", line);
    lines.SetText("ASIG", subject);
    lines.SetText("GRUP", texts.Abbrev);
    for (const char* field : kLineFields) lines.SetText(field, row.Text(field));
    lines.Post();

    // A name is added only when the data set lacks it and an open template has it.
    if (names.FindKey(dbase::Key(subject)) || !templateNamed || !templateNames.FindKey(dbase::Key(subject))) continue;
    data_.NewRowN = names.RowCount() + 1;
    const int slot = nameSlots_.Claim(SubjectNameCapacity, [&](int i) {
      return model.SubjectNames[static_cast<std::size_t>(i)].ID == NoEntry;
    });
    if (slot < 0) {
      Tell(SSinHuecoNomAsg);
      return CreateResult::NameSlot;
    }
    dbase::Table& subjectNames = data_.TablaNomAsg;
    subjectNames.Append();
    subjectNames.SetNumber("N", data_.NewRowN);
    subjectNames.SetNumber("ID", slot);
    subjectNames.SetText("ABREV", subject);
    subjectNames.SetText("ABREV8", templateNames.GetText("ABREV8"));
    subjectNames.SetText("NOMBRE", templateNames.GetText("NOMBRE"));
    subjectNames.SetNumber("POND", static_cast<double>(templateNames.GetInteger("POND")));
    // The background colour is the model's connection colour for the name's slot, written as text.
    subjectNames.SetText("COLORFONDO", std::to_string(model.GetConnectionColour(slot)));
    subjectNames.SetNumber("ESTILOFOND", 4);
    subjectNames.SetText("COLORFUENT", "0");
    subjectNames.Post();
  }

  // The names in abbreviation order.
  const std::vector<dbase::Table::Bookmark> rows = [&] {
    std::vector<dbase::Table::Bookmark> marks;
    for (int r = 0; r < names.RowCount(); ++r) marks.push_back(names.RowRecNo(r));
    return marks;
  }();
  int n = 0;
  for (const dbase::Table::Bookmark row : rows) {
    ++n;
    if (!names.GotoBookmark(row) || names.GetInteger("N") == n) continue;
    names.Edit();
    names.SetNumber("N", n);
    names.Post();
  }
  return CreateResult::Done;
}

dbase::Filter GroupBuilder::CreatedGroupsFilter() const {
  // The IDs are copied into the filter, so groups made or deleted later do not change it; a row
  // with a blank ID never matches.
  return dbase::Filter::Where([ids = created_](const dbase::RecordView& row) {
    return !row.IsBlank("ID") && std::find(ids.begin(), ids.end(), row.Integer("ID")) != ids.end();
  });
}

bool GroupBuilder::DeleteCreatedGroup(int id) {
  const auto created = std::find(created_.begin(), created_.end(), id);
  // Only groups this builder made can be deleted.
  if (created == created_.end()) return false;
  dbase::Table& groups = data_.TablaGrup;
  dataentry::ControlsOff groupsFrozen(groups);
  dataentry::ControlsOff linesFrozen(data_.TablaAsig);
  dataentry::EndPendingEdit(groups);
  dbase::Table own("GrupoCreado");
  OpenOwnCursor(own, groups, "");
  own.SetFilter(dbase::Filter::Equal("ID", static_cast<double>(id)));
  own.SetFiltered(true);
  if (own.IsEmpty()) return false;
  const std::string abbrev = own.GetText("ABREV");
  // The lines go first, while the group's abbreviation is still known.
  if (!abbrev.empty()) DeleteGroupLines(abbrev);
  FilterOff all(groups);
  if (!groups.GotoBookmark(own.RowRecNo(0))) return false;
  groups.Delete();  // its hook frees the group's record and its uses
  // The slot is released for the next claim, and the ID leaves created_.
  groupSlots_.Release(id);
  created_.erase(created);
  return true;
}

}  // namespace planning
