#include "widgets/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "widgets/data_grid_delegate.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  delegate_ = new DataGridDelegate(this);
  setItemDelegate(delegate_);
  // The selection is the program's list of bookmarks, not the view's.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Rows, so that a click on a title does not take the current cell away.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // A letter composed by the system (a dead key, an input method) opens the
  // cell's editor and goes into it as a typed one does.
  new ComposedTyping(this);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(true);
  // The row indicator: a narrow column of fixed rows, never measured.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setFixedWidth(14);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::TitleClicked);

  // The fixed columns: a second view over the same rows laid on the left
  // of this one, scrolling with it vertically only.
  frozen_ = new QTableView(this);
  frozen_->setObjectName("FixedColumns");
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->verticalHeader()->hide();
  frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->horizontalHeader()->setSectionsClickable(true);
  frozen_->horizontalHeader()->setHighlightSections(false);
  frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setSelectionMode(QAbstractItemView::NoSelection);
  frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A delegate of its own: it paints, never edits.
  frozen_->setItemDelegate(new DataGridDelegate(this));
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->setWordWrap(false);
  frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->hide();
  viewport()->stackUnder(frozen_);
  connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::TitleClicked);
  // The body leads: the fixed view takes its position whenever either
  // range changes (rows added, a scroll bar shown), and its own wheel moves
  // the body, but never a value it clamped to a range not yet grown.
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
    if (!syncingFrozen_) verticalScrollBar()->setValue(value);
  });
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &DataGrid::SyncFrozenScroll);
  connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &DataGrid::ScrollByWholeColumns);
  connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &DataGrid::SyncFrozenScroll);
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &DataGrid::SyncFrozenScroll);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section < fixedColumns_) {
      frozen_->setColumnWidth(section, size);
      UpdateFrozenGeometry();
    }
  });
  connect(qApp, &QApplication::focusChanged, this, &DataGrid::FocusChanged);

  const int rowHeight = fontMetrics().height() + 4;
  verticalHeader()->setDefaultSectionSize(rowHeight);
  frozen_->verticalHeader()->setDefaultSectionSize(rowHeight);
  UpdateTitleStyle();
}

DataGrid::~DataGrid() {
  // The application's focus signal must not reach a grid that is already
  // being torn down (QWidget's destructor clears the focus).
  disconnect(qApp, &QApplication::focusChanged, this, &DataGrid::FocusChanged);
  // The model's listener goes before the table can be closed or freed.
  setModel(nullptr);
  frozen_->setModel(nullptr);
  delete model_;
}

// --- The table and the columns.

void DataGrid::SetTable(dbase::Table* table) {
  if (model_ ? &model_->Table() == table : table == nullptr) return;
  DataGridModel* old = model_;
  QItemSelectionModel* oldSelection = selectionModel();
  model_ = table ? new DataGridModel(*table, this) : nullptr;
  selected_.clear();
  if (model_) {
    model_->SetColumns(columns_);
    model_->CalcTitleAttributes = [this](const std::string& field, QColor& color) {
      if (OnCalcTitleAttributes) OnCalcTitleAttributes(field, color);
    };
    connect(model_, &DataGridModel::CursorMoved, this, &DataGrid::FollowCursor);
    connect(model_, &DataGridModel::UpdateDataRequested, this, &DataGrid::EndOpenEditor);
    connect(model_, &DataGridModel::StateChanged, this, [this] {
      if (model_->Table().Active()) ApplyColumns();
      viewport()->update();
    });
    connect(model_, &DataGridModel::rowsRemoved, this, &DataGrid::PruneSelection);
    connect(model_, &DataGridModel::modelReset, this, &DataGrid::PruneSelection);
    connect(model_, &DataGridModel::CellWritten, this, [this](int, int column) {
      if (OnFieldChanged && column >= 0 && column < static_cast<int>(columns_.size())) {
        (void)RunTableWork([&] { OnFieldChanged(columns_[static_cast<std::size_t>(column)].Field); });
      }
    });
  }
  setModel(model_);
  frozen_->setModel(model_);
  if (model_) frozen_->setSelectionModel(selectionModel());
  delete oldSelection;
  delete old;
  lastBookmark_ = 0;
  lastColumn_ = -1;
  ApplyColumns();
  FollowCursor();
}

dbase::Table* DataGrid::Table() const { return model_ ? &model_->Table() : nullptr; }

void DataGrid::SetColumns(std::vector<DataGridColumn> columns) {
  columns_ = std::move(columns);
  if (model_) model_->SetColumns(columns_);
  ApplyColumns();
  FollowCursor();
}

void DataGrid::UpdateColumn(std::string_view field, const std::function<void(DataGridColumn&)>& change) {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (!platform::EqualsNoCaseCp1252(columns_[c].Field, field)) continue;
    change(columns_[c]);
    if (model_) model_->UpdateColumn(static_cast<int>(c), [&](DataGridColumn& column) { column = columns_[c]; });
    ApplyColumn(static_cast<int>(c));
  }
  UpdateFrozenGeometry();
  // A current column just hidden gives the cell to the first one shown.
  FollowCursor();
}

void DataGrid::SetColumnTitle(std::string_view field, const QString& title) {
  UpdateColumn(field, [&](DataGridColumn& column) { column.Title = title; });
}

void DataGrid::SetColumnWidth(std::string_view field, int characters) {
  UpdateColumn(field, [&](DataGridColumn& column) { column.Width = characters; });
}

void DataGrid::SetColumnVisible(std::string_view field, bool visible) {
  UpdateColumn(field, [&](DataGridColumn& column) { column.Visible = visible; });
}

bool DataGrid::ColumnVisible(std::string_view field) const {
  for (const DataGridColumn& column : columns_) {
    if (platform::EqualsNoCaseCp1252(column.Field, field)) return column.Visible;
  }
  return false;
}

QString DataGrid::ColumnTitle(std::string_view field) const {
  for (const DataGridColumn& column : columns_) {
    if (platform::EqualsNoCaseCp1252(column.Field, field)) return column.Title;
  }
  return {};
}

int DataGrid::PixelWidth(const DataGridColumn& column, int fieldWidth) const {
  const int characters = column.Width > 0 ? column.Width : (fieldWidth > 0 ? fieldWidth : 10);
  int width = characters * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
  // Wide enough for the longest line of the title.
  const QFontMetrics titleMetrics(horizontalHeader()->font());
  QString title = column.Title.isEmpty() ? platform::ToQString(column.Field) : column.Title;
  for (const QString& line : title.split(QLatin1Char('~'))) width = std::max(width, titleMetrics.horizontalAdvance(line) + 12);
  return width;
}

void DataGrid::ApplyColumn(int column) {
  if (!model_ || column < 0 || column >= model_->columnCount()) return;
  const DataGridColumn& spec = columns_[static_cast<std::size_t>(column)];
  const dbase::FieldDef* field = model_->FieldOf(column);
  setColumnHidden(column, !spec.Visible);
  const int width = PixelWidth(spec, field ? field->width : 0);
  setColumnWidth(column, width);
  frozen_->setColumnHidden(column, column >= fixedColumns_ || !spec.Visible);
  frozen_->setColumnWidth(column, width);
}

void DataGrid::ApplyColumns() {
  if (model_) {
    for (int c = 0; c < model_->columnCount(); ++c) ApplyColumn(c);
  }
  UpdateFrozenView();
}

void DataGrid::SetFixedColumns(int count) {
  fixedColumns_ = std::max(count, 0);
  ApplyColumns();
  FollowCursor();
}

void DataGrid::UpdateFrozenView() {
  const bool frozen = fixedColumns_ > 0 && model_ != nullptr;
  frozen_->setVisible(frozen);
  if (frozen) UpdateFrozenGeometry();
}

void DataGrid::SyncFrozenScroll() {
  syncingFrozen_ = true;
  frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  syncingFrozen_ = false;
}

std::vector<int> DataGrid::ScrolledColumnEdges() const {
  std::vector<int> edges{0};
  if (!model_) return edges;
  for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
    const int column = horizontalHeader()->logicalIndex(visual);
    if (column < fixedColumns_ || isColumnHidden(column)) continue;
    edges.push_back(edges.back() + columnWidth(column));
  }
  return edges;
}

void DataGrid::ScrollByWholeColumns(int offset) {
  // Beside fixed columns the body scrolls by whole columns: one scrolled
  // part of the way would lie with its first letters under them. Onwards
  // to the next column's edge, back to the one before.
  const int previous = columnOffset_;
  columnOffset_ = offset;
  if (measuring_ || fixedColumns_ <= 0 || !frozen_->isVisible() || offset == previous) return;
  const std::vector<int> edges = ScrolledColumnEdges();
  const int maximum = horizontalScrollBar()->maximum();
  int edge = offset;
  if (offset > previous) {
    const auto next = std::lower_bound(edges.begin(), edges.end(), offset);
    if (next != edges.end() && *next <= maximum) edge = *next;
  } else {
    const auto next = std::upper_bound(edges.begin(), edges.end(), offset);
    if (next != edges.begin()) edge = *std::prev(next);
  }
  if (edge != offset) horizontalScrollBar()->setValue(edge);
}

void DataGrid::UpdateFrozenGeometry() {
  if (!frozen_ || !frozen_->isVisible()) return;
  int width = 0;
  for (int c = 0; c < fixedColumns_ && model_ && c < model_->columnCount(); ++c) {
    if (!isColumnHidden(c)) width += columnWidth(c);
  }
  frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                       viewport()->height() + horizontalHeader()->height());
}

// --- Options, colours and fonts.

void DataGrid::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  setEditTriggers(Editable() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
}

void DataGrid::SetRowSelect(bool rowSelect) {
  rowSelect_ = rowSelect;
  SetReadOnly(readOnly_);
  viewport()->update();
}

void DataGrid::SetGridColor(const QColor& color) {
  gridColor_ = color;
  viewport()->update();
  frozen_->viewport()->update();
}

void DataGrid::SetAlternateRowColor(const QColor& color) {
  alternateColor_ = color;
  viewport()->update();
  frozen_->viewport()->update();
}

void DataGrid::SetTitleColor(const QColor& color) {
  titleColor_ = color;
  UpdateTitleStyle();
}

void DataGrid::SetTitleFont(const QFont& font) {
  horizontalHeader()->setFont(font);
  frozen_->horizontalHeader()->setFont(font);
  ApplyColumns();
}

void DataGrid::UpdateTitleStyle() {
  // Titles as buttons in the title colour, on every platform style.
  const QColor background = titleColor_.isValid() ? titleColor_ : palette().color(QPalette::Button);
  const QString sheet = QStringLiteral(
                            "QHeaderView::section:horizontal { background-color: %1; padding: 1px 2px;"
                            " border: 0px; border-right: 1px solid %2; border-bottom: 1px solid %2; }")
                            .arg(background.name(), background.darker(140).name());
  horizontalHeader()->setStyleSheet(sheet);
  frozen_->horizontalHeader()->setStyleSheet(sheet);
  viewport()->update();
  frozen_->viewport()->update();
}

void DataGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange && frozen_) {
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    frozen_->verticalHeader()->setDefaultSectionSize(rowHeight);
    frozen_->setFont(font());
    ApplyColumns();
  }
}

void DataGrid::CellColors(const QModelIndex& index, QColor& background, QColor& text) const {
  const bool fixed = index.column() < fixedColumns_;
  text = palette().color(QPalette::Text);
  if (fixed) {
    background = titleColor_.isValid() ? titleColor_ : palette().color(QPalette::Button);
    return;
  }
  background = alternateColor_.isValid() && index.row() % 2 == 1 ? alternateColor_ : gridColor_;
  if (!model_) return;
  const QModelIndex current = currentIndex();
  const bool focused = !rowSelect_ && index == current;
  const bool highlight = IsSelected(model_->BookmarkAt(index.row())) ||
                         (rowSelect_ && !multiSelect_ && current.isValid() && index.row() == current.row()) ||
                         (focused && hasFocus());
  if (highlight) {
    background = palette().color(QPalette::Highlight);
    text = palette().color(QPalette::HighlightedText);
  }
  if (OnCalcCellColors && model_->FieldIndex(index.column()) >= 0) {
    OnCalcCellColors(columns_[static_cast<std::size_t>(index.column())].Field, model_->Record(index.row()), highlight,
                     focused, background, text);
  }
}

// --- The current cell.

int DataGrid::FirstFreeColumn() const {
  if (!model_) return -1;
  for (int c = fixedColumns_; c < model_->columnCount(); ++c) {
    if (!isColumnHidden(c)) return c;
  }
  return -1;
}

std::string DataGrid::CurrentField() const {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || current.column() >= static_cast<int>(columns_.size())) return {};
  return columns_[static_cast<std::size_t>(current.column())].Field;
}

bool DataGrid::SetCurrentField(std::string_view field) {
  if (!model_) return false;
  for (int c = fixedColumns_; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c) || !platform::EqualsNoCaseCp1252(columns_[static_cast<std::size_t>(c)].Field, field)) continue;
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->CursorRow();
    if (row < 0) return true;
    setCurrentIndex(model_->index(row, c));
    return true;
  }
  return false;
}

int DataGrid::VisibleRowCount() const {
  return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

bool DataGrid::OrderByField(std::string_view field) {
  dbase::Table* table = Table();
  if (!table || !table->Active() || table->FieldIndex(field) < 0) return false;
  std::string name(field);
  const std::vector<dbase::IndexDef> indexes = dbase::IndexDefinitions(table->Path());
  if (!indexes.empty()) {
    const auto found = std::find_if(indexes.begin(), indexes.end(), [&](const dbase::IndexDef& index) {
      return platform::EqualsNoCaseCp1252(index.name, field);
    });
    if (found == indexes.end()) return false;
    name = found->name;
  }
  return RunTableWork([&] { table->SetIndexName(name); });
}

bool DataGrid::TypeIntoCell(std::string_view field, const QString& text) {
  if (!model_ || model_->CursorRow() < 0 || !SetCurrentField(field)) return false;
  const int column = currentIndex().column();
  const DataGridColumn& spec = columns_[static_cast<std::size_t>(column)];
  const dbase::FieldDef* def = model_->FieldOf(column);
  std::string bytes;
  if (!TakeTypedText(text, bytes)) return false;
  const PastedKeys replaced;
  const MessageCount messages;
  const std::optional<std::string> typed =
      Editable() && def && (model_->flags(currentIndex()) & Qt::ItemIsEditable)
          ? TypedFieldText(bytes, [this](char& key) { return FilterKey(key); }, spec.Picture,
                           dbase::IsNumericType(def->type))
          : std::nullopt;
  const bool listed = !spec.ItemsOnly || (typed && std::find(spec.Items.begin(), spec.Items.end(), *typed) != spec.Items.end());
  if (!typed || static_cast<int>(typed->size()) > def->width || !listed) {
    // One refusal, one message: the key rule may have said why already.
    if (messages.Count() == 0) RefuseFieldText(TitleLine(column), bytes);
    return false;
  }
  return model_->WriteText(model_->CursorRow(), column, platform::ToQString(*typed));
}

std::string DataGrid::TitleLine(int column) const { return model_ ? model_->TitleLine(column) : std::string(); }

// The current cell goes to the cursor's row, keeping its column.
void DataGrid::FollowCursor() {
  if (!model_) return;
  const int row = model_->CursorRow();
  if (row >= 0) {
    QModelIndex current = currentIndex();
    const int column = current.isValid() && current.column() >= fixedColumns_ && !isColumnHidden(current.column())
                           ? current.column()
                           : FirstFreeColumn();
    if (column >= 0 && (current.row() != row || current.column() != column)) {
      // An editor left open on another row goes without writing: the
      // cursor has already left its row.
      if (editor_ && editorIndex_.isValid() && editorIndex_.row() != row) {
        closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
      }
      following_ = true;
      selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
      following_ = false;
      scrollTo(currentIndex());
      viewport()->update();
    }
  }
  CellMaybeChanged();
}

void DataGrid::CellMaybeChanged() {
  const QModelIndex current = currentIndex();
  const Bookmark bookmark = model_ && current.isValid() ? model_->BookmarkAt(current.row()) : 0;
  const int column = current.isValid() ? current.column() : -1;
  if (bookmark == lastBookmark_ && column == lastColumn_) return;
  lastBookmark_ = bookmark;
  lastColumn_ = column;
  if (OnCellChanged && !inCellChanged_ && current.isValid()) {
    inCellChanged_ = true;
    (void)RunTableWork(OnCellChanged);
    inCellChanged_ = false;
  }
}

bool DataGrid::event(QEvent* event) {
  // The system composes a letter (a dead key, the compose key) only for a
  // widget that says it takes one. The view says so by itself only on an
  // editable current cell, so an empty grid, whose first row a typed letter
  // begins, would get the bare keys; the keys refuse what a cell refuses.
  if (event->type() == QEvent::InputMethodQuery) setAttribute(Qt::WA_InputMethodEnabled, Editable());
  return QTableView::event(event);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  frozen_->viewport()->update();
  // The rows changing under the view move its current cell; the cursor
  // stays where the table put it, and the cell follows it afterwards.
  if (!model_ || following_ || model_->Synchronising()) return;
  if (current.isValid() && current.column() < fixedColumns_) {
    // A fixed column is never current: the row is taken, not the column.
    const int column = previous.isValid() && previous.column() >= fixedColumns_ ? previous.column() : FirstFreeColumn();
    if (column >= 0) {
      selectionModel()->setCurrentIndex(model_->index(current.row(), column), QItemSelectionModel::NoUpdate);
      return;
    }
  }
  if (current.isValid() && current.row() != model_->CursorRow()) {
    const Bookmark bookmark = model_->BookmarkAt(current.row());
    dbase::Table& table = model_->Table();
    if (bookmark != 0) (void)RunTableWork([&] { (void)table.GotoBookmark(bookmark); });
    viewport()->update();
    // Where the cursor is now: on the row, or still on its own when the
    // post of the row left was refused.
    FollowCursor();
    return;
  }
  CellMaybeChanged();
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (fixedColumns_ <= 0 || !index.isValid() || index.column() < fixedColumns_) return;
  // Not under the fixed columns.
  const int covered = frozen_->isVisible() ? frozen_->width() : 0;
  const int left = visualRect(index).left();
  if (left < covered) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - covered);
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
  if (next.isValid() && next.column() < fixedColumns_) {
    const int column = currentIndex().isValid() ? currentIndex().column() : FirstFreeColumn();
    if (column >= 0) next = model_->index(next.row(), column);
  }
  return next;
}

void DataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateFrozenGeometry();
}

void DataGrid::updateGeometries() {
  const int offset = columnOffset_;
  measuring_ = true;
  QTableView::updateGeometries();
  UpdateFrozenGeometry();
  // Room to scroll onto the edge of the last column reached, so that the
  // columns beside the fixed ones are always whole; the scroll stays put.
  QScrollBar* sideways = horizontalScrollBar();
  if (fixedColumns_ > 0 && frozen_->isVisible() && sideways->maximum() > 0) {
    const std::vector<int> edges = ScrolledColumnEdges();
    const auto last = std::lower_bound(edges.begin(), edges.end(), sideways->maximum());
    if (last != edges.end()) sideways->setMaximum(*last);
    sideways->setValue(std::min(offset, sideways->maximum()));
  }
  measuring_ = false;
}

// --- Editing.

void DataGrid::EditorOpened(QWidget* editor, const QModelIndex& index) {
  editor_ = editor;
  editorIndex_ = index;
  // The row goes into editing as the editor opens, so that the table asks
  // for the typed text before it posts or leaves the row.
  if (model_ && index.row() == model_->CursorRow() && model_->Table().State() == dbase::TableState::Browse) {
    dbase::Table& table = model_->Table();
    (void)RunTableWork([&] { table.Edit(); });
  }
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == editor_) {
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
  }
  // Tab and Shift+Tab out of an editor (which has written its text) move
  // as they do outside one.
  const bool next = hint == QAbstractItemDelegate::EditNextItem;
  const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
  QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
  if (next || previous) TabToCell(next);
}

bool DataGrid::PostRow() {
  if (!model_) return false;
  dbase::Table& table = model_->Table();
  // The editor's text written, and the editor closed: the row it was
  // opened on may move when it is posted.
  if (state() == QAbstractItemView::EditingState) {
    CommitOpenEditor();
    if (editor_) closeEditor(editor_, QAbstractItemDelegate::NoHint);
  }
  if (table.State() != dbase::TableState::Edit && table.State() != dbase::TableState::Insert) return true;
  // As moving off the row: a new row nothing was typed into goes.
  return RunTableWork([&] { table.CheckBrowseMode(); }) && table.State() == dbase::TableState::Browse;
}

void DataGrid::NewRowAfterLast() {
  dbase::Table& table = model_->Table();
  // A new row nothing was typed into stays for typing.
  if (table.State() == dbase::TableState::Insert) {
    if (state() == QAbstractItemView::EditingState) CommitOpenEditor();
    if (!table.Modified()) return;
  }
  if (!PostRow()) return;
  (void)RunTableWork([&] { table.Append(); });
}

// --- Moving over the cells.

std::vector<int> DataGrid::TabColumns() const {
  std::vector<int> editable;
  std::vector<int> shown;
  if (!model_) return editable;
  const int row = std::max(currentIndex().row(), 0);
  for (int c = fixedColumns_; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    shown.push_back(c);
    const Qt::ItemFlags flags = model_->flags(model_->index(row, c));
    if (Editable() && (flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) editable.push_back(c);
  }
  return editable.empty() ? shown : editable;
}

void DataGrid::GoToCell(int row, int column) {
  if (!model_ || row < 0 || row >= model_->rowCount() || column < 0) return;
  setCurrentIndex(model_->index(row, column));
  scrollTo(currentIndex());
}

void DataGrid::TabToCell(bool forward) {
  if (!model_ || model_->rowCount() == 0) return;
  const std::vector<int> columns = TabColumns();
  if (columns.empty()) return;
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    GoToCell(std::max(model_->CursorRow(), 0), columns.front());
    return;
  }
  // Within the row.
  if (forward) {
    const auto next = std::upper_bound(columns.begin(), columns.end(), current.column());
    if (next != columns.end()) return GoToCell(current.row(), *next);
  } else {
    const auto next = std::lower_bound(columns.begin(), columns.end(), current.column());
    if (next != columns.begin()) return GoToCell(current.row(), *std::prev(next));
  }
  // Out of the row: posted first, then to the row that stood next to it
  // (the post may have moved the row elsewhere in the table's order).
  dbase::Table& table = model_->Table();
  const int neighbour = current.row() + (forward ? 1 : -1);
  const Bookmark beside = neighbour >= 0 && neighbour < model_->rowCount() ? model_->BookmarkAt(neighbour) : 0;
  const bool untouchedNewRow = table.State() == dbase::TableState::Insert && !table.Modified() &&
                               state() != QAbstractItemView::EditingState;
  if (forward && beside == 0 && untouchedNewRow) {
    // Nothing typed into the new row yet: back to its first column.
    return GoToCell(current.row(), columns.front());
  }
  if (beside == 0 && !forward) return;
  if (!PostRow()) return;
  if (beside != 0) {
    const int row = model_->RowOf(beside);
    if (row >= 0) GoToCell(row, forward ? columns.front() : columns.back());
    return;
  }
  if (!Editable() || !allowInsert_) return;
  if (!RunTableWork([&] { table.Append(); })) return;
  GoToCell(model_->CursorRow(), columns.front());
}

bool DataGrid::EditorOnCursorRow() const {
  return editor_ && editorIndex_.isValid() && model_ && editorIndex_.row() == model_->CursorRow();
}

void DataGrid::CommitOpenEditor() {
  if (EditorOnCursorRow()) commitData(editor_);
}

void DataGrid::EndOpenEditor() {
  if (!EditorOnCursorRow()) return;
  commitData(editor_);
  // The row's edit is ending (a save, a post by the program): its editor
  // goes too, its text written, and the cell is drawn as it is stored. Not
  // from inside the editor's own write, which closes it itself.
  if (editor_ && committing_ == 0) closeEditor(editor_, QAbstractItemDelegate::NoHint);
}

void DataGrid::commitData(QWidget* editor) {
  ++committing_;
  QTableView::commitData(editor);
  --committing_;
}

bool DataGrid::FilterKey(char& key) const {
  // The field's own rule first, then the window's handler.
  key = RuledKey(CurrentField(), key);
  if (key != 0 && OnKeyPress) OnKeyPress(key);
  return key != 0;
}

// --- Keys and the mouse.

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if (!model_) {
    QTableView::keyPressEvent(event);
    return;
  }
  dbase::Table& table = model_->Table();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString text = event->text();
  // A character typed into a cell goes through the window's key handler
  // before it opens the editor.
  if (Editable() && !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F &&
      !(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
    char byte = 0;
    if (text.size() != 1 || !ByteOfChar(text[0], byte)) {
      // A character the code page lacks (one outside its plane comes in two
      // halves) is refused; several that it has go in one by one.
      std::string unused;
      const std::string title = currentIndex().isValid() ? TitleLine(currentIndex().column()) : std::string();
      if (text.size() > 1 && TakeFieldText(text, unused, title)) TypeComposedText(this, text);
      else (void)TakeFieldText(text, unused, title);
      return;
    }
    if (!FilterKey(byte)) return;
    if (table.Active() && table.IsEmpty() && table.State() == dbase::TableState::Browse && allowInsert_) {
      // Typing into an empty grid begins its first row, as it would begin
      // editing the current row of a grid with rows.
      if (!RunTableWork([&] { table.Append(); })) return;
      if (!currentIndex().isValid() && FirstFreeColumn() >= 0) setCurrentIndex(model_->index(0, FirstFreeColumn()));
    }
    QKeyEvent filtered(event->type(), event->key(), event->modifiers(), QString(CharOfByte(byte)), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
    keyFiltered_ = true;
    QTableView::keyPressEvent(&filtered);
    keyFiltered_ = false;
    return;
  }
  if (OnPasteKey && event->matches(QKeySequence::Paste) && state() != QAbstractItemView::EditingState) {
    (void)RunTableWork(OnPasteKey);
    return;
  }
  if (table.Active()) {
    const bool openList = event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
    if (openList && Editable() && state() != QAbstractItemView::EditingState && currentIndex().isValid() &&
        (model_->flags(currentIndex()) & Qt::ItemIsEditable)) {
      edit(currentIndex());
      if (auto* lookup = qobject_cast<LookupEdit*>(editor_)) (void)lookup->OpenList();
      else if (auto* combo = qobject_cast<QComboBox*>(editor_)) combo->showPopup();
      return;
    }
    // A row is inserted or deleted by key only with the focus on the rows:
    // the same keys typed into a cell's editor are the editor's.
    const bool onRows = hasFocus();
    switch (event->key()) {
      case Qt::Key_Insert:
        if (!onRows) return;
        if (Editable() && allowInsert_ && modifiers == Qt::NoModifier) {
          (void)RunTableWork([&] { table.Insert(); });
          return;
        }
        break;
      case Qt::Key_Delete:
        if (!onRows && modifiers == Qt::ControlModifier) return;
        if (Editable() && allowDelete_ && modifiers == Qt::ControlModifier && !table.IsEmpty()) {
          if (ConfirmRecordDelete()) (void)RunTableWork([&] { table.Delete(); });
          return;
        }
        break;
      case Qt::Key_Escape:
        if (table.State() == dbase::TableState::Edit || table.State() == dbase::TableState::Insert) {
          (void)RunTableWork([&] { table.Cancel(); });
          return;
        }
        break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        if (Editable() && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
          TabToCell(event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
          return;
        }
        break;
      case Qt::Key_Home:
      case Qt::Key_End:
        if (currentIndex().isValid() && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
          const bool home = event->key() == Qt::Key_Home;
          if (modifiers == Qt::ControlModifier) {
            GoToCell(home ? 0 : model_->rowCount() - 1, currentIndex().column());
          } else if (const std::vector<int> columns = TabColumns(); !columns.empty()) {
            GoToCell(currentIndex().row(), home ? columns.front() : columns.back());
          }
          return;
        }
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Down:
        // Not the Enter an editor passes on after it closed itself.
        if (event->key() != Qt::Key_Down && (state() == QAbstractItemView::EditingState || !Editable())) break;
        if (modifiers == Qt::NoModifier && Editable() && currentIndex().isValid() &&
            currentIndex().row() == model_->rowCount() - 1) {
          if (allowInsert_) NewRowAfterLast();
          return;
        }
        if (event->key() != Qt::Key_Down) {
          if (modifiers != Qt::NoModifier) break;
          QKeyEvent down(event->type(), Qt::Key_Down, Qt::NoModifier);
          QTableView::keyPressEvent(&down);
          return;
        }
        [[fallthrough]];
      case Qt::Key_Up:
        if (multiSelect_ && modifiers == Qt::ShiftModifier) {
          // Keyboard selection: the row left and the row reached.
          SelectRecord(model_->BookmarkAt(currentIndex().row()));
          QKeyEvent plain(event->type(), event->key(), Qt::NoModifier);
          QTableView::keyPressEvent(&plain);
          SelectRecord(model_->BookmarkAt(currentIndex().row()));
          return;
        }
        break;
      default:
        break;
    }
  }
  QTableView::keyPressEvent(event);
  const bool move = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
                    event->key() == Qt::Key_PageDown;
  if (move && multiSelect_ && rowSelect_ && event->modifiers() == Qt::NoModifier) ChooseCurrentRowAlone();
}

void DataGrid::keyReleaseEvent(QKeyEvent* event) {
  QTableView::keyReleaseEvent(event);
  if (OnKeyUp) (void)RunTableWork([&] { OnKeyUp(event->key(), event->modifiers()); });
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  if (OnMouseDown) {
    (void)RunTableWork([&] { OnMouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
  }
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (OnDblClick) (void)RunTableWork(OnDblClick);
}

void DataGrid::TitleClicked(int section) {
  if (section < 0 || section >= static_cast<int>(columns_.size())) return;
  if (OnTitleButtonClick) (void)RunTableWork([&] { OnTitleButtonClick(columns_[static_cast<std::size_t>(section)].Field); });
  if (model_) model_->RefreshTitles();
}

void DataGrid::FocusChanged(QWidget* old, QWidget* now) {
  // Only moves between controls of this grid's window count: a dialog
  // opened over it, or another application, takes nothing away.
  if (!old || !now || old->window() != window() || now->window() != window()) return;
  const auto inside = [this](QWidget* w) { return w == this || isAncestorOf(w); };
  const bool was = inside(old);
  const bool is = inside(now);
  if (was == is) return;
  if (is && OnEnter) (void)RunTableWork(OnEnter);
  if (!is && OnExit) (void)RunTableWork(OnExit);
}

// --- The selection.

bool DataGrid::IsSelected(Bookmark bookmark) const {
  return bookmark != 0 && std::find(selected_.begin(), selected_.end(), bookmark) != selected_.end();
}

void DataGrid::SelectRecord(Bookmark bookmark) {
  if (bookmark == 0 || IsSelected(bookmark)) return;
  selected_.push_back(bookmark);
  viewport()->update();
}

void DataGrid::UnselectRecord(Bookmark bookmark) {
  const auto it = std::find(selected_.begin(), selected_.end(), bookmark);
  if (it == selected_.end()) return;
  selected_.erase(it);
  viewport()->update();
}

void DataGrid::UnselectAll() {
  if (selected_.empty()) return;
  selected_.clear();
  viewport()->update();
}

void DataGrid::ToggleCurrentRowSelected() {
  if (!model_) return;
  const Bookmark current = model_->BookmarkAt(model_->CursorRow());
  if (IsSelected(current)) UnselectRecord(current);
  else SelectRecord(current);
}

void DataGrid::ChooseCurrentRowAlone() {
  if (!model_) return;
  const Bookmark current = model_->BookmarkAt(model_->CursorRow());
  selected_.clear();
  SelectRecord(current);
  viewport()->update();
}

void DataGrid::SortSelectedList() {
  if (!model_) return;
  PruneSelection();
  std::sort(selected_.begin(), selected_.end(),
            [this](Bookmark a, Bookmark b) { return model_->RowOf(a) < model_->RowOf(b); });
}

void DataGrid::PruneSelection() {
  if (!model_) {
    selected_.clear();
    return;
  }
  const auto gone = std::remove_if(selected_.begin(), selected_.end(), [this](Bookmark b) { return model_->RowOf(b) < 0; });
  if (gone != selected_.end()) {
    selected_.erase(gone, selected_.end());
    viewport()->update();
  }
}

void DataGrid::SelectRangeByNumber(std::string_view numberField) {
  if (!model_) return;
  dbase::Table& table = model_->Table();
  if (!table.Active() || table.IsEmpty() || table.FieldIndex(numberField) < 0) return;
  SortSelectedList();
  if (selected_.empty()) return;
  (void)RunTableWork([&] {
    const double n0 = table.GetNumber(numberField);
    const Bookmark first = selected_.front();
    const Bookmark last = selected_.back();
    const dbase::ControlsOff disabled(table);
    if (table.BookmarkData(first).Number(numberField) <= n0) {
      if (!table.GotoBookmark(first)) return;
      for (;;) {
        SelectRecord(table.GetBookmark());
        if (table.GetNumber(numberField) >= n0) break;
        table.Next();
        if (table.Eof()) break;
      }
    } else if (table.BookmarkData(last).Number(numberField) >= n0) {
      if (!table.GotoBookmark(last)) return;
      for (;;) {
        SelectRecord(table.GetBookmark());
        if (table.GetNumber(numberField) <= n0) break;
        table.Prior();
        if (table.Bof()) break;
      }
    }
  });
  viewport()->update();
}
