// Look-ups: the value of a field chosen from the rows of another table (a
// subject's abbreviation from the subject names, a teacher's from the
// teachers). A DataLookup names the table and the field whose value is
// taken, the columns its list shows and the caption of its dialog; a grid
// column or a data-aware combo uses it through a LookupEdit, a line edit
// with a button that opens the list. The list is a dialog (a grid of the
// look-up table with a search box, "Aceptar", "Cancelar" and up to two
// buttons of the window's own) or a drop-down under the edit.
//
// The look-up table is the window's component: the list moves its cursor,
// and the window may switch the look-up to another table or filter it
// (OnEnter, the user buttons) at any time; the open list follows.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"
#include "widgets/data_grid_model.h"

class DataGrid;
class QPushButton;

class DataLookup : public QObject {
  Q_OBJECT

 public:
  enum class Style { Dialog, DropDown };

  explicit DataLookup(QObject* parent = nullptr, Style style = Style::Dialog);

  Style ListStyle() const { return style_; }
  // The table whose rows are offered (not owned); it may change at any time.
  void SetLookupTable(dbase::Table* table);
  dbase::Table* LookupTable() const { return table_; }
  // The field whose value is taken.
  void SetLookupField(std::string field) { field_ = std::move(field); }
  const std::string& LookupField() const { return field_; }
  // The columns of the list; none: the looked-up field alone.
  void SetListColumns(std::vector<DataGridColumn> columns) { listColumns_ = std::move(columns); }
  std::vector<DataGridColumn> ListColumns() const;
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& Caption() const { return caption_; }
  // The captions of the dialog's own buttons 1 and 2; an empty caption hides
  // the button.
  void SetUserButtonCaption(int button, const QString& caption);
  QString UserButtonCaption(int button) const;

  // A number the window keeps with the look-up (the state of a user button).
  int Tag = 0;

  // The edit of the look-up took the focus: the window may switch the
  // look-up table or filter it before the list is shown.
  std::function<void(DataLookup& lookup)> OnEnter;
  // The list of an edit is about to drop down.
  std::function<void(DataLookup& lookup)> OnDropDown;
  // The list closed. `chosen`: the user chose a row; the look-up table's
  // cursor is on it and the edited field already holds its value.
  // `fillTable` is the table being edited (none for a free edit).
  std::function<void(DataLookup& lookup, dbase::Table* fillTable, bool chosen)> OnCloseUp;
  // A user button (1 or 2) of the open dialog was pressed.
  std::function<void(DataLookup& lookup, int button)> OnUserButton;

  // Shows the list, its cursor near `current`, under or over `anchor`; the
  // value of the chosen row, or nothing when the user closed it without
  // choosing. OnCloseUp is the caller's to run.
  std::optional<std::string> Choose(QWidget* anchor, std::string_view current);

 signals:
  void LookupTableChanged();

 private:
  Style style_;
  dbase::Table* table_ = nullptr;
  std::string field_;
  std::vector<DataGridColumn> listColumns_;
  QString caption_;
  QString userButtons_[2];
};

// The list of a look-up: a grid of the look-up table, with (as a dialog) a
// search box that moves to the first row whose looked-up value begins with
// what is typed, and its buttons; as a drop-down, the grid alone.
class LookupDialog : public QDialog {
  Q_OBJECT

 public:
  LookupDialog(DataLookup& lookup, QWidget* parent);

  DataGrid* Grid() const { return grid_; }
  QLineEdit* SearchEdit() const { return search_; }
  QPushButton* UserButton(int button) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rebind();
  void Search(const QString& text);

  DataLookup& lookup_;
  DataGrid* grid_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* userButtons_[2] = {nullptr, nullptr};
};

// The edit of a look-up field: what is typed stays as typed; the button,
// F4 or Alt+Down opens the list, and a chosen value replaces the text.
class LookupEdit : public QLineEdit {
  Q_OBJECT

 public:
  LookupEdit(DataLookup* lookup, QWidget* parent = nullptr);

  DataLookup* Lookup() const { return lookup_; }
  // The table whose field is being edited, passed to OnCloseUp.
  void SetFillTable(dbase::Table* table) { fillTable_ = table; }
  // Opens the list; true when a row was chosen.
  bool OpenList();

 signals:
  // A value was chosen from the list and is now the text.
  void Chosen();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<DataLookup> lookup_;
  dbase::Table* fillTable_ = nullptr;
};
