// The cells of a data grid: painted in the colours the grid and its window
// choose, and edited by the editor their column asks for (a line edit held
// to the field's width, kind and picture; a combo of a fixed list; a
// look-up edit).
#pragma once

#include <QStyledItemDelegate>

class DataGrid;

class DataGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit DataGridDelegate(DataGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  DataGrid* grid_;
};
