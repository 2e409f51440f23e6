// Data-aware single controls: an edit, a label and a look-up edit bound to
// one field of a table's current row, and a navigator of buttons that move
// the cursor, insert and delete.
//
// A bound edit shows the field of the cursor's row and follows the cursor.
// Typing puts the row into editing; what was typed is written into the field
// when the focus leaves the edit, when Enter is pressed, and whenever the
// table is about to post the row or leave it (so a navigator's move posts
// it); Escape brings the field's value back, and with nothing typed in the
// edit it cancels the row's edit.
//
// The tables must outlive the controls.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "widgets/data_lookup.h"
#include "widgets/typed_text.h"

class DataGrid;
class FieldKeyFilter;

// The link between a line edit and a field.
class FieldLink : public QObject {
  Q_OBJECT

 public:
  explicit FieldLink(QLineEdit* edit);
  ~FieldLink() override;

  // nullptr unbinds.
  void Bind(dbase::Table* table, std::string field);
  dbase::Table* Table() const { return table_; }
  const std::string& Field() const { return field_; }
  void SetPicture(std::string picture);
  // The window's key handler, after the field's rule (see
  // DataGrid::OnKeyPress).
  std::function<void(char& key)> OnKeyPress;

  // Writes what was typed into the field; false when the field's rule
  // (storage/field_rules.h) refused it, after its message, the edit then
  // showing what the record holds.
  bool Write();
  // Shows the field's value, dropping what was typed.
  void Show();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Heard(const dbase::Notification& notification);
  void Typed();
  void InstallKeyFilter();
  // The field as its label names it, for the messages.
  std::string Title() const;

  QLineEdit* edit_;
  dbase::Table* table_ = nullptr;
  std::string field_;
  std::string picture_;
  int listener_ = 0;
  bool showing_ = false;
  bool typed_ = false;  // the text differs from the field's, by the user's hand
  bool entering_ = false;  // the first key is putting the row into editing
  FieldKeyFilter* keyFilter_ = nullptr;
};

// An edit bound to a field.
class DataEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit DataEdit(QWidget* parent = nullptr);
  void Bind(dbase::Table* table, std::string field) { link_->Bind(table, std::move(field)); }
  FieldLink& Link() const { return *link_; }

 private:
  FieldLink* link_;
};

// A look-up edit bound to a field: a value chosen from the list is written
// into the field at once. The look-up's OnEnter runs when the edit takes
// the focus.
class DataLookupEdit : public LookupEdit {
  Q_OBJECT

 public:
  explicit DataLookupEdit(DataLookup* lookup, QWidget* parent = nullptr);
  void Bind(dbase::Table* table, std::string field);
  FieldLink& Link() const { return *link_; }

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  FieldLink* link_;
};

// A label that shows a field of the current row.
class DataLabel : public QLabel {
  Q_OBJECT

 public:
  explicit DataLabel(QWidget* parent = nullptr);
  ~DataLabel() override;
  void Bind(dbase::Table* table, std::string field);

 private:
  void Show();

  dbase::Table* table_ = nullptr;
  std::string field_;
  int listener_ = 0;
};

// A row of buttons over a table's cursor. Each button is named after the
// navigator and its kind ("wwDBNavigator1First", "wwDBNavigator1Insert"),
// unless the window names it itself.
class DataNavigator : public QWidget {
  Q_OBJECT

 public:
  enum class Button { First, PriorPage, Prior, Next, NextPage, Last, Insert, Delete, SaveBookmark, RestoreBookmark, SearchDialog };

  // The buttons shown, in this order; none given: every kind but the search.
  DataNavigator(const QString& name, QWidget* parent = nullptr, std::vector<Button> buttons = {});
  ~DataNavigator() override;

  void SetTable(dbase::Table* table);
  dbase::Table* Table() const { return table_; }
  // The grid whose visible rows make a page (ten rows without one).
  void SetGrid(DataGrid* grid) { grid_ = grid; }

  QToolButton* ButtonOf(Button button) const;
  void SetButtonName(Button button, const QString& name);
  // Deleting asks "¿Borrar registro actual?" first (on by default).
  bool ConfirmDelete = true;

  // Before a button acts; false stops it.
  std::function<bool(Button button)> BeforeAction;
  // After a button acted (the search button: the window shows its search).
  std::function<void(Button button)> OnClick;

  // Does what the button does, as a click on it.
  void Click(Button button);

 private:
  void Heard();
  void UpdateButtons();

  dbase::Table* table_ = nullptr;
  DataGrid* grid_ = nullptr;
  int listener_ = 0;
  std::map<Button, QToolButton*> buttons_;
  dbase::Table::Bookmark saved_ = 0;
};
