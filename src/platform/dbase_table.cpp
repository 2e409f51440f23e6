/*
 * Opens tables as cursors over one shared copy per file and keeps each cursor's ordered, filtered
 * list of rows in step as rows change. SharedTable is found by canonical path through a registry
 * of weak pointers, so cursors on one file share a DbfFile that lives as long as its last holder.
 * Each Table keeps view_, the record numbers that pass deletion, range, master key and filter,
 * sorted by its index. Edits are staged in buffer_ and posted through SharedTable, which writes
 * the file and then patches every cursor's view with ViewRewrite. Notify reports changes to
 * listeners and drives master-detail links.
 */
#include "platform/dbase_table.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace dbase {
namespace {

// Alias names are upper-cased by SetAlias and AliasFolder before use, and an empty folder removes
// the alias.
std::map<std::string, std::string>& Aliases() {
  static std::map<std::string, std::string> aliases;  // upper-case alias -> folder
  return aliases;
}

// Index definitions of the tables this process created, by canonical path.
std::map<std::string, std::vector<IndexDef>>& IndexRegistry() {
  static std::map<std::string, std::vector<IndexDef>> registry;
  return registry;
}

// One check shared by every table; PostPending runs it before each cursor's own beforePost_ hook.
Table::Hook& RowCheck() {
  static Table::Hook check;
  return check;
}

// Holds weak pointers, so the registry never keeps a table alive; a dead entry is erased by
// ~SharedTable or overwritten by Acquire.
std::map<std::string, std::weak_ptr<SharedTable>>& OpenTables() {
  static std::map<std::string, std::weak_ptr<SharedTable>> open;
  return open;
}

// One spelling per file, whatever folder links or ".." led to it.
std::string Canonical(const std::string& resolvedPath) {
  // weakly_canonical also accepts a path whose file does not exist yet; when it fails, the
  // resolved path is used as it is.
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(resolvedPath, ec);
  return ec ? resolvedPath : canonical.string();
}

std::string Utf8(std::string_view cp1252) { return platform::Cp1252ToUtf8(cp1252); }

// The fields an index orders by: one field of any kind but memo, or text
// fields joined by "+". Throws DbError naming the index.
std::vector<int> IndexFields(const TableLayout& layout, const std::string& path, const std::string& indexName,
                             const std::string& expression) {
  // Splits the expression at each '+' and trims blanks from each part: "NAME + CITY" gives the
  // indices of NAME and CITY. The loop runs while start <= size, so a trailing '+' yields an empty
  // part, which is looked up like any other.
  std::vector<int> fields;
  std::size_t start = 0;
  while (start <= expression.size()) {
    std::size_t plus = expression.find('+', start);
    if (plus == std::string::npos) plus = expression.size();
    std::string part = expression.substr(start, plus - start);
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    const int field = layout.FieldIndex(part);
    if (field < 0) throw DbError(path, "no existe el índice \"" + Utf8(indexName) + "\"");
    fields.push_back(field);
    start = plus + 1;
  }
  for (int field : fields) {
    const FieldType type = layout.Field(field).type;
    // Less compares multi-field keys as concatenated bytes and compares numeric keys through their
    // first field only, so a numeric field may only be indexed alone and a memo field never.
    if (type == FieldType::Memo || (fields.size() > 1 && IsNumericType(type))) {
      throw DbError(path, "el índice \"" + Utf8(indexName) + "\" no puede ordenar por el campo \"" +
                              Utf8(layout.Field(field).name) + "\"");
    }
  }
  return fields;
}

}  // namespace

// The one in-memory copy of a table file that all cursors on it share. It
// keeps every open cursor's view in step with each change of the file.
class SharedTable {
 public:
  // A table created by this process takes its index definitions from the registry. Any other table
  // keeps ownIndexes false, and ResolveIndex then reads an index name as its own expression.
  SharedTable(std::string key, const std::string& path, const std::optional<TableLimits>& limits)
      : file(path, limits), key_(std::move(key)) {
    if (const auto it = IndexRegistry().find(key_); it != IndexRegistry().end()) {
      ownIndexes = true;
      indexes = it->second;
    }
  }

  // Erases the registry entry only while it is expired, so a newer SharedTable registered under
  // the same key is not removed.
  ~SharedTable() {
    const auto it = OpenTables().find(key_);
    if (it != OpenTables().end() && it->second.expired()) OpenTables().erase(it);
  }

  static std::shared_ptr<SharedTable> Find(const std::string& path) {
    const auto it = OpenTables().find(Canonical(platform::ResolvePath(path)));
    return it == OpenTables().end() ? nullptr : it->second.lock();
  }

  // Returns the live copy when there is one, after checking the requested limits against it;
  // otherwise opens the file and registers the new copy.
  static std::shared_ptr<SharedTable> Acquire(const std::string& path,
                                              const std::optional<TableLimits>& limits = std::nullopt) {
    const std::string resolved = platform::ResolvePath(path);
    const std::string key = Canonical(resolved);
    if (const auto it = OpenTables().find(key); it != OpenTables().end()) {
      if (auto shared = it->second.lock()) {
        if (limits) shared->file.CheckLimits(*limits);
        return shared;
      }
    }
    auto shared = std::make_shared<SharedTable>(key, resolved, limits);
    OpenTables()[key] = shared;
    return shared;
  }

  // The numeric key of a record, parsed once per record and kept.
  double NumberKey(int field, std::uint32_t recno) {
    // Holds Number() for every record, one vector per field. A vector is rebuilt whole when its
    // size differs from the record count, so indexing a numeric field of 1000 rows parses each row
    // once, not once per comparison.
    if (numbers_.size() <= static_cast<std::size_t>(field)) numbers_.resize(static_cast<std::size_t>(field) + 1);
    std::vector<double>& cache = numbers_[static_cast<std::size_t>(field)];
    if (cache.size() != file.RecordCount()) {
      cache.resize(file.RecordCount());
      for (std::uint32_t r = 1; r <= file.RecordCount(); ++r) cache[r - 1] = RecordView(file, file.Record(r)).Number(field);
    }
    return cache[recno - 1];
  }

  // Each change goes to the file first; the views follow only once it is
  // written, so a failed write leaves everything as it was.
  void Write(std::uint32_t recno, const char* bytes) {
    // Positions are taken before the write, because afterwards Less orders the record by its new
    // key and the binary search in PositionOf could miss it.
    std::vector<int> before;
    for (const Table* t : cursors) before.push_back(t->PositionOf(recno));
    file.WriteRecord(recno, bytes);
    const RecordView row(file, file.Record(recno));
    for (std::size_t f = 0; f < numbers_.size(); ++f) {
      // Only caches already in step with the file are updated; the others rebuild on their next
      // use.
      if (numbers_[f].size() == file.RecordCount()) numbers_[f][recno - 1] = row.Number(static_cast<int>(f));
    }
    for (std::size_t i = 0; i < cursors.size(); ++i) cursors[i]->ViewRewrite(recno, before[i]);
  }

  std::uint32_t Append(const std::string& bytes) {
    const std::uint32_t recno = file.AppendRecord(bytes);
    const RecordView row(file, file.Record(recno));
    for (std::size_t f = 0; f < numbers_.size(); ++f) {
      // A cache takes the new value only if it held every earlier record; otherwise its size no
      // longer matches and NumberKey rebuilds it.
      if (numbers_[f].size() + 1 == recno) numbers_[f].push_back(row.Number(static_cast<int>(f)));
    }
    for (Table* t : cursors) t->ViewRewrite(recno, -1);
    return recno;
  }

  void Delete(std::uint32_t recno) {
    std::vector<int> before;
    for (const Table* t : cursors) before.push_back(t->PositionOf(recno));
    file.DeleteRecord(recno);
    // Accepts rejects deleted records, so each cursor's ViewRewrite takes the record out of its
    // view.
    for (std::size_t i = 0; i < cursors.size(); ++i) cursors[i]->ViewRewrite(recno, before[i]);
  }

  // Clears the caches and every view; callers then broadcast Rows, as EmptyTable does.
  void Empty() {
    file.Empty();
    numbers_.clear();
    for (Table* t : cursors) t->ViewReset();
  }

  // Tells every cursor but `except` that its rows changed. A listener may
  // close cursors meanwhile; those are skipped.
  void BroadcastRows(const Table* except) {
    // Iterates over a copy, because a listener that closes a cursor erases it from cursors.
    const std::vector<Table*> targets = cursors;
    for (Table* t : targets) {
      if (t != except && std::find(cursors.begin(), cursors.end(), t) != cursors.end()) t->Notify(Change::Rows);
    }
  }

  DbfFile file;
  std::vector<Table*> cursors;
  std::vector<IndexDef> indexes;
  bool ownIndexes = false;

 private:
  std::string key_;
  std::vector<std::vector<double>> numbers_;  // by field, built on first use
};

// --- Aliases, paths and whole-table operations.

void SetAlias(std::string_view alias, std::string folder) {
  const std::string key = platform::ToUpperCp1252(alias);
  if (folder.empty()) Aliases().erase(key);
  else Aliases()[key] = std::move(folder);
}

std::string AliasFolder(std::string_view alias) {
  const auto it = Aliases().find(platform::ToUpperCp1252(alias));
  return it == Aliases().end() ? std::string() : it->second;
}

// An alias gives its folder; any other database name is taken as the folder itself. A name with no
// extension after its last slash gets ".dbf": with DATOS aliased to base, TablePath("DATOS",
// "clientes") joins base and clientes.dbf. A name starting with '/' ignores the folder.
std::string TablePath(std::string_view database, std::string_view name) {
  std::string folder = AliasFolder(database);
  if (folder.empty()) folder = std::string(database);
  std::string file(name);
  const std::size_t slash = file.find_last_of('/');
  if (file.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) file += ".dbf";
  const bool standsAlone = folder.empty() || file.starts_with('/');
  return platform::ResolvePath(standsAlone ? file : platform::JoinPath(folder, file));
}

namespace {

// The file beside a table with the same name and another extension.
std::string Companion(const std::string& dbfPath, std::string_view extension) {
  const std::filesystem::path p(dbfPath);
  return platform::ResolveFileName(p.has_parent_path() ? p.parent_path().string() : std::string(),
                                   p.stem().string() + std::string(extension));
}

// A file that does not exist is not an error, since filesystem::remove then returns false without
// setting ec.
void RemoveFile(const std::string& tablePath, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw DbError(tablePath, "no se puede borrar \"" + path + "\": " + ec.message());
}

}  // namespace

// A shared copy can outlive its cursors while something else holds it, so an empty cursor list
// counts as closed.
bool IsTableOpen(const std::string& path) {
  const auto shared = SharedTable::Find(path);
  return shared && !shared->cursors.empty();
}

void CreateTable(const std::string& path, const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes,
                 FileLevel level) {
  const std::string resolved = platform::ResolvePath(path);
  if (IsTableOpen(resolved)) throw DbError(resolved, "no se puede crear: la tabla está abierta");
  const TableLayout layout(fields);
  // Every index is checked before anything is written: names must be non-empty and unique ignoring
  // case, and each expression, or the name when there is none, must resolve against the new
  // fields. Only after that are the file created, any old .mdx removed and the .dbt removed unless
  // a memo field needs it.
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const IndexDef& index = indexes[i];
    const bool repeated = std::any_of(indexes.begin(), indexes.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const IndexDef& other) { return platform::EqualsNoCaseCp1252(other.name, index.name); });
    if (index.name.empty() || repeated) throw DbError(resolved, "el índice \"" + Utf8(index.name) + "\" no es válido");
    IndexFields(layout, resolved, index.name, index.expression.empty() ? index.name : index.expression);
  }
  CreateDbfFile(resolved, fields, level);
  RemoveFile(resolved, Companion(resolved, ".mdx"));
  const bool hasMemo =
      std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == FieldType::Memo; });
  if (!hasMemo) RemoveFile(resolved, Companion(resolved, ".dbt"));
  // Recorded so that a later open of this path takes these definitions.
  IndexRegistry()[Canonical(resolved)] = indexes;
}

void EmptyTable(const std::string& path) {
  // Works whether or not a cursor is open, since Acquire opens a copy when none is live; every
  // cursor, none excepted, is then told its rows changed.
  const auto shared = SharedTable::Acquire(path);
  shared->Empty();
  shared->BroadcastRows(nullptr);
}

void DeleteTable(const std::string& path) {
  const std::string resolved = platform::ResolvePath(path);
  if (IsTableOpen(resolved)) throw DbError(resolved, "no se puede borrar: la tabla está abierta");
  // Companion files are removed first; the registry entry is dropped only after the table file
  // itself is gone.
  for (const char* extension : {".mdx", ".dbt"}) RemoveFile(resolved, Companion(resolved, extension));
  RemoveFile(resolved, resolved);
  IndexRegistry().erase(Canonical(resolved));
}

void FlushTable(const std::string& path) {
  if (const auto shared = SharedTable::Find(path)) shared->file.Flush();
}

std::vector<IndexDef> IndexDefinitions(const std::string& path) {
  const auto it = IndexRegistry().find(Canonical(platform::ResolvePath(path)));
  return it == IndexRegistry().end() ? std::vector<IndexDef>() : it->second;
}

// A key holds either text or a number and converts on demand: the text key "12 units" reads as the
// number 12.
std::string Key::Text() const { return isText_ ? text_ : FormatNumber(number_); }

double Key::Number() const { return isText_ ? LeadingNumber(text_) : number_; }

// --- Table: life, place and structure.

Table::Table(std::string name) : name_(std::move(name)) {}

// Detaches from its own master, closes without notifying, then unlinks each detail so that it
// shows its rows without a master key. It iterates over a copy because UpdateFromMaster can reach
// code that changes details_.
Table::~Table() {
  DetachFromMaster();
  CloseCursor(false);
  const std::vector<Table*> details = details_;
  for (Table* detail : details) {
    detail->master_ = nullptr;
    detail->UpdateFromMaster();
  }
}

void Table::RequireActive() const {
  if (!Active()) throw DbError(Path(), "la tabla no está abierta");
}

void Table::RequireClosed() const {
  if (Active()) throw DbError(Path(), "la operación no se puede hacer con la tabla abierta");
}

void Table::RequireEditing(const char* what) const {
  RequireActive();
  if (!Editing()) throw DbError(Path(), std::string("no se puede ") + what + ": la tabla no está en edición");
}

void Table::RequireIndex() const {
  RequireActive();
  if (!index_.active) throw DbError(Path(), "la operación necesita un índice activo");
}

void Table::SetDatabaseName(std::string database) {
  RequireClosed();
  database_ = std::move(database);
}

void Table::SetTableName(std::string name) {
  RequireClosed();
  tableName_ = std::move(name);
}

void Table::SetLimits(std::optional<TableLimits> limits) {
  RequireClosed();
  limits_ = limits;
}

void Table::Open() {
  if (Active()) return;
  // Acquires the shared copy first, because resolving the index and binding the filter need its
  // layout. If either throws, the copy is released and the cursor stays closed. Only a cursor that
  // opened is added to cursors, so a failed open never receives view updates.
  shared_ = SharedTable::Acquire(Path(), limits_);
  try {
    index_ = ResolveIndex(indexName_);
    boundFilter_ = filtered_ ? BoundFilter(filter_, shared_->file) : BoundFilter();
  } catch (...) {
    shared_.reset();
    index_ = {};
    throw;
  }
  shared_->cursors.push_back(this);
  blank_ = shared_->file.BlankRecord();
  state_ = TableState::Browse;
  boundRange_.reset();
  // A range set while closed is prepared here, once the index tells whether keys compare as
  // numbers or as text.
  if (range_ && index_.active) boundRange_.emplace(Prepare(range_->first), Prepare(range_->second));
  masterKey_ = MasterKey();
  RebuildView(0, true);
  Notify(Change::State);
  Notify(Change::Rows);
}

void Table::Close() { CloseCursor(true); }

// A pending edit is dropped, not posted. Close passes notify as true; the destructor passes false.
void Table::CloseCursor(bool notify) {
  if (!Active()) return;
  EndEdit();
  lastPosted_ = 0;
  auto& cursors = shared_->cursors;
  cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
  shared_.reset();
  view_.clear();
  pos_ = -1;
  bof_ = eof_ = true;
  index_ = {};
  boundFilter_ = {};
  boundRange_.reset();
  masterKey_.reset();
  blank_.clear();
  state_ = TableState::Inactive;
  if (notify) Notify(Change::State);
}

const std::vector<FieldDef>& Table::Fields() const {
  RequireActive();
  return shared_->file.Layout().Fields();
}

int Table::FieldIndex(std::string_view name) const {
  RequireActive();
  return shared_->file.Layout().FieldIndex(name);
}

const FieldDef* Table::FindField(std::string_view name) const {
  const int index = FieldIndex(name);
  return index < 0 ? nullptr : &shared_->file.Layout().Field(index);
}

// --- Order, filter and range.

Table::ActiveIndex Table::ResolveIndex(const std::string& name) const {
  // With registered definitions, the name must be one of them and supplies the expression and the
  // direction; otherwise the name itself is the expression, ascending. The key is numeric when its
  // first field is, and width is the sum of the field widths.
  ActiveIndex index;
  if (name.empty()) return index;
  std::string expression = name;
  if (shared_->ownIndexes) {
    const auto def = std::find_if(shared_->indexes.begin(), shared_->indexes.end(),
                                  [&](const IndexDef& d) { return platform::EqualsNoCaseCp1252(d.name, name); });
    if (def == shared_->indexes.end()) throw DbError(Path(), "no existe el índice \"" + Utf8(name) + "\"");
    expression = def->expression.empty() ? def->name : def->expression;
    index.descending = def->descending;
  }
  index.fields = IndexFields(shared_->file.Layout(), Path(), name, expression);
  const TableLayout& layout = shared_->file.Layout();
  index.numeric = IsNumericType(layout.Field(index.fields[0]).type);
  for (int field : index.fields) index.width += layout.Field(field).width;
  index.active = true;
  return index;
}

void Table::SetIndexName(std::string name) {
  if (!Active()) {
    indexName_ = std::move(name);
    range_.reset();
    return;
  }
  // A new row stays pending: a new-record hook orders its table while it
  // fills the row, which must neither post it nor drop it.
  const bool inserting = state_ == TableState::Insert;
  // An appended row sits past the last row; that, rather than its old position, is what must
  // survive the reorder.
  const bool appending = inserting && pendingRow_ >= RowCount();
  if (!inserting) CheckBrowseMode();
  ActiveIndex resolved = ResolveIndex(name);
  // During Insert there is no record yet, so the record the cursor was on before the insert is the
  // one kept.
  const std::uint32_t keep = inserting ? recnoBeforeInsert_ : RecNo();
  indexName_ = std::move(name);
  index_ = std::move(resolved);
  range_.reset();
  boundRange_.reset();
  masterKey_ = MasterKey();
  RebuildView(keep, false);
  // The rebuilt view may have moved rows, so the pending row's place is worked out again: past the
  // end for an append, the current row otherwise.
  if (inserting) pendingRow_ = appending ? RowCount() : std::max(pos_, 0);
  Notify(Change::Rows);
}

void Table::SetFilter(Filter filter) {
  if (Active() && filtered_) {
    CheckBrowseMode();
    // Binding first means a filter that names a missing field throws before the old filter is
    // replaced.
    BoundFilter bound(filter, shared_->file);
    filter_ = std::move(filter);
    boundFilter_ = std::move(bound);
    RebuildView(0, true);
    Notify(Change::Rows);
  } else {
    filter_ = std::move(filter);
  }
}

void Table::SetFilterText(std::string_view text) {
  Filter filter;
  try {
    filter = Filter::Parse(text);
  } catch (const DbError& e) {
    // The parser's message carries no path, so it is thrown again with this table's path.
    throw DbError(Path(), platform::Cp1252ToUtf8(e.what()));
  }
  SetFilter(std::move(filter));
}

void Table::SetFiltered(bool on) {
  if (on == filtered_) return;
  if (!Active()) {
    filtered_ = on;
    return;
  }
  CheckBrowseMode();
  BoundFilter bound = on ? BoundFilter(filter_, shared_->file) : BoundFilter();
  filtered_ = on;
  boundFilter_ = std::move(bound);
  RebuildView(0, true);
  Notify(Change::Rows);
}

void Table::SetRange(const Key& low, const Key& high) {
  // Bounds are compared as index keys and are inclusive; the view is rebuilt and the cursor goes
  // to its first row.
  RequireIndex();
  CheckBrowseMode();
  range_.emplace(low, high);
  boundRange_.emplace(Prepare(low), Prepare(high));
  RebuildView(0, true);
  Notify(Change::Rows);
}

void Table::CancelRange() {
  // range_ is cleared even on a closed table, so a later Open does not apply it again; an open
  // table keeps its current record.
  range_.reset();
  if (!Active() || !boundRange_) return;
  CheckBrowseMode();
  const std::uint32_t keep = RecNo();
  boundRange_.reset();
  RebuildView(keep, false);
  Notify(Change::Rows);
}

void Table::SetMasterLink(Table* master, std::string masterField) {
  DetachFromMaster();
  master_ = master;
  masterField_ = std::move(masterField);
  if (master_) master_->details_.push_back(this);
  // Runs at once, so the detail shows the master's current row straight away.
  UpdateFromMaster();
}

void Table::DetachFromMaster() {
  if (!master_) return;
  auto& details = master_->details_;
  details.erase(std::remove(details.begin(), details.end(), this), details.end());
  master_ = nullptr;
}

std::optional<Table::PreparedKey> Table::MasterKey() const {
  // There is no key unless the master is open and this table has an index, because the link
  // filters by comparing index keys. A numeric master field gives a number key, any other its
  // text.
  if (!master_ || !master_->Active() || !index_.active) return std::nullopt;
  const RecordView row = master_->Current();
  const int field = FieldRef(masterField_).Resolve(master_->shared_->file);
  return Prepare(IsNumericType(row.Layout().Field(field).type) ? Key(row.Number(field)) : Key(row.Text(field)));
}

void Table::UpdateFromMaster() {
  if (!Active()) return;
  std::optional<PreparedKey> key = MasterKey();
  // Nothing is rebuilt when the key is unchanged, for example when the master scrolls among rows
  // with the same value, so this table keeps its position.
  const bool same = key.has_value() == masterKey_.has_value() &&
                    (!key || (key->text == masterKey_->text && key->number == masterKey_->number));
  if (same) return;
  CheckBrowseMode();
  masterKey_ = std::move(key);
  RebuildView(0, true);
  Notify(Change::Rows);
}

void Table::UpdateDetails() {
  // Iterates over a copy because a detail's update may unlink details; those already removed are
  // skipped.
  const std::vector<Table*> details = details_;
  for (Table* detail : details) {
    if (std::find(details_.begin(), details_.end(), detail) != details_.end()) detail->UpdateFromMaster();
  }
}

// --- The view.

Table::PreparedKey Table::Prepare(const Key& key) const {
  PreparedKey prepared;
  // The key is prepared in the index's form, so comparisons never convert: a number key against a
  // text index becomes its shortest text.
  if (index_.numeric) prepared.number = key.Number();
  else prepared.text = key.Text();
  return prepared;
}

// Strict order by index key, with ties broken by record number so equal keys keep file order;
// descending does not reverse that tie-break. Text keys compare raw bytes field by field, so 'ANA
// ' sorts before 'ANAS'.
bool Table::Less(std::uint32_t a, std::uint32_t b) const {
  if (index_.active) {
    int c = 0;
    if (index_.numeric) {
      const double x = shared_->NumberKey(index_.fields[0], a);
      const double y = shared_->NumberKey(index_.fields[0], b);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else {
      const TableLayout& layout = shared_->file.Layout();
      const char* ra = shared_->file.Record(a);
      const char* rb = shared_->file.Record(b);
      for (int field : index_.fields) {
        const int offset = layout.Offset(field);
        c = std::memcmp(ra + offset, rb + offset, static_cast<std::size_t>(layout.Field(field).width));
        if (c != 0) break;
      }
    }
    if (c != 0) return index_.descending ? c > 0 : c < 0;
  }
  return a < b;
}

int Table::CompareKey(std::uint32_t recno, const PreparedKey& key, bool prefix) const {
  // Gives the sign of the record against the key in ascending terms; callers apply descending
  // themselves. Field 'AB  ' against key "AB" gives 0, and against "ABC" gives -1 because a blank
  // sorts below C. With prefix set, the key "A" equals every record starting with A.
  if (index_.numeric) {
    const double value = shared_->NumberKey(index_.fields[0], recno);
    return value < key.number ? -1 : value > key.number ? 1 : 0;
  }
  // Both sides as if padded with blanks to the longer one; a prefix search
  // looks only at the key's length.
  const TableLayout& layout = shared_->file.Layout();
  const char* record = shared_->file.Record(recno);
  const std::string& k = key.text;
  std::size_t at = 0;
  for (int field : index_.fields) {
    const char* p = record + layout.Offset(field);
    for (int i = 0; i < layout.Field(field).width; ++i, ++at) {
      if (prefix && at >= k.size()) return 0;
      const auto a = static_cast<unsigned char>(p[i]);
      const auto b = static_cast<unsigned char>(at < k.size() ? k[at] : ' ');
      if (a != b) return a < b ? -1 : 1;
    }
  }
  // Key bytes beyond all the fields must be blanks for equality; any byte above blank makes the
  // record the smaller side.
  for (; at < k.size(); ++at) {
    const auto b = static_cast<unsigned char>(k[at]);
    if (b != ' ') return ' ' < b ? -1 : 1;
  }
  return 0;
}

bool Table::Accepts(std::uint32_t recno) const {
  if (shared_->file.IsDeleted(recno)) return false;
  if (index_.active) {
    if (boundRange_ && (CompareKey(recno, boundRange_->first, false) < 0 || CompareKey(recno, boundRange_->second, false) > 0)) {
      return false;
    }
    if (masterKey_ && CompareKey(recno, *masterKey_, false) != 0) return false;
  }
  return boundFilter_.Matches(RecordView(shared_->file, shared_->file.Record(recno)));
}

void Table::RebuildView(std::uint32_t keepRecno, bool toFirst) {
  // Scans every record in file order, then sorts with Less when there is an index. With toFirst
  // the cursor goes to the first row with Bof set; otherwise it stays on keepRecno if that record
  // is still shown, else goes to the first row.
  view_.clear();
  const std::uint32_t count = shared_->file.RecordCount();
  view_.reserve(count);
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (Accepts(r)) view_.push_back(r);
  }
  if (index_.active) std::sort(view_.begin(), view_.end(), [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
  int row = toFirst ? -1 : PositionOf(keepRecno);
  if (row < 0) row = view_.empty() ? -1 : 0;
  pos_ = row;
  bof_ = view_.empty() || toFirst;
  eof_ = view_.empty();
}

int Table::PositionOf(std::uint32_t recno) const {
  // A bookmark may outlive its row: the table may have been emptied since.
  if (recno == 0 || !Active() || recno > shared_->file.RecordCount()) return -1;
  // A binary search with Less, so it relies on view_ being in Less order for each record's current
  // bytes.
  const auto it = std::lower_bound(view_.begin(), view_.end(), recno,
                                   [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
  return it != view_.end() && *it == recno ? static_cast<int>(it - view_.begin()) : -1;
}

void Table::ViewRewrite(std::uint32_t recno, int before) {
  // Patches the view for one changed record instead of rebuilding it; before is its old row, or
  // -1. With rows A C E and the cursor on E, editing C into F removes it, which moves the cursor
  // to row 1, then inserts it after E, so the cursor stays on E.
  const bool accepted = Accepts(recno);
  if (before >= 0 && accepted) {
    // Still in order where it was: nothing moves (the usual edit).
    const bool afterPrevious = before == 0 || Less(view_[static_cast<std::size_t>(before) - 1], recno);
    const bool beforeNext = before + 1 == RowCount() || Less(recno, view_[static_cast<std::size_t>(before) + 1]);
    if (afterPrevious && beforeNext) return;
  }
  const bool wasCurrent = before >= 0 && before == pos_;
  if (before >= 0) {
    view_.erase(view_.begin() + before);
    if (before < pos_) --pos_;
  }
  if (accepted) {
    const auto it = std::lower_bound(view_.begin(), view_.end(), recno,
                                     [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
    const int row = static_cast<int>(it - view_.begin());
    view_.insert(it, recno);
    if (wasCurrent) {
      pos_ = row;  // the cursor follows its row
    } else if (pos_ < 0) {
      pos_ = 0;
      bof_ = eof_ = false;
    } else if (row <= pos_) {
      ++pos_;
    }
  } else if (wasCurrent && pos_ >= RowCount()) {
    // The current row left the view from its end: the new last row, at Eof.
    pos_ = RowCount() - 1;
    eof_ = true;
  }
  if (view_.empty()) {
    pos_ = -1;
    bof_ = eof_ = true;
  }
}

void Table::ViewReset() {
  // A row being edited is gone: its number may soon be another row's, which
  // the pending edit must not overwrite.
  if (state_ == TableState::Edit) editRecno_ = 0;
  view_.clear();
  pos_ = -1;
  bof_ = eof_ = true;
}

// --- Moving.

void Table::CheckBrowseMode() {
  // Before any move or reorder, an edit is settled: listeners get UpdateData to push their pending
  // values, then a modified buffer is posted and an unmodified one is cancelled.
  if (!Editing()) return;
  Notify(Change::UpdateData);
  if (!Editing()) return;  // a listener ended the edit itself
  if (modified_) PostPending();
  else Cancel();
}

void Table::MoveTo(int row) {
  pos_ = row;
  bof_ = eof_ = false;
  Notify(Change::Scroll);
}

void Table::First() {
  RequireActive();
  CheckBrowseMode();
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  Notify(Change::Scroll);
}

void Table::Last() {
  RequireActive();
  CheckBrowseMode();
  pos_ = RowCount() - 1;
  bof_ = view_.empty();
  eof_ = true;
  Notify(Change::Scroll);
}

void Table::Next() { MoveBy(1); }

void Table::Prior() { MoveBy(-1); }

void Table::MoveBy(int rows) {
  RequireActive();
  CheckBrowseMode();
  if (view_.empty()) {
    bof_ = eof_ = true;
    return;
  }
  // Computed as long so a large step cannot overflow. The cursor stops at the ends, and Bof or Eof
  // records that the step went past them: Next on the last row sets Eof and sends no Scroll
  // notification.
  const long target = static_cast<long>(pos_) + rows;
  const int row = static_cast<int>(std::clamp<long>(target, 0, RowCount() - 1));
  const bool moved = row != pos_;
  pos_ = row;
  bof_ = target < 0;
  eof_ = target >= RowCount();
  if (moved) Notify(Change::Scroll);
}

bool Table::GoToRow(int row) {
  RequireActive();
  if (row < 0 || row >= RowCount()) return false;
  CheckBrowseMode();
  if (row >= RowCount()) return false;
  MoveTo(row);
  return true;
}

std::uint32_t Table::RecNo() const {
  // Insert has no record yet; Edit returns the edited record even if the view has moved since.
  if (state_ == TableState::Insert) return 0;
  if (state_ == TableState::Edit) return editRecno_;
  return pos_ < 0 ? 0 : view_[static_cast<std::size_t>(pos_)];
}

RecordView Table::RowData(int row) const {
  RequireActive();
  if (row < 0 || row >= RowCount()) throw DbError(Path(), "la fila " + std::to_string(row) + " no existe");
  return RecordView(shared_->file, shared_->file.Record(view_[static_cast<std::size_t>(row)]));
}

RecordView Table::BookmarkData(Bookmark bookmark) const {
  RequireActive();
  const DbfFile& file = shared_->file;
  // A bookmark to a record that is gone or deleted reads as the blank record rather than failing.
  if (bookmark == 0 || bookmark > file.RecordCount() || file.IsDeleted(bookmark)) return RecordView(file, blank_.data());
  return RecordView(file, file.Record(bookmark));
}

bool Table::BookmarkValid(Bookmark bookmark) const { return PositionOf(bookmark) >= 0; }

bool Table::GotoBookmark(Bookmark bookmark) {
  RequireActive();
  CheckBrowseMode();
  const int row = PositionOf(bookmark);
  if (row < 0) return false;
  MoveTo(row);
  return true;
}

bool Table::FindKey(const Key& key) {
  RequireIndex();
  CheckBrowseMode();
  const PreparedKey k = Prepare(key);
  // view_ is sorted by the index, so partition_point finds the first row not below the key, or not
  // above it when descending; a match needs that row to equal the key exactly.
  const auto it = std::partition_point(view_.begin(), view_.end(), [&](std::uint32_t r) {
    const int c = CompareKey(r, k, false);
    return index_.descending ? c > 0 : c < 0;
  });
  if (it == view_.end() || CompareKey(*it, k, false) != 0) return false;
  MoveTo(static_cast<int>(it - view_.begin()));
  return true;
}

void Table::FindNearest(const Key& key) {
  RequireIndex();
  CheckBrowseMode();
  if (view_.empty()) return;
  const PreparedKey k = Prepare(key);
  // A prefix comparison puts "SM" on the first row starting with SM or, when there is none, on the
  // next greater row; past the end, the cursor stays on the last row.
  const auto it = std::partition_point(view_.begin(), view_.end(), [&](std::uint32_t r) {
    const int c = CompareKey(r, k, true);
    return index_.descending ? c > 0 : c < 0;
  });
  MoveTo(std::min(static_cast<int>(it - view_.begin()), RowCount() - 1));
}

// --- Editing.

const char* Table::CurrentBytes() const {
  // While editing, fields read from the staging buffer; with no current row, they read from the
  // blank record.
  if (Editing()) return buffer_.data();
  if (pos_ >= 0) return shared_->file.Record(view_[static_cast<std::size_t>(pos_)]);
  return blank_.data();
}

RecordView Table::Current() const {
  RequireActive();
  return RecordView(shared_->file, CurrentBytes());
}

void Table::EndEdit() {
  if (state_ == TableState::Edit || state_ == TableState::Insert) state_ = TableState::Browse;
  buffer_.clear();
  modified_ = false;
  editRecno_ = 0;
  pendingRow_ = -1;
}

void Table::Append() { BeginInsert(true); }

void Table::Insert() { BeginInsert(false); }

void Table::BeginInsert(bool append) {
  RequireActive();
  CheckBrowseMode();
  // Remembers the current record, so that Cancel can return to it, and where the pending row will
  // appear.
  recnoBeforeInsert_ = RecNo();
  pendingRow_ = append ? RowCount() : std::max(pos_, 0);
  buffer_ = blank_;
  modified_ = false;
  lastPosted_ = 0;
  state_ = TableState::Insert;
  Notify(Change::State);
  try {
    if (onNewRecord_) onNewRecord_(*this);
  } catch (...) {
    if (state_ == TableState::Insert) Cancel();
    throw;
  }
  // Defaults set by the new-record hook do not count as changes, so moving away without typing
  // cancels the row instead of posting it.
  modified_ = false;
  Notify(Change::Rows);
}

void Table::Edit() {
  RequireActive();
  if (Editing()) return;
  // Editing an empty view starts an insert instead.
  if (view_.empty()) {
    Insert();
    return;
  }
  editRecno_ = view_[static_cast<std::size_t>(pos_)];
  buffer_.assign(shared_->file.Record(editRecno_), static_cast<std::size_t>(shared_->file.Layout().RecordLength()));
  modified_ = false;
  lastPosted_ = 0;
  state_ = TableState::Edit;
  Notify(Change::State);
}

void Table::Post() {
  RequireActive();
  if (!Editing()) return;
  Notify(Change::UpdateData);
  PostPending();
}

void Table::SetRowCheck(Hook check) { RowCheck() = std::move(check); }

void Table::PostPending() {
  if (!Editing()) return;
  // The shared check runs before the table's own hook; either may throw to refuse the row, which
  // leaves the edit open.
  if (const Hook& check = RowCheck(); check) check(*this);
  if (beforePost_) beforePost_(*this);
  if (!Editing()) return;  // the hook ended the edit itself
  std::uint32_t recno = editRecno_;
  if (state_ == TableState::Edit) {
    // Another cursor may have deleted the record, or emptied the table, since Edit copied it.
    if (recno == 0 || recno > shared_->file.RecordCount() || shared_->file.IsDeleted(recno)) {
      throw DbError(Path(), "el registro que se editaba ya no existe");
    }
    shared_->Write(recno, buffer_.data());
  } else {
    recno = shared_->Append(buffer_);
  }
  EndEdit();
  lastPosted_ = recno;
  // The cursor follows the posted record in its own view; if the filter now rejects the record,
  // the cursor stays where ViewRewrite left it.
  const int row = PositionOf(recno);
  if (row >= 0) pos_ = row;
  bof_ = eof_ = view_.empty();
  Notify(Change::State);
  Notify(Change::Rows);
  // shared_ is checked again because a Rows listener may have closed this table.
  if (shared_) shared_->BroadcastRows(this);
}

void Table::Cancel() {
  RequireActive();
  if (!Editing()) return;
  // Goes back to the edited record or, for an insert, to the record that was current before it.
  const std::uint32_t back = state_ == TableState::Edit ? editRecno_ : recnoBeforeInsert_;
  EndEdit();
  lastPosted_ = 0;
  const int row = PositionOf(back);
  if (row >= 0) pos_ = row;
  Notify(Change::State);
  Notify(Change::Rows);
}

void Table::Delete() {
  RequireActive();
  if (state_ == TableState::Insert) {
    Cancel();
    return;
  }
  if (state_ != TableState::Edit && view_.empty()) throw DbError(Path(), "no se puede borrar: la tabla está vacía");
  const std::uint32_t recno = RecNo();
  if (beforeDelete_) beforeDelete_(*this);
  // The hook may have closed the table, which leaves nothing to delete.
  if (!Active()) return;
  const bool wasEditing = Editing();
  EndEdit();
  // The hook may have deleted the row itself, or emptied the table.
  if (recno != 0 && recno <= shared_->file.RecordCount() && !shared_->file.IsDeleted(recno)) shared_->Delete(recno);
  if (wasEditing) Notify(Change::State);
  Notify(Change::Rows);
  if (shared_) shared_->BroadcastRows(this);
}

void Table::SetText(FieldRef field, std::string_view text) {
  RequireEditing("escribir un campo");
  const int index = field.Resolve(shared_->file);
  RecordWriter(shared_->file, buffer_.data()).SetText(index, text);
  modified_ = true;
  Notify(Change::Field, index);
}

// Writes a value without marking the row modified, so defaults alone do not force a post.
void Table::SetDefaultText(FieldRef field, std::string_view text) {
  const bool modified = modified_;
  SetText(field, text);
  modified_ = modified;
}

void Table::SetFieldsFrom(const RecordView& row) {
  RequireEditing("escribir un campo");
  const TableLayout& mine = shared_->file.Layout();
  const TableLayout& theirs = row.Layout();
  const int count = std::min(mine.FieldCount(), theirs.FieldCount());
  for (int i = 0; i < count; ++i) {
    const std::string_view raw = row.Raw(i);
    // Fields are matched by position: at equal width the stored bytes are copied, otherwise the
    // value goes through text and can fail as SetText does.
    if (static_cast<int>(raw.size()) == mine.Field(i).width) {
      std::memcpy(buffer_.data() + mine.Offset(i), raw.data(), raw.size());
    } else {
      RecordWriter(shared_->file, buffer_.data()).SetText(i, row.Text(i));
    }
    modified_ = true;
    Notify(Change::Field, i);
  }
}

void Table::SetNumber(FieldRef field, double value) {
  RequireEditing("escribir un campo");
  const int index = field.Resolve(shared_->file);
  RecordWriter(shared_->file, buffer_.data()).SetNumber(index, value);
  modified_ = true;
  Notify(Change::Field, index);
}

void Table::SetBool(FieldRef field, bool value) {
  RequireEditing("escribir un campo");
  const int index = field.Resolve(shared_->file);
  RecordWriter(shared_->file, buffer_.data()).SetBool(index, value);
  modified_ = true;
  Notify(Change::Field, index);
}

void Table::SetBlank(FieldRef field) {
  RequireEditing("escribir un campo");
  const int index = field.Resolve(shared_->file);
  RecordWriter(shared_->file, buffer_.data()).SetBlank(index);
  modified_ = true;
  Notify(Change::Field, index);
}

// --- Notifications.

int Table::AddListener(Listener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void Table::RemoveListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void Table::Notify(Change change, int field) {
  // While controls are disabled nothing is sent, not even to details; EnableControls sends State
  // and Rows once at the end.
  if (disableCount_ > 0) return;
  if (!listeners_.empty()) {
    const Notification notification{change, field};
    // Listeners are called by id from a snapshot and looked up again each time, so a listener may
    // add or remove listeners: removed ones are skipped, and new ones wait for the next
    // notification. Each listener is copied before the call, so a listener that removes itself is
    // not destroyed while it runs.
    std::vector<int> ids;
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
      const auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
      if (it == listeners_.end()) continue;  // removed by an earlier listener
      const Listener listener = it->second;
      listener(*this, notification);
    }
  }
  if (change != Change::Field && change != Change::UpdateData) UpdateDetails();
}

void Table::DisableControls() {
  // Calls nest and are counted; only the outermost one records the state to compare against later.
  if (disableCount_++ == 0) disableState_ = state_;
}

void Table::EnableControls() {
  // Surplus Enable calls are ignored. The last matching one sends State if the state changed, and
  // Rows unless the table was closed at either end.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) Notify(Change::State);
  if (disableState_ != TableState::Inactive && state_ != TableState::Inactive) Notify(Change::Rows);
}

void Table::FlushBuffers() {
  if (Active()) shared_->file.Flush();
}

void Table::Refresh() {
  RequireActive();
  CheckBrowseMode();
  // Rebuilds from the file and stays on the current record when it is still in the view.
  RebuildView(RecNo(), false);
  Notify(Change::Rows);
}

}  // namespace dbase
