/*
 * Keeps a scratch copy of the teachers or rooms table for the life of one dialog. The constructor
 * empties the scratch table and copies the real rows into it. AddBlock appends numbered rows
 * chosen by NumberBlock, and Merge writes the scratch rows back into the real table by
 * abbreviation. A before-post hook, set by the constructor and cleared by the destructor, runs
 * KeepOwnAbbrev on every scratch post and, for teachers, registers the department. KindTables
 * holds what differs between the two kinds: which TDataMod tables to use and which fields to copy.
 * A lone nameless row of the real table is kept out of the copy and deleted only when Merge
 * appends a new row.
 */
#include "planning/rules/entity_blocks.h"

#include <cstdio>
#include <unordered_set>

#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/field_texts.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "planning/rules/own_cursor.h"
#include "planning/rules/slot_claims.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"

namespace planning {

namespace {

// The texts carry printf-style fields that FormatMessage fills. SBloqueAbrevLarga takes the
// abbreviation that stopped the block and the rows added. Both SAbrevDeOtraFila texts take the
// refused abbreviation and the holder's NOMBRE. SAnadirLleno takes the capacity and the rows the
// merge appended.
const MessageKey SBloqueAbrevLarga(
    "SBloqueAbrevLarga",
    "El bloque se detiene en la abreviatura %s, que pasa de 10 caracteres. Se han a\xF1" "adido %d filas.");
const MessageKey SAbrevDeOtraFila("SAbrevDeOtraFila", "La abreviatura \"%s\" ya es la de \"%s\": no se cambia.");
const MessageKey SAbrevDeOtraFilaNueva("SAbrevDeOtraFilaNueva",
                                       "La abreviatura \"%s\" ya es la de \"%s\": la fila nueva necesita otra.");
const MessageKey SAnadirLleno(
    "SAnadirLleno",
    "No caben m\xE1s de %d filas: se han a\xF1" "adido %d filas nuevas y las siguientes no se han guardado.");

// The cells of half a week, every one free.
const std::string kFreeCells(200, '.');

// What differs between the teachers and the rooms.
struct KindTables {
  // Members of TDataMod chosen by kind and reached as data_.*real or data_.*scratch, so one code
  // path serves both tables.
  dbase::Table TDataMod::*real;
  dbase::Table TDataMod::*scratch;
  // Copied as text into the scratch table, and back at the merge (ABREV
  // first); N only into the scratch table, for the teachers.
  std::vector<const char*> texts;
  std::vector<const char*> integers;
  bool copiesN;
};

// Built once on first use; any kind other than Teachers gets the rooms' tables.
const KindTables& TablesOf(::EntityTable kind) {
  static const KindTables teachers{&TDataMod::TablaProf,
                                   &TDataMod::TablaProfTemp,
                                   {"ABREV", "NOMBRE", "DEPART", "PREF", "CUAD1", "CUAD2"},
                                   {"MAXHDIA", "MINHDIA"},
                                   true};
  static const KindTables rooms{&TDataMod::TablaAula,
                                &TDataMod::TablaAulaTemp,
                                {"ABREV", "NOMBRE", "EDIFICIO", "PREF", "CUAD1", "CUAD2"},
                                {"MAXALUM"},
                                false};
  return kind == ::EntityTable::Teachers ? teachers : rooms;
}

void OpenIfClosed(dbase::Table& table) {
  if (!table.Active()) table.Open();
}

// The only row of the table, when it has no name.
bool LoneNameless(const dbase::Table& table) {
  return table.RowCount() == 1 && table.RowData(0).Text("NOMBRE").empty();
}

// The undetermined teacher or room: no record of its own to add or edit.
bool Undetermined(const std::string& abbrev) { return abbrev == "*"; }

// A blank number stays blank: read as 0 it would reach the record at the
// merge, a change the user never typed.
void CopyRow(const dbase::RecordView& from, dbase::Table& to, const KindTables& tables) {
  // Texts are written even when empty, so an emptied text reaches the record at the merge.
  for (const char* field : tables.texts) to.SetText(field, from.Text(field));
  for (const char* field : tables.integers) {
    if (!from.IsBlank(field)) to.SetNumber(field, static_cast<double>(from.Integer(field)));
  }
}

}  // namespace

// The counter n lives across rows, so each row's search starts after the last number used. The
// block never repeats a number, even though `taken` sees only the tables and not the rows chosen
// so far. With prefix "P", P01 and P03 taken and count 3, the rows are P02, P04 and P05.
std::vector<BlockRow> NumberBlock(std::string_view prefix, int count,
                                  const std::function<bool(const std::string& abbrev)>& taken,
                                  std::string& tooLong) {
  tooLong.clear();
  const std::string start(prefix.substr(0, MaxBlockPrefix));
  std::vector<BlockRow> rows;
  int n = 1;
  for (int row = 0; row < count; ++row) {
    std::string abbrev;
    for (;; ++n) {
      char digits[16];
      // %02d pads to two digits only: with an 8-character prefix, number 100 gives 11 characters
      // and ends the block as too long.
      std::snprintf(digits, sizeof digits, "%02d", n);
      abbrev = start + digits;
      if (abbrev.size() > static_cast<std::size_t>(AbbrevWidth)) {
        tooLong = abbrev;
        return rows;
      }
      if (!taken(abbrev)) break;
    }
    rows.push_back({abbrev, n++});
  }
  return rows;
}

void RegisterDepartment(TDataMod& data, const std::string& department) {
  // An empty department, or one of nothing but spaces, is not registered.
  if (department.find_first_not_of(' ') == std::string::npos) return;
  dbase::Table departments("DepartamentoNuevo");
  OpenOwnCursor(departments, data.TablaDepart, "DEP");
  if (departments.FindKey(dbase::Key(department))) return;
  departments.Append();
  departments.SetText("DEP", department);
  departments.Post();
}

EntityBlockEntry::EntityBlockEntry(TDataMod& data, ::EntityTable kind) : data_(data), kind_(kind) {
  const KindTables& tables = TablesOf(kind);
  OpenIfClosed(data_.*tables.real);
  dbase::Table& scratch = Scratch();
  OpenIfClosed(scratch);
  // The file is emptied on disk and the cursor refreshed, so the copy starts from an empty scratch
  // table whatever an earlier dialog left in it.
  dbase::EmptyTable(scratch.Path());
  scratch.Refresh();
  CopyRealTable();
  if (kind_ == ::EntityTable::Teachers && !data_.TablaDepart.Active()) data_.TablaDepart.Open();
  // Set after CopyRealTable, so the copied rows are neither checked nor registered. Every later
  // post, typed or from AddBlock, goes through it.
  scratch.SetBeforePost([this](dbase::Table& row) {
    KeepOwnAbbrev(row);
    if (kind_ == ::EntityTable::Teachers) RegisterDepartment(data_, row.GetText("DEPART"));
  });
}

// The hook captures this, so it is cleared before the object goes; otherwise a later post would
// call into a destroyed object.
EntityBlockEntry::~EntityBlockEntry() { Scratch().SetBeforePost({}); }

dbase::Table& EntityBlockEntry::Scratch() const { return data_.*TablesOf(kind_).scratch; }

void EntityBlockEntry::CopyRealTable() {
  const KindTables& tables = TablesOf(kind_);
  const dbase::Table& real = data_.*tables.real;
  dbase::Table& scratch = Scratch();
  // With the placeholder row the scratch table stays empty: the row is neither shown nor merged
  // back.
  namelessKept_ = LoneNameless(real);
  if (namelessKept_) return;
  const int capacity = TimetableModel::Capacity(kind_);
  {
    dataentry::ControlsOff off(scratch);
    // The records as they stand, whatever a file from elsewhere gave them:
    // the merge writes back only what the user changed here.
    const dataentry::RecordsCopied copied(data_);
    // Stops at the scratch table's capacity; real rows past it are not copied.
    for (int r = 0; r < real.RowCount() && scratch.RowCount() < capacity; ++r) {
      const dbase::RecordView row = real.RowData(r);
      if (Undetermined(row.Text("ABREV"))) continue;
      scratch.Append();
      if (tables.copiesN && !row.IsBlank("N")) scratch.SetNumber("N", row.Number("N"));
      CopyRow(row, scratch, tables);
      scratch.Post();
    }
  }
  scratch.First();
}

void EntityBlockEntry::KeepOwnAbbrev(dbase::Table& row) {
  // Only inserts and edits are checked. An edited row's former value comes from its stored record,
  // so an unchanged abbreviation returns at once.
  const bool fresh = row.State() == dbase::TableState::Insert;
  if (!fresh && row.State() != dbase::TableState::Edit) return;
  const std::string before = fresh ? std::string() : row.BookmarkData(row.RecNo()).Text("ABREV");
  const std::string after = row.GetText("ABREV");
  if (!fresh && after == before) return;
  std::string refusal;
  if (dataentry::ShowsNothing(after)) {
    // Nothing shown is refused for a new row and for a row that had an abbreviation; a row that
    // already showed nothing may keep it.
    if (fresh || !dataentry::ShowsNothing(before)) refusal = MessageText(SAbrevVacia);
  } else {
    // Held by another row here, or by a record whose row was deleted here.
    const KindTables& tables = TablesOf(kind_);
    dbase::Table scratchKeys("AbrevTemp");
    OpenOwnCursor(scratchKeys, Scratch(), "ABREV");
    dbase::Table real("AbrevReal");
    OpenOwnCursor(real, data_.*tables.real, "ABREV");
    // The scratch table is searched first, so its row's NOMBRE names the holder when both tables
    // hold the abbreviation.
    for (dbase::Table* holder : {&scratchKeys, &real}) {
      if (!holder->FindKey(dbase::Key(after))) continue;
      refusal = FormatMessage(fresh ? SAbrevDeOtraFilaNueva : SAbrevDeOtraFila, after, holder->GetText("NOMBRE"));
      break;
    }
  }
  if (refusal.empty()) return;
  platform::UI().ShowMessage(AttentionTitle, refusal, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  // A new row stays as typed, for another abbreviation: posted, the merge
  // would make it the other record's.
  if (fresh) throw dbase::Abort();
  // An edited row gets its old abbreviation back and the post goes on with its other changes: P01
  // renamed to a taken P02 is posted as P01.
  row.SetText("ABREV", before);
}

int EntityBlockEntry::AddBlock(const BlockScheme& scheme) {
  // A count below 1 adds nothing and shows no message.
  if (scheme.Count < 1) return 0;
  // A row still being typed is posted first, so that the block numbers
  // around its abbreviation.
  dataentry::EndPendingEdit(Scratch());
  const KindTables& tables = TablesOf(kind_);
  dbase::Table real("BloqueReal");
  OpenOwnCursor(real, data_.*tables.real, "ABREV");
  dbase::Table scratchKeys("BloqueTemp");
  OpenOwnCursor(scratchKeys, Scratch(), "ABREV");
  std::string tooLong;
  const std::vector<BlockRow> rows = NumberBlock(
      scheme.AbbrevPrefix, scheme.Count,
      [&](const std::string& abbrev) {
        // This block's rows are not yet in the scratch table here; NumberBlock's rising counter
        // keeps them apart.
        return real.FindKey(dbase::Key(abbrev)) || scratchKeys.FindKey(dbase::Key(abbrev));
      },
      tooLong);
  dbase::Table& scratch = Scratch();
  const GeneralParameters& parameters = Model().Parameters;
  int added = 0;
  for (const BlockRow& row : rows) {
    scratch.Append();
    scratch.SetText("ABREV", row.Abbrev);
    // The name's number is unpadded: row 3 of name prefix "Aula" is named "Aula 3", while its
    // abbreviation ends in 03.
    scratch.SetText("NOMBRE", scheme.NamePrefix + " " + std::to_string(row.Number));
    scratch.SetText("CUAD1", kFreeCells);
    scratch.SetText("CUAD2", kFreeCells);
    if (kind_ == ::EntityTable::Teachers) {
      scratch.SetText("DEPART", scheme.Department);
      scratch.SetNumber("MAXHDIA", parameters.MaxTeacherHoursPerDay);
      scratch.SetNumber("MINHDIA", parameters.MinTeacherHoursPerDay);
    } else {
      scratch.SetText("EDIFICIO", scheme.Building);
      scratch.SetNumber("MAXALUM", scheme.MaxStudents);
    }
    try {
      // Each post runs the scratch hook, so block rows also pass KeepOwnAbbrev and a teacher's
      // department is registered.
      scratch.Post();
    } catch (const dbase::Abort&) {
      // A value of the scheme the rule refused (said already): the block
      // stops, nothing of the row stays.
      scratch.Cancel();
      // Rows posted before the refused one stay, and no too-long message is shown.
      throw;
    }
    ++added;
  }
  if (!tooLong.empty()) {
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SBloqueAbrevLarga, tooLong, added),
                               platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  }
  return added;
}

bool EntityBlockEntry::DeleteNamelessRow() {
  dbase::Table& real = data_.*TablesOf(kind_).real;
  if (!LoneNameless(real)) return false;
  real.First();
  try {
    real.Delete();  // its hook frees the model record and clears its uses
  } catch (const dbase::Abort&) {
    return false;  // the user keeps it
  }
  return true;
}

MergeResult EntityBlockEntry::Merge() {
  const KindTables& tables = TablesOf(kind_);
  const int capacity = TimetableModel::Capacity(kind_);
  const std::vector<EntityRecord>& records = Model().Table(kind_);
  dbase::Table& scratch = Scratch();
  dataentry::EndPendingEdit(scratch);
  dbase::Table real("MezclaReal");
  OpenOwnCursor(real, data_.*tables.real, "ABREV");
  dbase::Table merged("MezclaTemp");
  OpenOwnCursor(merged, scratch, "ABREV");
  SlotClaims claims;
  MergeResult result;
  for (int r = 0; r < merged.RowCount(); ++r) {
    const dbase::RecordView row = merged.RowData(r);
    if (Undetermined(row.Text("ABREV"))) continue;
    // Checked before the lookup, so once the real table holds capacity rows no further row is
    // merged, updates included.
    if (real.RowCount() >= capacity) {
      result.Stopped = true;
      break;
    }
    if (real.FindKey(dbase::Key(row.Text("ABREV")))) {
      real.Edit();
      ++result.Updated;
    } else {
      // The flag is cleared before the delete, so the placeholder is tried once; if the user keeps
      // it, it stays and counts toward the rows.
      if (namelessKept_) {
        namelessKept_ = false;
        static_cast<void>(DeleteNamelessRow());
      }
      // claims is local to this merge: a slot is free when the model record at it has no ID and no
      // earlier row of this merge took it.
      const int slot = claims.Claim(capacity, [&](int i) { return records[static_cast<std::size_t>(i)].ID == NoEntry; });
      if (slot < 0) {
        result.Stopped = true;
        break;
      }
      // N comes from the rows present before the append: 3 rows give 40.
      const int n = (real.RowCount() + 1) * 10;
      real.Append();
      real.SetNumber("N", n);
      real.SetNumber("ID", slot);
      ++result.Added;
    }
    // Updated records keep N and ID, because CopyRow writes only the texts and integers.
    CopyRow(row, real, tables);
    real.Post();
  }
  if (result.Stopped) {
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SAnadirLleno, capacity, result.Added),
                               platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  }
  return result;
}

}  // namespace planning
