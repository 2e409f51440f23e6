// The filter dialog of a grid: a criterion typed for any of the fields of
// the grid's table, which the grid's owner turns into the table's filter
// (dbase::CriteriaFilter reads them). The fields are listed in the table's
// order, a field with a criterion marked; "Borrar todo" removes every
// criterion. "Aceptar" keeps what was typed, "Cancelar" leaves the
// criteria as they were.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "platform/filter_criteria.h"
#include "widgets/form_base.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class FilterDialog : public Form<QDialog> {
 public:
  explicit FilterDialog(QWidget* owner = nullptr);

  // The fields offered, as (field, title), in the table's order; `first` is
  // the one chosen when the dialog opens. The criteria shown are `criteria`.
  void SetFields(std::vector<std::pair<std::string, QString>> fields, const std::string& first,
                 std::vector<dbase::FilterCriterion> criteria);
  // The criteria as they stand (after "Aceptar": as accepted), blank ones
  // left out.
  std::vector<dbase::FilterCriterion> Criteria() const;

  QListWidget* LBCampos() const { return fieldList_; }
  QLineEdit* EValor() const { return value_; }
  QPushButton* BBorrarTodo() const { return clearAll_; }
  QPushButton* BOK() const { return ok_; }

 private:
  void FieldChosen(int row);
  void ValueTyped();
  void ClearAll();
  void MarkRow(int row);

  QListWidget* fieldList_;
  QLineEdit* value_;
  QPushButton* clearAll_;
  QPushButton* ok_;
  std::vector<std::pair<std::string, QString>> fields_;
  std::vector<std::string> texts_;  // by field, Windows-1252
  int current_ = -1;
};
