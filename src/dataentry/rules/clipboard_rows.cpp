// The rows the data window's edit commands move through its clipboard table
// (Deposito.dbf), and the rules the line grids apply when their current cell
// moves.
//
// A row brought back from the clipboard takes a free model record of its
// own, chosen here rather than by the data module's new-row hook (held off
// meanwhile): the clipboard row still carries its source's ID. A model table
// with too few free records refuses the whole paste before any row is
// added, so no two rows ever name one record.
//
// A row these commands carry keeps the values it came with: the record
// layer judges only what the command writes into it (its number, its
// record, the teacher or group of a copy), so that a line a file from
// elsewhere gave a value the windows refuse is never lost by being moved,
// and every row of a command is known to be taken before the first is
// written.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/line_entry.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/field_rules.h"

namespace {

// Two layouts differ in the number of their fields, or in the type or the
// size of a field at the same position; names do not count.
bool LayoutDiffers(const std::vector<dbase::FieldDef>& a, const std::vector<dbase::FieldDef>& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].width != b[i].width || a[i].decimals != b[i].decimals) return true;
  }
  return false;
}

// Back to the row that was current when it still exists, else to the first.
void ReturnTo(dbase::Table& table, dbase::Table::Bookmark row) {
  if (table.IsEmpty()) return;
  if (row == 0 || !table.BookmarkValid(row) || !table.GotoBookmark(row)) table.First();
}

}  // namespace

// --- The clipboard table ----------------------------------------------------------------

void DataWindowCycle::PrepararDeposito() {
  dbase::Table* source = ActiveDataSet;
  if (!source || !source->Active()) return;
  if (!deposito_) deposito_ = std::make_unique<dbase::Table>("Deposito");
  const std::vector<dbase::FieldDef> fields = source->Fields();
  deposito_->Close();
  deposito_->SetDatabaseName(source->DatabaseName());
  deposito_->SetTableName("Deposito.dbf");
  const std::string path = deposito_->Path();
  bool differs = true;
  if (platform::FileExists(path)) {
    // A file left by another data set, or one that cannot be read, is made
    // anew.
    try {
      deposito_->Open();
      differs = LayoutDiffers(deposito_->Fields(), fields);
    } catch (const dbase::DbError&) {
    }
    deposito_->Close();
  }
  if (differs) dbase::CreateTable(path, fields);
  data_.VaciarTabla(*deposito_);
  deposito_->Open();
  depositoPreferences_.clear();
}

int DataWindowCycle::DepositoDiffers() const {
  if (!deposito_ || !deposito_->Active() || !ActiveDataSet || !ActiveDataSet->Active()) return 0;
  return LayoutDiffers(deposito_->Fields(), ActiveDataSet->Fields()) ? 1 : 0;
}

bool DataWindowCycle::DepositoFits() const {
  return deposito_ && deposito_->Active() && ActiveDataSet && ActiveDataSet->Active() && DepositoDiffers() == 0;
}

void DataWindowCycle::AppendToDeposito(const dbase::RecordView& row) {
  deposito_->Append();
  deposito_->SetFieldsFrom(row);
  deposito_->Post();
  // A line's preferences and grid live in the model, not in its row.
  HeldPreferences held;
  const bool lines = ActiveDataSet == &data_.TablaAsig || ActiveDataSet == &data_.TablaAsigEstruct;
  if (lines && !row.IsBlank("ID")) {
    const long long id = row.Integer("ID");
    if (id >= 0 && id < SubjectLineCapacity) {
      const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(id)];
      if (line.ID != NoEntry) {
        std::memcpy(held.Pref.data(), line.PREF, held.Pref.size());
        std::memcpy(held.Grid.data(), line.CUAD, held.Grid.size());
      }
    }
  }
  depositoPreferences_.push_back(held);
}

// --- Rows out ---------------------------------------------------------------------------

void DataWindowCycle::CopyRowsToDeposito(const std::vector<dbase::Table::Bookmark>& rows, bool cut) {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return;
  dataentry::EndPendingEdit(*table);
  PrepararDeposito();
  const dbase::Table::Bookmark back = table->GetBookmark();
  dataentry::ControlsOff off(*table);
  for (const dbase::Table::Bookmark row : rows) {
    if (!table->GotoBookmark(row)) continue;
    AppendToDeposito(table->Current());
    if (cut) table->Delete();
  }
  ReturnTo(*table, back);
}

void DataWindowCycle::DeleteRowsOf(const std::vector<dbase::Table::Bookmark>& rows) {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return;
  dataentry::EndPendingEdit(*table);
  const dbase::Table::Bookmark back = table->GetBookmark();
  dataentry::ControlsOff off(*table);
  for (const dbase::Table::Bookmark row : rows) {
    if (table->GotoBookmark(row)) table->Delete();
  }
  ReturnTo(*table, back);
}

void DataWindowCycle::SuppressCurrentRow(bool ask) {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return;
  dataentry::EndPendingEdit(*table);
  if (table->IsEmpty()) return;
  PrepararDeposito();
  dataentry::ControlsOff off(*table);
  AppendToDeposito(table->Current());
  if (ask && table == &data_.TablaNomAsg) {
    // The data module's hook asks about a name in use, while the hooks are
    // on, and a No aborts the deletion.
    table->Delete();
  } else {
    const dataentry::HooksOff quiet(data_);
    table->Delete();
  }
  LinesChangedFlag = 1;
  DataChangedFlag = 1;
}

// --- Rows in ----------------------------------------------------------------------------

void DataWindowCycle::StorePastedRow(int slot, const HeldPreferences* held) {
  TDataMod& d = data_;
  dbase::Table& table = *ActiveDataSet;
  // Judged before its record takes it, as the row it carries (CarriedRow):
  // on what the command wrote into it.
  try {
    JudgePendingRow(table);
  } catch (const dbase::Abort&) {
    table.Cancel();
    throw;
  }
  if (&table == &d.TablaNomAsg) {
    GuardarFilaNomAsg(slot, table.Current());
  } else if (&table == &d.TablaAsig || &table == &d.TablaAsigEstruct) {
    if (held) {
      SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(slot)];
      std::memcpy(line.PREF, held->Pref.data(), held->Pref.size());
      std::memcpy(line.CUAD, held->Grid.data(), held->Grid.size());
    }
    // Stored, its numbers written back into the row, which is posted.
    GuardarFilaAsig(slot);
  } else if (&table == &d.TablaAsigProf) {
    GuardarFilaAsigProf(slot, table.Current());
  } else if (&table == &d.TablaAsigDepart) {
    GuardarFilaAsigDepart(slot, table.Current());
  }
  if (table.State() != dbase::TableState::Browse) table.Post();
}

void DataWindowCycle::BeginCarriedRow(const dbase::RecordView& source, const std::function<void(dbase::Table&)>& write) {
  dbase::Table& table = *ActiveDataSet;
  const dataentry::HooksOff quiet(data_);
  table.Insert();
  try {
    table.SetFieldsFrom(source);
    write(table);
  } catch (...) {
    if (dataentry::Editing(table)) table.Cancel();
    throw;
  }
}

bool DataWindowCycle::CarriedRowsTaken(int count, const std::function<dbase::RecordView(int)>& begin) {
  dbase::Table& table = *ActiveDataSet;
  const dataentry::ControlsOff off(table);
  for (int r = 0; r < count; ++r) {
    const dbase::RecordView source = begin(r);
    bool taken = true;
    {
      const CarriedRow carried(table, source);
      try {
        JudgePendingRow(table);
      } catch (const dbase::Abort&) {
        taken = false;
      }
    }
    if (dataentry::Editing(table)) table.Cancel();
    if (!taken) return false;
  }
  return true;
}

int DataWindowCycle::PasteFromDeposito(bool firstOnly) {
  if (!DepositoFits()) return 0;
  dbase::Table& table = *ActiveDataSet;
  dataentry::EndPendingEdit(table);
  const int count = firstOnly ? std::min(1, deposito_->RowCount()) : deposito_->RowCount();
  if (count == 0) return 0;
  const std::vector<int> free = data_.FreeRecords(table, count);
  if (static_cast<int>(free.size()) < count) {
    data_.ReportFullTable(table);
    return 0;
  }
  // Numbered as the row that was current, so that they stand beside it.
  const bool numbered = !table.IsEmpty() && !table.IsBlank("N");
  const long long n = numbered ? table.GetInteger("N") : 0;
  const auto begin = [&](int r) {
    const dbase::RecordView source = deposito_->RowData(r);
    BeginCarriedRow(source, [&](dbase::Table& row) {
      if (numbered) row.SetNumber("N", static_cast<double>(n));
      row.SetNumber("ID", free[static_cast<std::size_t>(r)]);
    });
    return source;
  };
  // Every row is known to be taken before the first is written: the rows
  // of a cut come back all, or none and stay in the clipboard.
  if (!CarriedRowsTaken(count, begin)) return 0;
  {
    dataentry::ControlsOff off(table);
    for (int r = 0; r < count; ++r) {
      const CarriedRow carried(table, begin(r));
      const std::size_t held = static_cast<std::size_t>(r);
      StorePastedRow(free[held], held < depositoPreferences_.size() ? &depositoPreferences_[held] : nullptr);
    }
  }
  Model().KeysPending = true;
  LinesChangedFlag = 1;
  DataChangedFlag = 1;
  return count;
}

bool DataWindowCycle::CurrentRowComesBack(int times) {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return false;
  dataentry::EndPendingEdit(*table);
  if (table->IsEmpty() || times < 1) return false;
  // Its own record is free once it is deleted.
  if (static_cast<int>(data_.FreeRecords(*table, times - 1).size()) < times - 1) {
    data_.ReportFullTable(*table);
    return false;
  }
  const dbase::RecordView source = table->BookmarkData(table->GetBookmark());
  // Numbered as the row the cursor goes to once it is deleted.
  const int row = table->Row();
  const int next = row + 1 < table->RowCount() ? row + 1 : row - 1;
  const bool numbered = next >= 0 && !table->RowData(next).IsBlank("N");
  const long long n = numbered ? table->RowData(next).Integer("N") : 0;
  return CarriedRowsTaken(times, [&](int) {
    BeginCarriedRow(source, [&](dbase::Table& copy) {
      if (numbered) copy.SetNumber("N", static_cast<double>(n));
    });
    return source;
  });
}

int DataWindowCycle::ReplicateCurrentLine(int mode) {
  TDataMod& d = data_;
  dbase::Table& table = d.TablaAsig;
  if (ActiveDataSet != &table || !table.Active()) return 0;
  dataentry::EndPendingEdit(table);
  if (table.IsEmpty()) return 0;
  const ::EntityTable kind = mode == 1 ? ::EntityTable::Teachers : ::EntityTable::Groups;
  const char* field = mode == 1 ? "PROF" : "GRUP";
  const std::string own = table.GetText(field);
  TimetableModel& model = Model();
  std::vector<std::string> targets;
  const std::vector<EntityRecord>& records = model.Table(kind);
  const int count = std::clamp<int>(model.Count(kind), 0, static_cast<int>(records.size()));
  for (int i = 0; i < count; ++i) {
    const EntityRecord& record = records[static_cast<std::size_t>(i)];
    const std::string abbrev(FieldText(record.ABREV));
    if (record.ID < 0 || record.ID >= ToBeChosen || abbrev == "*" || abbrev == own) continue;
    targets.push_back(abbrev);
  }
  PrepararDeposito();
  const dbase::Table::Bookmark back = table.GetBookmark();
  AppendToDeposito(table.Current());
  if (targets.empty()) return 0;
  const std::vector<int> free = d.FreeRecords(table, static_cast<int>(targets.size()));
  if (free.size() < targets.size()) {
    d.ReportFullTable(table);
    return 0;
  }
  const auto begin = [&](int i) {
    const dbase::RecordView source = deposito_->RowData(0);
    BeginCarriedRow(source, [&](dbase::Table& row) {
      row.SetText(field, targets[static_cast<std::size_t>(i)]);
      row.SetNumber("ID", free[static_cast<std::size_t>(i)]);
    });
    return source;
  };
  const int copies = static_cast<int>(targets.size());
  if (!CarriedRowsTaken(copies, begin)) return 0;
  {
    dataentry::ControlsOff off(table);
    for (int i = 0; i < copies; ++i) {
      const CarriedRow carried(table, begin(i));
      StorePastedRow(free[static_cast<std::size_t>(i)], &depositoPreferences_.front());
    }
    ReturnTo(table, back);
  }
  model.KeysPending = true;
  LinesChangedFlag = 1;
  DataChangedFlag = 1;
  return copies;
}

// --- Cell rules ---------------------------------------------------------------------------

void DataWindowCycle::LineCellChanged(bool lineViews) {
  TDataMod& d = data_;
  if (d.SuppressHooks != 0) return;
  dbase::Table* rows = ActiveDataSet;
  if (!rows || !rows->Active() || rows != (lineViews ? &d.TablaAsigEstruct : &d.TablaAsig)) return;
  if (!rows->IsEmpty() || rows->State() == dbase::TableState::Insert) {
    if (rows->GetText("ASIG") == ".") {
      if (rows->State() == dbase::TableState::Insert) {
        // Still the new row's default: a row nothing was typed into still
        // goes when it is left, and is no edit of the data set.
        const dataentry::HooksOff quiet(d);
        rows->SetDefaultText("ASIG", "-");
      } else {
        rows->Edit();
        rows->SetText("ASIG", "-");
      }
    } else if (const std::string hours = rows->GetText("NHORAS"); !hours.empty() && rows->GetText("SESI").empty()) {
      if (const std::string sessions = SesionesPorDefecto(hours); !sessions.empty()) {
        rows->Edit();
        rows->SetText("SESI", sessions);
      }
    }
  }
  if (!lineViews) d.NewRowN = static_cast<int32_t>(rows->GetInteger("N"));
}

void DataWindowCycle::TeacherSubjectCellChanged() {
  TDataMod& d = data_;
  dbase::Table& rows = d.TablaAsigProf;
  if (d.SuppressHooks != 0 || ActiveDataSet != &rows || !rows.Active()) return;
  if (rows.IsEmpty() && rows.State() != dbase::TableState::Insert) return;
  if (rows.GetText("ASIG") != ".") return;
  rows.Edit();
  rows.SetText("ASIG", "-");
  rows.Post();
}
