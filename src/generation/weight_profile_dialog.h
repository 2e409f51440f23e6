// The weight-profile editor: walks, adds, deletes and edits the rows of
// confgen.DBF (description and the five weights), opened from the
// generation window on the table it works on.
#pragma once

#include <QDialog>
#include <array>

#include "platform/dbase_table.h"
#include "widgets/form_base.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TableNavigator;

class TFormConfGenAv2 : public Form<QDialog> {
  Q_OBJECT

 public:
  // `profiles` is the open profile table (not owned); the editor starts on
  // the first row whose weights are the run's, else on the first row.
  TFormConfGenAv2(QWidget* owner, dbase::Table* profiles);
  ~TFormConfGenAv2() override;

  // "&OK": posts a row being edited or added, and closes.
  void BOKClick();

 public slots:
  // Closing without "&OK" leaves no edit pending on the table.
  void reject() override;

 private:
  void ShowRow();
  void WeightEdited(int field, int value);
  void DescriptionEdited();

  QPlainTextEdit* DBMemoDescrip;
  QLabel* LNota;
  std::array<QLabel*, 5> labels_{};
  std::array<QSpinBox*, 5> weights_{};
  QPushButton* BOK;
  TableNavigator* wwDBNavigator1;

  dbase::Table* profiles_;
  int listener_ = -1;
  bool showing_ = false;
};
