/*
 * Presents a dbase table as a Qt table model, one row per record bookmark in the table's view
 * order, with bookmark 0 standing for a pending new row. Each column is a DataGridColumn resolved
 * to a field index, or left without one when it names no field or the table is inactive. Table
 * notifications reach Heard, which repaints cells and the row indicator and calls Synchronise.
 * Synchronise removes, reorders and inserts rows so that persistent indexes stay on their records.
 * Reads take the live record for the row being edited or inserted and stored bookmark data for
 * every other row, and writes run inside RunTableWork after the cursor is moved to the row.
 */
#include "widgets/data_grid_model.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "storage/field_rules.h"
#include "widgets/table_work.h"

// CursorRow looks rows up in rows_, so rows_ has to be filled before lastCursorRow_ is set.
DataGridModel::DataGridModel(dbase::Table& table, QObject* parent) : QAbstractTableModel(parent), table_(&table) {
  listener_ = table_->AddListener([this](dbase::Table&, const dbase::Notification& n) { Heard(n); });
  ResolveFields();
  rows_ = TableRows();
  lastCursorRow_ = CursorRow();
}

// Heard dereferences this model, so the listener must go before the model does, and the table has
// to outlive it.
DataGridModel::~DataGridModel() { table_->RemoveListener(listener_); }

void DataGridModel::SetColumns(std::vector<DataGridColumn> columns) {
  // A full reset, because both the column count and the field mapping may change.
  beginResetModel();
  columns_ = std::move(columns);
  ResolveFields();
  endResetModel();
}

void DataGridModel::UpdateColumn(int column, const std::function<void(DataGridColumn&)>& change) {
  // An index out of range does nothing, and the change handler is not called.
  if (column < 0 || column >= columnCount()) return;
  change(columns_[static_cast<std::size_t>(column)]);
  // The change may alter the column's Field, so every mapping is resolved again.
  ResolveFields();
  emit headerDataChanged(Qt::Horizontal, column, column);
  // With no rows, index(rowCount() - 1, …) would be invalid, so no signal is sent.
  if (!rows_.empty()) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int DataGridModel::ColumnOfField(std::string_view field) const {
  // Compared case-insensitively in Windows-1252; the first matching column wins, and -1 means none
  // matches.
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (platform::EqualsNoCaseCp1252(columns_[c].Field, field)) return static_cast<int>(c);
  }
  return -1;
}

// Gives -1 for an out-of-range column and for a column that was left unresolved.
int DataGridModel::FieldIndex(int column) const {
  return column >= 0 && column < static_cast<int>(fieldIndex_.size()) ? fieldIndex_[static_cast<std::size_t>(column)] : -1;
}

const dbase::FieldDef* DataGridModel::FieldOf(int column) const {
  const int field = FieldIndex(column);
  return field < 0 ? nullptr : &table_->Fields()[static_cast<std::size_t>(field)];
}

void DataGridModel::ResolveFields() {
  fieldIndex_.assign(columns_.size(), -1);
  // While the table is inactive, every column stays at -1 and reads as having no field.
  if (!table_->Active()) return;
  for (std::size_t c = 0; c < columns_.size(); ++c) fieldIndex_[c] = table_->FieldIndex(columns_[c].Field);
}

// --- Rows and bookmarks.

std::vector<DataGridModel::Bookmark> DataGridModel::TableRows() const {
  std::vector<Bookmark> rows;
  if (!table_->Active()) return rows;
  const int count = table_->RowCount();
  // One extra slot is reserved so that inserting the pending row does not reallocate.
  rows.reserve(static_cast<std::size_t>(count) + 1);
  rows.resize(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) rows[static_cast<std::size_t>(r)] = table_->RowRecNo(r);
  const int pending = table_->PendingRow();
  // The pending position is clamped to the end. Example: rows recnos 5, 2, 9 and pending 1 give
  // {5, 0, 2, 9}.
  if (pending >= 0) rows.insert(rows.begin() + std::min(pending, count), Bookmark(0));
  return rows;
}

// Lazily builds a table indexed by bookmark that holds row + 1, with 0 meaning the bookmark is not
// shown. Example: rows {5, 0, 2} give size 6, where [5]=1, [0]=2 and [2]=3. Every change to rows_
// sets positionsStale_.
void DataGridModel::RebuildPositions() const {
  if (!positionsStale_) return;
  Bookmark highest = 0;
  for (Bookmark b : rows_) highest = std::max(highest, b);
  positions_.assign(static_cast<std::size_t>(highest) + 1, 0);
  for (std::size_t r = 0; r < rows_.size(); ++r) positions_[rows_[r]] = static_cast<int>(r) + 1;
  positionsStale_ = false;
}

DataGridModel::Bookmark DataGridModel::BookmarkAt(int row) const {
  // A row out of range also gives 0, the same value as the pending row, so callers tell the two
  // apart by the table state.
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)] : 0;
}

int DataGridModel::RowOf(Bookmark bookmark) const {
  RebuildPositions();
  // A bookmark that is absent reads as 0 - 1 = -1, and so does one beyond the array.
  return bookmark < positions_.size() ? positions_[bookmark] - 1 : -1;
}

int DataGridModel::CursorRow() const {
  if (!table_->Active()) return -1;
  // While inserting, the cursor is on the pending row, whose bookmark is 0.
  if (table_->State() == dbase::TableState::Insert) return RowOf(0);
  const Bookmark current = table_->RecNo();
  // A record number of 0 means there is no current record.
  return current == 0 ? -1 : RowOf(current);
}

// The rows shown are made to follow the table's view in three steps, so
// that every view keeps its current cell and selection on their records:
// rows no longer in the view go, the remaining ones take the view's order,
// and the rows new to the view come in at their places.
void DataGridModel::Synchronise() {
  // Done's destructor lowers the count again on every return path, the early one included.
  ++synchronising_;
  struct Done {
    int& count;
    ~Done() { --count; }
  } done{synchronising_};
  std::vector<Bookmark> target = TableRows();
  // The new row just posted is the row it was while pending.
  if (const auto pending = std::find(rows_.begin(), rows_.end(), Bookmark(0));
      pending != rows_.end() && table_->State() == dbase::TableState::Browse) {
    const Bookmark posted = table_->RecNo();
    // Renaming the 0 slot in place keeps the posted row where it was, so the current cell stays on
    // it. This is done only when the posted record is not already shown and the view contains it.
    if (posted != 0 && RowOf(posted) < 0 && std::find(target.begin(), target.end(), posted) != target.end()) {
      *pending = posted;
      positionsStale_ = true;
    }
  }

  // The usual case, a row changed in place: the same rows in the same order.
  if (target == rows_) {
    // A single signal covers all cells, since a field may have changed without any row moving.
    if (!rows_.empty() && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return;
  }

  Bookmark highest = 0;
  for (Bookmark b : target) highest = std::max(highest, b);
  for (Bookmark b : rows_) highest = std::max(highest, b);
  // Membership flags are indexed by bookmark and sized to the highest bookmark found in either
  // list.
  std::vector<char> inTarget(static_cast<std::size_t>(highest) + 1, 0);
  std::vector<char> inShown(static_cast<std::size_t>(highest) + 1, 0);
  for (Bookmark b : target) inTarget[b] = 1;
  for (Bookmark b : rows_) inShown[b] = 1;

  // Removed rows, in runs from the end.
  for (int end = rowCount() - 1; end >= 0;) {
    if (inTarget[rows_[static_cast<std::size_t>(end)]]) {
      --end;
      continue;
    }
    int first = end;
    while (first > 0 && !inTarget[rows_[static_cast<std::size_t>(first) - 1]]) --first;
    beginRemoveRows(QModelIndex(), first, end);
    rows_.erase(rows_.begin() + first, rows_.begin() + end + 1);
    positionsStale_ = true;
    endRemoveRows();
    end = first - 1;
  }

  // The remaining rows in the view's order.
  std::vector<Bookmark> kept;
  kept.reserve(rows_.size());
  // After the removals, rows_ holds exactly the shown bookmarks that are also in the target, so
  // kept is rows_ in target order.
  for (Bookmark b : target) {
    if (inShown[b]) kept.push_back(b);
  }
  if (kept != rows_) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRow(static_cast<std::size_t>(highest) + 1, -1);
    for (std::size_t r = 0; r < kept.size(); ++r) newRow[kept[r]] = static_cast<int>(r);
    QModelIndexList after;
    after.reserve(before.size());
    // Each persistent index follows its bookmark. Example: in {4, 3} becoming {3, 4}, an index on
    // row 0 (bookmark 4) moves to row 1 in the same column.
    for (const QModelIndex& old : before) {
      const Bookmark b = rows_[static_cast<std::size_t>(old.row())];
      after.push_back(index(newRow[b], old.column()));
    }
    rows_ = std::move(kept);
    positionsStale_ = true;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  // New rows, in runs from the start.
  for (std::size_t i = 0; i < target.size();) {
    if (inShown[target[i]]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < target.size() && !inShown[target[end]]) ++end;
    beginInsertRows(QModelIndex(), static_cast<int>(i), static_cast<int>(end) - 1);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), target.begin() + static_cast<std::ptrdiff_t>(i),
                 target.begin() + static_cast<std::ptrdiff_t>(end));
    positionsStale_ = true;
    endInsertRows();
    i = end;
  }

  // What the rows hold may have changed too; the views read only what
  // they show.
  if (!rows_.empty() && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// An inactive table empties the model with a reset rather than a diff, because TableRows would
// give no rows.
void DataGridModel::Resynchronise() {
  if (!table_->Active()) {
    if (!rows_.empty()) {
      ++synchronising_;
      beginResetModel();
      rows_.clear();
      positionsStale_ = true;
      endResetModel();
      --synchronising_;
    }
    return;
  }
  Synchronise();
}

void DataGridModel::Heard(const dbase::Notification& n) {
  switch (n.change) {
    case dbase::Change::Field: {
      // Only the cursor row's cells of that field are repainted. Without a cursor row nothing
      // repaints, but FieldChanged is still emitted.
      const int row = CursorRow();
      for (int c = 0; c < columnCount(); ++c) {
        if (fieldIndex_[static_cast<std::size_t>(c)] == n.field && row >= 0) emit dataChanged(index(row, c), index(row, c));
      }
      emit FieldChanged(n.field);
      // Returns here, so a field change leaves the row indicator alone.
      return;
    }
    case dbase::Change::State:
      // Deactivation clears both the rows and the field mapping, so every column reads as having
      // no field.
      if (!table_->Active()) {
        ++synchronising_;
        beginResetModel();
        rows_.clear();
        positionsStale_ = true;
        fieldIndex_.assign(columns_.size(), -1);
        endResetModel();
        --synchronising_;
      } else {
        const std::vector<int> before = fieldIndex_;
        ResolveFields();
        // Titles are repainted only when some column's field index changed.
        if (before != fieldIndex_ && columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        Synchronise();
      }
      emit StateChanged();
      break;
    case dbase::Change::Rows:
      if (table_->Active()) Synchronise();
      break;
    case dbase::Change::Scroll:
      break;
    case dbase::Change::UpdateData:
      // The request is forwarded without touching the rows or the indicator.
      emit UpdateDataRequested();
      return;
  }
  // The row indicator follows the cursor.
  const int row = CursorRow();
  // After a Rows change, the indicator is repainted only if the cursor's row number moved. Any
  // other change repaints it even on the same row, since its symbol depends on the table state.
  if (row != lastCursorRow_ || n.change != dbase::Change::Rows) {
    // The old row is checked against rowCount because the rows may have been removed meanwhile.
    if (lastCursorRow_ >= 0 && lastCursorRow_ < rowCount()) emit headerDataChanged(Qt::Vertical, lastCursorRow_, lastCursorRow_);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
  }
  lastCursorRow_ = row;
  emit CursorMoved();
}

// --- Reading.

bool DataGridModel::Inside(const QModelIndex& index) const {
  // Rejects indexes that belong to another model, have a parent, or fall beyond the current size.
  return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < rowCount() &&
         index.column() < columnCount();
}

dbase::RecordView DataGridModel::Record(int row) const {
  const Bookmark b = BookmarkAt(row);
  const dbase::TableState state = table_->State();
  // The pending row while inserting, and the cursor's record while editing, come from the live
  // buffer so that text not yet posted shows.
  if ((b == 0 && state == dbase::TableState::Insert) || (b != 0 && state == dbase::TableState::Edit && b == table_->RecNo())) {
    return table_->Current();
  }
  return table_->BookmarkData(b);
}

QString DataGridModel::Text(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const int field = FieldIndex(column);
  if (field < 0) {
    const DataGridColumn& spec = Column(column);
    // A column without a field shows its Calculated result for the row, or empty text when it has
    // none or the table is inactive.
    return spec.Calculated && table_->Active() ? platform::ToQString(spec.Calculated(Record(row))) : QString();
  }
  return platform::ToQString(Record(row).Text(field));
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (!Inside(index)) return {};
  const dbase::FieldDef* field = FieldOf(index.column());
  if (!field) {
    if (!Column(index.column()).Calculated || role != Qt::DisplayRole) return {};
    return Text(index.row(), index.column());
  }
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Logical fields have no text; they appear only through CheckStateRole.
      if (field->type == dbase::FieldType::Logical) return {};
      return Text(index.row(), index.column());
    case Qt::CheckStateRole:
      if (field->type != dbase::FieldType::Logical) return {};
      return Record(index.row()).Bool(FieldIndex(index.column())) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      // Numeric fields are right-aligned and all other fields left-aligned.
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (dbase::IsNumericType(field->type) ? Qt::AlignRight : Qt::AlignLeft));
    default:
      return {};
  }
}

// --- Writing.

bool DataGridModel::MoveToRow(int row) {
  const Bookmark b = BookmarkAt(row);
  // The pending row can only be "moved to" when the cursor is already on it while inserting.
  if (b == 0) return table_->State() == dbase::TableState::Insert && row == CursorRow();
  // The record under edit is already current, so no goto is made.
  if (table_->State() == dbase::TableState::Edit && table_->RecNo() == b) return true;
  return table_->GotoBookmark(b);
}

std::string DataGridModel::TitleLine(int column) const {
  const DataGridColumn& spec = Column(column);
  // A column without a title goes by its field.
  std::string title = spec.Field;
  if (!spec.Title.isEmpty()) {
    // A '~' in a title is a line break in the header, and here it becomes a space. Example:
    // "Fecha~alta" becomes "Fecha alta".
    static_cast<void>(platform::FromQString(QString(spec.Title).replace(QLatin1Char('~'), QLatin1Char(' ')), title));
  }
  return title;
}

bool DataGridModel::WriteText(int row, int column, const QString& text) {
  const int field = FieldIndex(column);
  if (field < 0 || Column(column).ReadOnly || row < 0 || row >= rowCount()) return false;
  std::string bytes;
  const std::string title = TitleLine(column);
  const dbase::FieldDef& def = *FieldOf(column);
  // Both checks get the column's title so they can name it; a failure leaves the row untouched.
  if (!TakeFieldText(text, bytes, title) || !TakeRuledText(def.name, dbase::IsNumericType(def.type), bytes, title)) {
    return false;
  }
  bool written = false;
  const bool ran = RunTableWork([&] {
    // The row's present text unchanged: no edit begins.
    if (Record(row).Text(field) == bytes) {
      written = true;
      return;
    }
    if (!MoveToRow(row)) return;
    // The first write on a browsed record begins its edit.
    if (table_->State() == dbase::TableState::Browse) table_->Edit();
    table_->SetText(field, bytes);
    written = true;
  });
  // The cursor's row is reported rather than `row`, because the write happens at the cursor.
  if (ran && written) emit CellWritten(CursorRow(), column);
  return ran && written;
}

bool DataGridModel::WriteBool(int row, int column, bool value) {
  const int field = FieldIndex(column);
  if (field < 0 || Column(column).ReadOnly || row < 0 || row >= rowCount()) return false;
  bool written = false;
  const bool ran = RunTableWork([&] {
    // Unlike WriteText, an equal value is not skipped, so each check-box write begins an edit.
    if (!MoveToRow(row)) return;
    if (table_->State() == dbase::TableState::Browse) table_->Edit();
    table_->SetBool(field, value);
    written = true;
  });
  if (ran && written) emit CellWritten(CursorRow(), column);
  return ran && written;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!Inside(index)) return false;
  if (role == Qt::CheckStateRole) {
    // A check-box toggle arrives as CheckStateRole and is written as true only for Qt::Checked.
    return WriteBool(index.row(), index.column(), value.toInt() == Qt::Checked);
  }
  if (role != Qt::EditRole) return false;
  return WriteText(index.row(), index.column(), value.toString());
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
  if (!Inside(index)) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const dbase::FieldDef* field = FieldOf(index.column());
  // Columns without a field, and read-only columns, can be selected but never edited.
  if (!field || Column(index.column()).ReadOnly) return flags;
  if (field->type == dbase::FieldType::Logical) return flags | Qt::ItemIsUserCheckable;
  // Binary numbers, timestamps and memos are shown, never typed into.
  switch (field->type) {
    case dbase::FieldType::Character:
    case dbase::FieldType::Numeric:
    case dbase::FieldType::Float:
    case dbase::FieldType::Date:
      return flags | Qt::ItemIsEditable;
    default:
      return flags;
  }
}

// --- Titles and the row indicator.

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (section < 0 || section >= rowCount()) return {};
    // Only the cursor's row shows an indicator, and every other row is blank.
    if (role != Qt::DisplayRole || section != CursorRow()) return {};
    // The row indicator: the cursor's row, the row being edited, the new row.
    switch (table_->State()) {
      case dbase::TableState::Edit:
        return QStringLiteral("I");
      case dbase::TableState::Insert:
        return QStringLiteral("*");
      default:
        return QStringLiteral("\u25B8");
    }
  }
  if (section < 0 || section >= columnCount()) return {};
  const DataGridColumn& column = Column(section);
  switch (role) {
    case Qt::DisplayRole: {
      // A title falls back to the field name, and each '~' starts a new header line.
      QString title = column.Title.isEmpty() ? platform::ToQString(column.Field) : column.Title;
      return title.replace(QLatin1Char('~'), QLatin1Char('\n'));
    }
    case Qt::ForegroundRole: {
      // With no handler the style's colour is used; otherwise the handler starts from black.
      if (!CalcTitleAttributes) return {};
      QColor color(Qt::black);
      CalcTitleAttributes(column.Field, color);
      return color;
    }
    default:
      return {};
  }
}

void DataGridModel::RefreshTitles() {
  // Asks views to repaint every title, for example after the title colours change.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
