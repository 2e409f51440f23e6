// A row of buttons that moves a table component's cursor (first, prior,
// next, last) and, where asked for, inserts and deletes rows, with the
// buttons enabled as the cursor allows. It follows the table: whoever moves
// or changes it, the buttons show where the cursor stands.
#pragma once

#include <QToolButton>
#include <QWidget>

#include "platform/dbase_table.h"

class TableNavigator : public QWidget {
 public:
  enum Button { First = 1, Prior = 2, Next = 4, Last = 8, Insert = 16, Delete = 32 };

  // `buttons` is an or of Button. The navigator starts on no table.
  TableNavigator(QWidget* parent, int buttons);
  ~TableNavigator() override;

  // The table the buttons act on (not owned; nullptr for none). The table
  // must outlive the navigator or be taken away first.
  void SetTable(dbase::Table* table);
  dbase::Table* Table() const { return table_; }

  // The button of a kind; nullptr when the navigator has none.
  QToolButton* ButtonOf(Button button) const;

  // Enables the buttons as the table's state and position allow.
  void UpdateButtons();

 private:
  void Press(Button button);

  dbase::Table* table_ = nullptr;
  int listener_ = -1;
  QToolButton* buttons_[6] = {};
};
