// The rows typed into the data window's tables reach the model when they
// are posted: a subject name, a teacher, group or room, a subject line
// (through either of its views), a teachers'-subject row or a department
// line is stored into the record its ID names, and a new abbreviation
// reaches every field that names the record. Until then the model holds
// the row as it was, so a cancelled edit has nothing to undo, and a save
// first ends the edits pending (CommitPendingEdits).
#include <string>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// The record a row names; -1 for none (a blank ID, the "*" rows).
int RowSlot(const dbase::RecordView& row, int capacity) {
  if (row.IsBlank("ID")) return -1;
  const long long slot = row.Integer("ID");
  return slot >= 0 && slot < capacity ? static_cast<int>(slot) : -1;
}

int CapacityOf(DataWindowCycle::EditedTable kind) {
  using Kind = DataWindowCycle::EditedTable;
  switch (kind) {
    case Kind::Names: return SubjectNameCapacity;
    case Kind::Teachers: return TeacherCapacity;
    case Kind::Groups: return GroupCapacity;
    case Kind::Rooms: return RoomCapacity;
    case Kind::Lines: return SubjectLineCapacity;
    case Kind::TeacherSubjects: return TeacherSubjectCapacity;
    case Kind::DepartmentLines: break;
  }
  return DepartmentLineCapacity;
}

}  // namespace

void DataWindowCycle::ListenToRows() {
  TDataMod& d = data_;
  const auto listen = [this](dbase::Table& table, EditedTable kind) {
    listeners_.emplace_back(&table, table.AddListener([this, kind](dbase::Table& sender, const dbase::Notification& n) {
      RowsHeard(kind, sender, n);
    }));
  };
  listen(d.TablaNomAsg, EditedTable::Names);
  listen(d.TablaProf, EditedTable::Teachers);
  listen(d.TablaGrup, EditedTable::Groups);
  listen(d.TablaAula, EditedTable::Rooms);
  listen(d.TablaAsig, EditedTable::Lines);
  listen(d.TablaAsigEstruct, EditedTable::Lines);
  listen(d.TablaAsigProf, EditedTable::TeacherSubjects);
  listen(d.TablaAsigDepart, EditedTable::DepartmentLines);
}

void DataWindowCycle::StopListeningToRows() {
  for (const auto& [table, id] : listeners_) table->RemoveListener(id);
  listeners_.clear();
}

void DataWindowCycle::RowsHeard(EditedTable kind, dbase::Table& table, const dbase::Notification& notification) {
  if (!RowChangeAllowed()) return;
  if (notification.change == dbase::Change::Field) {
    // What is being typed is an edit of the data set before it is posted.
    if (dataentry::Editing(table)) UnsavedEdits = true;
    return;
  }
  if (notification.change != dbase::Change::State || table.State() != dbase::TableState::Browse) return;
  if (const dbase::Table::Bookmark posted = table.LastPosted(); posted != 0) RowPosted(kind, table, posted);
}

void DataWindowCycle::RowPosted(EditedTable kind, dbase::Table& table, dbase::Table::Bookmark posted) {
  // A line being typed is stored before a rename loads the lines again.
  if (kind != EditedTable::Lines && kind != EditedTable::TeacherSubjects && kind != EditedTable::DepartmentLines) {
    EndLineEdits();
  }
  const dataentry::FlagHeld storing(storingRow_);
  const dbase::RecordView row = table.BookmarkData(posted);
  const int id = RowSlot(row, CapacityOf(kind));
  if (id < 0) return;
  UnsavedEdits = true;
  DataChangedFlag = 1;
  switch (kind) {
    case EditedTable::Names: NamePosted(id, row); break;
    case EditedTable::Teachers: EntityPosted(::EntityTable::Teachers, id, row); break;
    case EditedTable::Groups: EntityPosted(::EntityTable::Groups, id, row); break;
    case EditedTable::Rooms: EntityPosted(::EntityTable::Rooms, id, row); break;
    case EditedTable::Lines: LinePosted(table, id, posted); break;
    case EditedTable::TeacherSubjects:
      LinesChangedFlag = 1;
      GuardarFilaAsigProf(id, row);
      break;
    case EditedTable::DepartmentLines:
      LinesChangedFlag = 1;
      GuardarFilaAsigDepart(id, row);
      departmentPosted_ = true;
      break;
  }
}

void DataWindowCycle::NamePosted(int id, const dbase::RecordView& row) {
  TimetableModel& model = Model();
  const SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(id)];
  const std::string before(name.ID == NoEntry ? std::string_view() : FieldText(name.ABREV));
  GuardarFilaNomAsg(id, row);
  model.KeysPending = true;
  const AbbrevCopies copies = RenameSubjectName(id, before);
  if (copies.Lines) CargarAsig();
  if (copies.TeacherSubjects) {
    CargarAsigProf();
    ResolveKeys();
    CargarAsigDepart();
  }
}

void DataWindowCycle::EntityPosted(::EntityTable kind, int id, const dbase::RecordView& row) {
  TDataMod& d = data_;
  const EntityRecord& record = Model().Table(kind)[static_cast<std::size_t>(id)];
  const std::string before(record.ID == NoEntry ? std::string_view() : FieldText(record.ABREV));
  AbbrevCopies copies;
  {
    dataentry::HooksOff quiet(d);
    StoreEntityRow(kind, id, row);
    Model().KeysPending = true;
    copies = RenameEntity(kind, id, before);
    if (copies.Lines) {
      CargarAsig();
      if (!d.TablaAsigEstruct.Active()) d.TablaAsigEstruct.Open();
    }
    if (copies.TeacherSubjects) {
      CargarAsigProf();
      CargarAsigDepart();
    }
    if (copies.Groups) CargarGrup();
    ResolveKeys();
  }
  // The page shows the lines of the abbreviation as it is now.
  if (EntityPageShown(kind)) FilterEntityLines(kind);
}

void DataWindowCycle::LinePosted(dbase::Table& table, int id, dbase::Table::Bookmark posted) {
  LinesChangedFlag = 1;
  if (table.RecNo() == posted) {
    // Stored, and its normalised values written back into its row.
    dbase::Table* const active = std::exchange(ActiveDataSet, &table);
    GuardarFilaAsig(id);
    ActiveDataSet = active;
  } else {
    // Posted out of the view's filter: stored as it is.
    GuardarFilaAsig(id, table.BookmarkData(posted));
  }
  Model().KeysPending = true;
}

void DataWindowCycle::EndLineEdits() {
  dataentry::EndPendingEdit(data_.TablaAsig);
  dataentry::EndPendingEdit(data_.TablaAsigEstruct);
}

void DataWindowCycle::CommitPendingEdits() {
  TDataMod& d = data_;
  for (dbase::Table* table : {&d.TablaNomAsg, &d.TablaProf, &d.TablaGrup, &d.TablaAula, &d.TablaAsig,
                              &d.TablaAsigEstruct, &d.TablaAsigProf}) {
    dataentry::EndPendingEdit(*table);
  }
  EndDepartmentEdit();
  StoreComment();
}
