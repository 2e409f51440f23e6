// The week-structure editor: inserts or deletes one hour or one day at a
// chosen position under a data set and its timetable, through the week-
// structure operations of engine/preparation/week_structure.h. Opened by
// the general parameters dialog's "Cambiar la estructura del horario",
// which then shows every hour in the cell layouts and closes.
#pragma once

#include <QDialog>

#include "widgets/form_base.h"

class QComboBox;
class QPushButton;

class TFormModifEstructHorario : public Form<QDialog> {
  Q_OBJECT

 public:
  // The hour list holds "1" .. HoursPerDay + 1 and the day list "1" ..
  // DaysPerWeek + 1 (the last entry of each is the place after the week
  // for an insertion); the first entry of each is selected.
  explicit TFormModifEstructHorario(QWidget* owner = nullptr);

  // Made, translated, shown modally and freed. 1 after one of the four
  // operations (whether or not it could change the week: at 20 hours or 7
  // days an insertion changes nothing), 2 when cancelled. `weekChanged`,
  // when given, says whether the week was changed.
  static int Run(QWidget* owner, bool* weekChanged = nullptr);

  // Each one operates at the position chosen in its list and closes with
  // 1. Deleting the only hour of the day or the only day of the week is
  // refused with a message, and the editor stays open. A list without a
  // choice does nothing.
  void BInsertarHoraClick();
  void BEliminarHoraClick();
  void BInsertarDiaClick();
  void BEliminarDiaClick();

  bool WeekChanged() const { return weekChanged_; }

  QComboBox* CBHora() const { return cbHora_; }
  QComboBox* CBDia() const { return cbDia_; }
  QPushButton* BInsertarHora() const { return bInsertarHora_; }
  QPushButton* BEliminarHora() const { return bEliminarHora_; }
  QPushButton* BInsertarDia() const { return bInsertarDia_; }
  QPushButton* BEliminarDia() const { return bEliminarDia_; }
  QPushButton* BCancelar() const { return bCancelar_; }

 public slots:
  // Closing by the border or Escape is "Cancelar".
  void reject() override;

 private:
  // Runs `operation` at the 0-based position chosen in `list`.
  void Operate(QComboBox* list, int (*operation)(int));

  QComboBox* cbHora_;
  QComboBox* cbDia_;
  QPushButton* bInsertarHora_;
  QPushButton* bEliminarHora_;
  QPushButton* bInsertarDia_;
  QPushButton* bEliminarDia_;
  QPushButton* bCancelar_;
  bool weekChanged_ = false;
};
