// The data grid of every window: the rows of a dBase table cursor in a
// table view whose current row is the cursor's row, edited in place.
//
// A window describes its columns (DataGridColumn: field, title, width,
// read-only, picture, fixed list or look-up) and hangs its handlers on the
// grid's events. The grid keeps the cursor and its current cell in step:
// moving to another row moves the cursor there (which posts an edit
// pending on the row left), and a cursor moved by the program takes the
// current cell along. Typing into a cell puts the row into editing (into
// an empty grid, with AllowInsert, it begins the first row); the row is
// posted when the cursor leaves it, Escape cancels it.
//
// Keys (when the grid is not read-only), as in every table editor:
//   - Tab goes to the next editable column; on the last one it posts the
//     row and goes to the first editable column of the row that was below
//     it, or of a new row after the last (with AllowInsert). Shift+Tab goes
//     back the same way, to the last editable column of the row above.
//   - Down, and Enter outside a cell's editor, go to the row below; on the
//     last row they post it and begin a new row after it (with
//     AllowInsert), unless the row is a new one nothing was typed into.
//   - Home and End go to the first and last editable column of the row,
//     Ctrl+Home and Ctrl+End to the first and last row.
//   - Escape closes a cell's editor without writing; outside it, it cancels
//     the row's edit (a new row goes). Nothing else drops what was typed.
//   - Insert begins a new row before the current one (with AllowInsert);
//     Ctrl+Delete deletes the current row after the question "¿Borrar
//     registro actual?" (with AllowDelete); F2 opens the cell's editor and
//     F4 or Alt+Down the look-up or list of a cell that has one.
// The current cell is always scrolled into view, clear of the fixed
// columns, and after a post that moves the row it stays on the row's
// record.
//
// The selection is the program's own: a list of bookmarks that the window
// fills through SelectRecord and its relatives (a click changes nothing by
// itself); with MultiSelect, Shift+Up and Shift+Down add the rows passed
// over. Rows leaving the table's view leave the selection too.
//
// The table component and the look-ups must outlive the grid.
#pragma once

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"
#include "widgets/data_grid_model.h"

class DataGridDelegate;

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  using Bookmark = dbase::Table::Bookmark;

  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // --- The table and the columns.
  // The table shown; nullptr shows nothing. The columns stay.
  void SetTable(dbase::Table* table);
  dbase::Table* Table() const;
  DataGridModel* GridModel() const { return model_; }

  void SetColumns(std::vector<DataGridColumn> columns);
  const std::vector<DataGridColumn>& Columns() const { return columns_; }
  // Changes the column of `field` (every column of it); nothing when none.
  void UpdateColumn(std::string_view field, const std::function<void(DataGridColumn&)>& change);
  void SetColumnTitle(std::string_view field, const QString& title);
  void SetColumnWidth(std::string_view field, int characters);
  void SetColumnVisible(std::string_view field, bool visible);
  bool ColumnVisible(std::string_view field) const;
  QString ColumnTitle(std::string_view field) const;

  // Columns at the left that do not scroll: painted in the title colour,
  // never current, never edited.
  void SetFixedColumns(int count);
  int FixedColumns() const { return fixedColumns_; }

  // --- Options.
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return readOnly_; }
  // The whole current row is highlighted; no cell is edited.
  void SetRowSelect(bool rowSelect);
  // With RowSelect too (a list to choose rows from) only the rows selected
  // are highlighted, the current one no more than the others, and a plain
  // Up, Down, PageUp or PageDown chooses the row it reaches alone.
  void SetMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
  bool MultiSelect() const { return multiSelect_; }
  void SetAllowInsert(bool allow) { allowInsert_ = allow; }
  void SetAllowDelete(bool allow) { allowDelete_ = allow; }
  bool AllowInsert() const { return allowInsert_; }
  bool AllowDelete() const { return allowDelete_; }

  // --- Colours and fonts. An invalid alternate colour paints every row in
  // the grid colour.
  void SetGridColor(const QColor& color);
  void SetAlternateRowColor(const QColor& color);
  void SetTitleColor(const QColor& color);
  void SetTitleFont(const QFont& font);
  QColor GridColor() const { return gridColor_; }
  QColor AlternateRowColor() const { return alternateColor_; }
  QColor TitleColor() const { return titleColor_; }

  // --- The current cell.
  std::string CurrentField() const;
  // Makes the column of `field` current (on the current row); false when
  // the grid has no visible column of it.
  bool SetCurrentField(std::string_view field);
  // Rows that fit on the screen (a page for the navigators).
  int VisibleRowCount() const;
  // Orders the table by the index of `field` (a click on a title usually
  // does); false, and the order unchanged, when the table has no such index.
  bool OrderByField(std::string_view field);
  // Writes `text` into the current row's cell of `field` as typing it into
  // the cell would (the column becomes the current one): every character
  // through the key handler, a number column only numbers, the column's
  // picture and fixed list, the field's width, then the cell written as the
  // user's edit is (the code page, the column's range, OnFieldChanged); the
  // row is posted when the cursor leaves it. False, after a message, when
  // the cell does not take the text; the row stays as it was.
  bool TypeIntoCell(std::string_view field, const QString& text);

  // --- The selection.
  const std::vector<Bookmark>& SelectedList() const { return selected_; }
  bool IsSelected(Bookmark bookmark) const;
  void SelectRecord(Bookmark bookmark);
  void UnselectRecord(Bookmark bookmark);
  void UnselectAll();
  // Selects the current row when it is not selected, and unselects it when it is.
  void ToggleCurrentRowSelected();
  // The current row becomes the only one selected.
  void ChooseCurrentRowAlone();
  // The list in the order of the table's rows.
  void SortSelectedList();
  // Range selection by a number field (the rows' display number): with N0
  // the number of the current row and the list in table order, when the
  // first selected row's number is at most N0 every row from it downwards is
  // selected until a row numbered N0 or more has been; else, when the last
  // selected row's number is at least N0, every row from it upwards until
  // one numbered N0 or less has been. The table's controls are disabled
  // meanwhile and the cursor stays where the walk ended. Nothing with an
  // empty list.
  void SelectRangeByNumber(std::string_view numberField);

  // --- Events. Fields are given by name (Windows-1252).
  // A click on a column's title.
  std::function<void(const std::string& field)> OnTitleButtonClick;
  // The colour of a title (black unless the handler changes it).
  std::function<void(const std::string& field, QColor& color)> OnCalcTitleAttributes;
  // The colours of a data cell about to be painted: `row` holds the row's
  // values, `highlight` says the row is selected (or the cell is the current
  // one of a focused grid), `focused` that the cell is the current cell.
  std::function<void(const std::string& field, const dbase::RecordView& row, bool highlight, bool focused,
                      QColor& background, QColor& text)>
      OnCalcCellColors;
  // The current cell moved (another row or another column).
  std::function<void()> OnCellChanged;
  // The user changed a field of the current row in the grid.
  std::function<void(const std::string& field)> OnFieldChanged;
  // A character typed into the grid or a cell editor, as a Windows-1252 byte;
  // the handler may change it, or drop it by making it 0.
  std::function<void(char& key)> OnKeyPress;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyUp;
  // The paste key pressed on the rows, no cell being typed into, and no
  // command of the window taking it.
  std::function<void()> OnPasteKey;
  // A mouse button pressed on the grid, after the current cell moved there.
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position)> OnMouseDown;
  std::function<void()> OnDblClick;
  // The focus came into the grid (its editors included) from another control
  // of the same window, or left it for one.
  std::function<void()> OnEnter;
  std::function<void()> OnExit;

  // --- For the delegate.
  // The colours of a cell as the grid paints it.
  void CellColors(const QModelIndex& index, QColor& background, QColor& text) const;
  // Runs the key handler on a typed character; false when it was dropped.
  bool FilterKey(char& key) const;
  void EditorOpened(QWidget* editor, const QModelIndex& index);
  bool KeyFiltered() const { return keyFiltered_; }
  // The title of a column as one line, as the messages name it.
  std::string TitleLine(int column) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void changeEvent(QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void commitData(QWidget* editor) override;
  // Typing where nothing can be typed does not jump to a row.
  void keyboardSearch(const QString&) override {}

 private:
  void Attach();
  void ApplyColumns();
  void ApplyColumn(int column);
  int PixelWidth(const DataGridColumn& column, int fieldWidth) const;
  void FollowCursor();
  void CellMaybeChanged();
  void TitleClicked(int section);
  bool EditorOnCursorRow() const;
  void CommitOpenEditor();
  // What the table asks before the row's edit ends: the open editor's text
  // written, and the editor closed.
  void EndOpenEditor();
  void PruneSelection();
  int FirstFreeColumn() const;
  // The columns Tab, Home and End move over, left to right: the visible,
  // scrolling ones that can be typed into (all visible scrolling ones of a
  // grid that has none).
  std::vector<int> TabColumns() const;
  void GoToCell(int row, int column);
  // Tab and Shift+Tab.
  void TabToCell(bool forward);
  // Down (and Enter) on the last row: the row posted and a new one begun.
  void NewRowAfterLast();
  // The row's pending edit ended as moving off it ends it (the open editor
  // written first); false when the post was refused, and the row stays as
  // it is.
  bool PostRow();
  void UpdateFrozenView();
  void UpdateFrozenGeometry();
  // The fixed columns' rows to the body's vertical position.
  void SyncFrozenScroll();
  std::vector<int> ScrolledColumnEdges() const;
  void ScrollByWholeColumns(int offset);
  void UpdateTitleStyle();
  void FocusChanged(QWidget* old, QWidget* now);
  bool Editable() const { return !readOnly_ && !rowSelect_; }

  DataGridModel* model_ = nullptr;
  DataGridDelegate* delegate_ = nullptr;
  QTableView* frozen_ = nullptr;
  std::vector<DataGridColumn> columns_;
  std::vector<Bookmark> selected_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex editorIndex_;

  int fixedColumns_ = 0;
  bool readOnly_ = false;
  bool rowSelect_ = false;
  bool multiSelect_ = false;
  bool allowInsert_ = true;
  bool allowDelete_ = true;
  QColor gridColor_ = Qt::white;
  QColor alternateColor_;
  QColor titleColor_;

  bool following_ = false;     // the current cell follows the cursor
  bool keyFiltered_ = false;   // the key being handled went through OnKeyPress
  bool inCellChanged_ = false;
  int committing_ = 0;          // an editor's text is being written
  bool syncingFrozen_ = false;  // the fixed view is being moved to the body's place
  int columnOffset_ = 0;        // the sideways scroll, on a column's edge
  bool measuring_ = false;      // the view is laying out its scroll bars
  Bookmark lastBookmark_ = 0;
  int lastColumn_ = -1;
};
