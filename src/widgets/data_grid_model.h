// The rows of a dBase table cursor as a Qt item model, for the data grids
// of every window: each row is a record of the cursor's view in the
// cursor's order (a new row being inserted shows where the cursor puts it),
// each column a field, as the grid's column list describes it.
//
// A row is known by its record bookmark, not by its position: when the
// table changes (a post through any cursor on the file, a delete, a new
// order, filter or range) the model compares the rows it showed with the
// view and reports removed rows, moved rows (a layout change that keeps
// the views' current cells and selections on their records) and inserted
// rows, then asks for the rows on screen to be painted again. It hears the
// table through its listener, so a table whose controls are disabled is
// heard once, when they are enabled again. Only the rows a view asks for
// are read.
//
// The table component must outlive the model.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"

class DataLookup;

// One column of a grid: the field it shows and how.
struct DataGridColumn {
  DataGridColumn() = default;
  DataGridColumn(std::string field, QString title = {}, int width = 0)
      : Field(std::move(field)), Title(std::move(title)), Width(width) {}

  std::string Field;  // the field's name (Windows-1252), without regard to case
  QString Title;      // the title; "~" breaks it into two lines; empty: the field's name
  int Width = 0;      // display width in characters; 0: the field's width
  bool ReadOnly = false;
  bool Visible = true;
  // The picture the typed text is held to (platform/edit_picture.h).
  std::string Picture;
  // A fixed list of values offered by a combo ("G", "B", ...); with
  // ItemsOnly the cell takes no other value.
  std::vector<std::string> Items;
  bool ItemsOnly = false;
  // Values looked up in another table (not owned).
  DataLookup* Lookup = nullptr;
  // A column of no field of the table: its text is made from the row's
  // values (a name looked up in another table), and it is never edited.
  std::function<std::string(const dbase::RecordView& row)> Calculated;
};

class DataGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Bookmark = dbase::Table::Bookmark;

  explicit DataGridModel(dbase::Table& table, QObject* parent = nullptr);
  ~DataGridModel() override;

  dbase::Table& Table() const { return *table_; }

  void SetColumns(std::vector<DataGridColumn> columns);
  const std::vector<DataGridColumn>& Columns() const { return columns_; }
  const DataGridColumn& Column(int column) const { return columns_.at(static_cast<std::size_t>(column)); }
  // The title of a column as one line, as the messages name it.
  std::string TitleLine(int column) const;
  // Changes one column; the views hear of it.
  void UpdateColumn(int column, const std::function<void(DataGridColumn&)>& change);
  // The first column of the field (without regard to case); -1 when none.
  int ColumnOfField(std::string_view field) const;
  // The table's field of a column, -1 when the table is closed or has no
  // such field (the column then stays empty and cannot be edited).
  int FieldIndex(int column) const;
  const dbase::FieldDef* FieldOf(int column) const;

  // The bookmark of a row; 0 for the new row being inserted.
  Bookmark BookmarkAt(int row) const;
  // The row of a bookmark; -1 when it is not shown.
  int RowOf(Bookmark bookmark) const;
  // The row of the table's cursor (the new row while inserting); -1 when the
  // table is closed or empty.
  int CursorRow() const;
  // The values a row shows: the pending ones for the row being edited or
  // inserted, the stored ones for the others.
  dbase::RecordView Record(int row) const;
  // The text of a cell, a calculated column's included.
  QString Text(int row, int column) const;

  // Writes a cell, as the user's edit does: the cursor goes to the row (which
  // posts an edit pending on another row), the row goes into editing, and the
  // text is written into the field; it is posted when the cursor leaves the
  // row. A text the field's rule refuses (storage/field_rules.h), a text the
  // code page cannot hold or a record hook's refusal leaves the field as it
  // was (all but the last with a message) and gives false.
  [[nodiscard]] bool WriteText(int row, int column, const QString& text);
  [[nodiscard]] bool WriteBool(int row, int column, bool value);

  // Asked for the colour of a title (given the field's name and black): a
  // window marks its sort column so.
  std::function<void(const std::string& field, QColor& color)> CalcTitleAttributes;
  // The titles are painted again (their colours may have changed).
  void RefreshTitles();
  // Compares the rows with the table's view at once, as when it notifies.
  void Resynchronise();
  // True while the rows are being brought in step with the table: a view's
  // current cell may move meanwhile, but must not move the cursor.
  bool Synchronising() const { return synchronising_ > 0; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // The table's cursor is on another row (or its rows changed under it).
  void CursorMoved();
  // A field of the row being edited was written (its table position).
  void FieldChanged(int field);
  // The table opened, closed, or began or ended an edit.
  void StateChanged();
  // The table is about to post or leave its pending edit: editors write now.
  void UpdateDataRequested();
  // A cell was written through WriteText or WriteBool.
  void CellWritten(int row, int column);

 private:
  void Heard(const dbase::Notification& notification);
  bool Inside(const QModelIndex& index) const;
  void ResolveFields();
  // The rows as the table shows them now.
  std::vector<Bookmark> TableRows() const;
  void Synchronise();
  void RebuildPositions() const;
  bool MoveToRow(int row);

  dbase::Table* table_;
  int listener_ = 0;
  std::vector<DataGridColumn> columns_;
  std::vector<int> fieldIndex_;
  std::vector<Bookmark> rows_;
  mutable std::vector<int> positions_;  // by bookmark: the row + 1, 0 when not shown
  mutable bool positionsStale_ = true;
  int lastCursorRow_ = -1;
  int synchronising_ = 0;
};
