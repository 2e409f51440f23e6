#include "widgets/data_grid_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/qt/qt_text.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"

DataGridDelegate::DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  DataGridModel* model = grid_->GridModel();
  if (!model) return nullptr;
  const DataGridColumn& column = model->Column(index.column());
  const dbase::FieldDef* field = model->FieldOf(index.column());
  if (!field) return nullptr;
  const bool numeric = dbase::IsNumericType(field->type);
  // The first key reached the grid's handler already, on its way here.
  DataGrid* grid = grid_;
  auto keys = [grid](char& key) { return grid->KeyFiltered() || grid->FilterKey(key); };
  const auto filter = [&](QLineEdit* edit) {
    (new FieldKeyFilter(edit, keys, column.Picture, numeric))->SetTitle(grid->TitleLine(index.column()));
  };

  QWidget* editor = nullptr;
  if (column.Lookup) {
    auto* edit = new LookupEdit(column.Lookup, parent);
    edit->SetFillTable(&model->Table());
    edit->setFrame(false);
    edit->setMaxLength(field->width);
    filter(edit);
    // A value chosen from the list is written at once, before the window's
    // close-up handler runs.
    connect(edit, &LookupEdit::Chosen, this, [this, edit] { emit const_cast<DataGridDelegate*>(this)->commitData(edit); });
    editor = edit;
  } else if (!column.Items.empty()) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(!column.ItemsOnly);
    for (const std::string& item : column.Items) combo->addItem(platform::ToQString(item));
    if (QLineEdit* edit = combo->lineEdit()) {
      edit->setMaxLength(field->width);
      filter(edit);
    }
    editor = combo;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setMaxLength(field->width);
    filter(edit);
    editor = edit;
  }
  grid_->EditorOpened(editor, index);
  if (column.Lookup && column.Lookup->OnEnter) (void)RunTableWork([&] { column.Lookup->OnEnter(*column.Lookup); });
  return editor;
}

void DataGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      if (!combo->lineEdit()->isModified()) combo->setCurrentText(text);
    } else {
      // A value outside the list shows as no item.
      int found = combo->findText(text);
      if (found < 0 && text.isEmpty()) found = combo->findText(QStringLiteral(" "));
      combo->setCurrentIndex(found);
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    // What the user typed is not thrown away when the row is painted anew.
    if (!edit->isModified()) edit->setText(text);
  }
}

void DataGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QString text;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (!combo->isEditable() && combo->currentIndex() < 0) return;
    text = combo->currentText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    if (!edit->isModified()) return;
    text = edit->text();
  } else {
    return;
  }
  if (model->setData(index, text, Qt::EditRole)) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setModified(false);
  }
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  QColor background;
  QColor text;
  grid_->CellColors(index, background, text);
  option->backgroundBrush = background;
  // Setting a palette colour copies the palette: only when it changes.
  if (option->palette.color(QPalette::Text) != text) option->palette.setColor(QPalette::Text, text);
  if (option->palette.color(QPalette::HighlightedText) != text) option->palette.setColor(QPalette::HighlightedText, text);
  option->state &= ~QStyle::State_Selected;
}

bool DataGridDelegate::eventFilter(QObject* object, QEvent* event) {
  // A message shown while typing (a key refused with a word of why) takes
  // the focus only while it shows: the editor stays open as it was, its
  // text and cursor untouched, for the next key.
  if (event->type() == QEvent::FocusOut && qobject_cast<QMessageBox*>(QApplication::activeWindow())) return false;
  return QStyledItemDelegate::eventFilter(object, event);
}
