// dBase tables as the program uses them: table files created, emptied and
// deleted as a whole, and Table, the component through which the program
// reads and edits one table: a cursor with its own order, range, filter,
// position and edit state, its record hooks and its change notifications.
//
// All cursors on one file share one in-memory copy of it (the shared table
// object): a post through one cursor is written to the file at once (that
// row, and the header when the count changes) and every other cursor sees it
// at once, in its own order. The shared object goes when its last cursor
// closes, so a file that another program rewrote meanwhile is read afresh.
//
// Indexes live in memory: an index is built when a cursor makes it active
// and kept up to date on every post and delete. No .mdx file is written or
// read. The index definitions of a table are those it was created with
// (CreateTable, remembered for the life of the process: the working tables
// are created afresh at every start); on a table the program did not
// create, an index name that is a field name orders by that field.
// Key order: text as blank-padded Windows-1252 bytes, case-sensitive;
// numbers numerically (blank as 0); equal keys by record number.
//
// Errors throw DbError. A record hook cancels an operation by throwing Abort;
// the operation then leaves the table as it was (see Append, Post, Delete)
// and the Abort reaches the caller. Everything here runs on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dbase_error.h"
#include "platform/dbase_file.h"
#include "platform/dbase_filter.h"
#include "platform/dbase_record.h"

namespace dbase {

// An index: ascending on the field it is named after, descending, or on an
// expression that joins text fields ("TURNO+NIVEL+CURSO+GRUPO").
struct IndexDef {
  IndexDef(std::string indexName, std::string indexExpression = {}, bool isDescending = false)
      : name(std::move(indexName)), expression(std::move(indexExpression)), descending(isDescending) {}

  std::string name;
  std::string expression;  // empty: the field named `name`
  bool descending = false;
};

// Aliases: names that stand for folders, as the program's databases do.
// An empty folder removes the alias.
void SetAlias(std::string_view alias, std::string folder);
// The folder of an alias (without regard to case), or "" when there is none.
std::string AliasFolder(std::string_view alias);

// The path of table `name` in `database` (an alias or a folder; empty when
// `name` is a path itself): ".dbf" is added when the name has no extension,
// and an existing file whose name differs only in letter case is used.
std::string TablePath(std::string_view database, std::string_view name);

// Whole-table operations. Every path goes through platform::ResolvePath.
//
// CreateTable deletes the old table (.dbf, .mdx, .dbt) and writes an empty
// one with these fields; the index definitions are kept for the cursors
// that open it. Refused (DbError) while a cursor has the file open.
void CreateTable(const std::string& path, const std::vector<FieldDef>& fields,
                 const std::vector<IndexDef>& indexes = {}, FileLevel level = FileLevel::DBase3);
// Removes every row; the structure stays. Cursors open on the table see an
// empty table; an edit pending on one of them can no longer be posted, and
// bookmarks of the old rows lead nowhere.
void EmptyTable(const std::string& path);
// Deletes the .dbf and any .mdx and .dbt beside it; a missing table is no
// error. Refused while a cursor has the file open.
void DeleteTable(const std::string& path);
bool IsTableOpen(const std::string& path);
// Makes the rows written so far durable; call before copying the file.
// Nothing to do when no cursor has it open.
void FlushTable(const std::string& path);
// The index definitions the table was created with; empty for a table the
// program did not create.
std::vector<IndexDef> IndexDefinitions(const std::string& path);

enum class TableState { Inactive, Browse, Edit, Insert };

// What a listener hears about.
enum class Change {
  Field,   // a field of the record being edited changed (Notification::field)
  Scroll,  // the cursor moved to another row
  Rows,    // the rows themselves changed (post, delete, order, filter, range,
           // a post through another cursor, the end of DisableControls)
  State,   // the table opened, closed, or began or ended an edit
  // A pending edit is about to be posted, or the cursor is about to leave
  // it: controls that hold typed text not yet written write it now.
  UpdateData,
};

struct Notification {
  Change change;
  int field = -1;  // for Change::Field
};

// A key for searches and ranges: a text (Windows-1252) or a number. Each is
// converted to the kind of the active index: a number becomes its text on a
// text index, a text its leading number on a numeric index.
class Key {
 public:
  Key(std::string_view text) : text_(text), isText_(true) {}
  Key(const char* text) : text_(text), isText_(true) {}
  Key(const std::string& text) : text_(text), isText_(true) {}
  template <typename Number>
    requires std::is_arithmetic_v<Number>
  Key(Number number) : number_(static_cast<double>(number)) {}

  bool IsText() const { return isText_; }
  std::string Text() const;
  double Number() const;

 private:
  std::string text_;
  double number_ = 0;
  bool isText_ = false;
};

class SharedTable;

// A table component: where the table is (database and table name), its
// active index, filter and range, and a cursor over the rows they select
// (the view). Rows of the view are numbered from 0 in view order.
class Table {
 public:
  using Hook = std::function<void(Table&)>;
  using Listener = std::function<void(Table&, const Notification&)>;
  // A record number; 0 is none.
  using Bookmark = std::uint32_t;

  // `name` names the component in messages (e.g. "TablaAsig").
  explicit Table(std::string name = {});
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& Name() const { return name_; }

  // --- Where the table is. Changed only while closed.
  void SetDatabaseName(std::string database);
  const std::string& DatabaseName() const { return database_; }
  void SetTableName(std::string name);
  const std::string& TableName() const { return tableName_; }
  std::string Path() const { return TablePath(database_, tableName_); }
  // What the cursor takes of a table from outside the program (see
  // TableLimits); none for the program's own tables. Checked by Open, also
  // when another cursor has the file open already.
  void SetLimits(std::optional<TableLimits> limits);
  const std::optional<TableLimits>& Limits() const { return limits_; }

  // --- Opening and closing. Close discards an edit that was not posted.
  void Open();
  void Close();
  bool Active() const { return state_ != TableState::Inactive; }
  TableState State() const { return state_; }

  // --- Structure (open tables).
  const std::vector<FieldDef>& Fields() const;
  // The field of that name, without regard to case: its position (-1 when
  // there is none) or its definition (nullptr).
  int FieldIndex(std::string_view name) const;
  const FieldDef* FindField(std::string_view name) const;

  // --- Order. "" is record-number order. On an open table the cursor stays
  // on its row; an edit pending is posted first (or cancelled when nothing
  // was changed), but a new row being inserted stays pending, so that a
  // new-record hook can order its table. A new order cancels the range.
  void SetIndexName(std::string name);
  const std::string& IndexName() const { return indexName_; }

  // --- Filter. Applied while Filtered() is on; the cursor goes to the first
  // row whenever the filter in force changes.
  void SetFilter(Filter filter);
  void SetFilterText(std::string_view text);  // Filter::Parse
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

  // --- Ranges on the active index: only rows whose key lies between `low`
  // and `high` (both included). The cursor goes to the first row.
  void SetRange(const Key& low, const Key& high);
  void CancelRange();
  // Follows `master`: only rows whose active-index key equals the master's
  // current value of `masterField`, renewed whenever the master moves or its
  // rows change (nullptr ends the link). While the master is closed every
  // row shows.
  void SetMasterLink(Table* master, std::string masterField);

  // --- The view and the cursor.
  int RowCount() const { return static_cast<int>(view_.size()); }
  bool IsEmpty() const { return view_.empty(); }
  // The cursor's row, -1 when the view is empty.
  int Row() const { return pos_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // Moving while an edit is pending posts it when something was changed,
  // else cancels it; an Abort of that post stops the move.
  void First();
  void Last();
  void Next();
  void Prior();
  void MoveBy(int rows);
  // False (and no move) when `row` is not a row of the view.
  [[nodiscard]] bool GoToRow(int row);
  // The physical record number of the current row (0 while inserting or
  // when the view is empty).
  std::uint32_t RecNo() const;
  // Row `row` of the view, read without moving the cursor.
  RecordView RowData(int row) const;
  std::uint32_t RowRecNo(int row) const { return view_.at(static_cast<std::size_t>(row)); }
  // The stored row of a bookmark, read without moving the cursor, whether it
  // is in the view or not; blank values when it leads nowhere (deleted, or
  // gone with an emptied table).
  RecordView BookmarkData(Bookmark bookmark) const;

  Bookmark GetBookmark() const { return RecNo(); }
  // True when the bookmarked row is in the view.
  bool BookmarkValid(Bookmark bookmark) const;
  // Goes to the bookmarked row; false (and no move) when it is not there.
  [[nodiscard]] bool GotoBookmark(Bookmark bookmark);

  // --- Searches on the active index, within the view.
  // Goes to the first row whose key equals `key`; false (and no move) when
  // there is none.
  [[nodiscard]] bool FindKey(const Key& key);
  // Goes to the first row whose key is at or after `key`, a text key
  // matching as a prefix (incremental search); to the last row when none is.
  void FindNearest(const Key& key);

  // --- Editing.
  // Insert begins a new row shown before the current one, Append one shown
  // after the last; the row gets blanks, then the new-record hook runs (its
  // field writes notify Change::Field). Values written by the hook do not
  // count as a change: a row left untouched after it is cancelled, not
  // posted, when the cursor moves. The hook may post, cancel, or move the
  // cursor (which cancels the untouched row); an Abort from it cancels the
  // row and reaches the caller.
  void Append();
  void Insert();
  // Begins editing the current row; on an empty view, Insert.
  void Edit();
  // Lets the listeners write what they hold (Change::UpdateData), runs the
  // before-post hook, then writes the row. An Abort from the hook leaves the
  // edit pending as it was. The cursor stays on the posted row
  // (or at its place, when the row falls outside the view).
  void Post();
  void Cancel();
  // Ends a pending edit as moving off the row does: the listeners write what
  // they hold (Change::UpdateData), then the row is posted when something
  // was changed, else cancelled. Nothing while browsing.
  void CheckBrowseMode();
  // The record the last edit of this cursor wrote when it was posted; 0
  // while an edit is pending, after a cancel and before any edit ended.
  Bookmark LastPosted() const { return lastPosted_; }
  // Runs the before-delete hook, then deletes the current row; the cursor
  // goes to the next row (at the end: the new last row, with Eof set). An
  // Abort from the hook keeps the row. While inserting, Delete cancels.
  void Delete();
  bool Modified() const { return modified_; }
  // Where the pending new row shows in the view (-1 when not inserting).
  int PendingRow() const { return state_ == TableState::Insert ? pendingRow_ : -1; }

  // --- Fields of the current row: the pending values while editing; blank
  // values when the view is empty. Writing requires Edit or Insert.
  RecordView Current() const;
  std::string GetText(FieldRef field) const { return Current().Text(field); }
  double GetNumber(FieldRef field) const { return Current().Number(field); }
  long long GetInteger(FieldRef field) const { return Current().Integer(field); }
  bool GetBool(FieldRef field) const { return Current().Bool(field); }
  bool IsBlank(FieldRef field) const { return Current().IsBlank(field); }
  void SetText(FieldRef field, std::string_view text);
  void SetNumber(FieldRef field, double value);
  void SetBool(FieldRef field, bool value);
  void SetBlank(FieldRef field);
  // Every field of `row` (a row of this table or of another) written into
  // the field at the same position, as stored; fields beyond the shorter
  // layout are left alone, and a field of another width takes the value's
  // text. Requires Edit or Insert.
  void SetFieldsFrom(const RecordView& row);
  // Writes a field of the pending row as its defaults are written: the row
  // counts as changed only when it did before (an untouched new row still
  // goes when the cursor leaves it).
  void SetDefaultText(FieldRef field, std::string_view text);

  // --- Record hooks.
  void SetOnNewRecord(Hook hook) { onNewRecord_ = std::move(hook); }
  void SetBeforePost(Hook hook) { beforePost_ = std::move(hook); }
  void SetBeforeDelete(Hook hook) { beforeDelete_ = std::move(hook); }
  // The check of the record layer, one for the whole process: it runs
  // before every post through every cursor on every file, before the
  // cursor's before-post hook and whatever hooks the cursor has, and decides
  // itself which tables it judges. An Abort from it leaves the edit pending
  // as it was.
  static void SetRowCheck(Hook check);

  // --- Notifications. Listeners are called in the order they were added;
  // the returned id removes one.
  int AddListener(Listener listener);
  void RemoveListener(int id);
  // Nested: while disabled no listener is called and a master does not move
  // its details; the last EnableControls sends Change::State when the state
  // differs from before and one Change::Rows.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Makes what was written durable (see FlushTable).
  void FlushBuffers();
  // Builds the view again (cursor kept on its row) and sends Change::Rows.
  void Refresh();

 private:
  friend class SharedTable;

  struct ActiveIndex {
    bool active = false;
    bool numeric = false;
    bool descending = false;
    std::vector<int> fields;
    int width = 0;  // text keys: the fields' total width
  };
  struct PreparedKey {
    std::string text;
    double number = 0;
  };

  // Checks and state.
  void RequireActive() const;
  void RequireClosed() const;
  void RequireEditing(const char* what) const;
  void RequireIndex() const;
  bool Editing() const { return state_ == TableState::Edit || state_ == TableState::Insert; }
  void BeginInsert(bool append);
  void EndEdit();
  void PostPending();
  void CloseCursor(bool notify);
  void Notify(Change change, int field = -1);

  // The view.
  ActiveIndex ResolveIndex(const std::string& name) const;
  PreparedKey Prepare(const Key& key) const;
  bool Less(std::uint32_t a, std::uint32_t b) const;
  int CompareKey(std::uint32_t recno, const PreparedKey& key, bool prefix) const;
  bool Accepts(std::uint32_t recno) const;
  void RebuildView(std::uint32_t keepRecno, bool toFirst);
  int PositionOf(std::uint32_t recno) const;  // -1 when not in the view
  void MoveTo(int row);
  const char* CurrentBytes() const;

  // Called by the shared table after each change of the file: record
  // `recno` was at row `before` of the view (-1: not in it) and may now be
  // elsewhere, or gone.
  void ViewRewrite(std::uint32_t recno, int before);
  void ViewReset();

  // Master and details.
  std::optional<PreparedKey> MasterKey() const;
  void UpdateFromMaster();
  void UpdateDetails();
  void DetachFromMaster();

  std::string name_;
  std::string database_;
  std::string tableName_;
  std::optional<TableLimits> limits_;
  std::string indexName_;
  Filter filter_;
  bool filtered_ = false;
  std::optional<std::pair<Key, Key>> range_;
  Table* master_ = nullptr;
  std::string masterField_;
  std::optional<PreparedKey> masterKey_;
  std::vector<Table*> details_;

  std::shared_ptr<SharedTable> shared_;
  ActiveIndex index_;
  BoundFilter boundFilter_;
  std::optional<std::pair<PreparedKey, PreparedKey>> boundRange_;
  std::vector<std::uint32_t> view_;
  int pos_ = -1;
  bool bof_ = true;
  bool eof_ = true;

  TableState state_ = TableState::Inactive;
  std::string buffer_;  // the pending row while editing
  std::string blank_;   // the values read on an empty view
  std::uint32_t editRecno_ = 0;
  std::uint32_t recnoBeforeInsert_ = 0;
  int pendingRow_ = -1;
  bool modified_ = false;
  std::uint32_t lastPosted_ = 0;

  Hook onNewRecord_;
  Hook beforePost_;
  Hook beforeDelete_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
  int disableCount_ = 0;
  TableState disableState_ = TableState::Inactive;
};

// A table's controls disabled for the life of the object, as a whole table
// is walked: its listeners hear of the walk once, at the end.
class ControlsOff {
 public:
  explicit ControlsOff(Table& table) : table_(table) { table_.DisableControls(); }
  ~ControlsOff() { table_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  Table& table_;
};

}  // namespace dbase
