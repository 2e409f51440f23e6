// The small dialog of the solution window's "Perm&utar": mark the cell's
// session (or unmark it), rotate the marked sessions, clear the marks, or
// close. It only answers which; the window does the rest.
#pragma once

#include <QDialog>

#include "widgets/form_base.h"

class QPushButton;

class TFormPermutar : public Form<QDialog> {
  Q_OBJECT

 public:
  // The answers of its four buttons.
  static constexpr int MarkResult = 6;     // "&Marcar"
  static constexpr int RotateResult = 1;   // "&Permutar"
  static constexpr int ClearResult = 7;    // "&Limpiar"
  static constexpr int CloseResult = 2;    // "&Cerrar"

  explicit TFormPermutar(QWidget* owner = nullptr);

  // Made, translated, shown modally: the button pressed (closing the
  // window answers as "&Cerrar").
  static int Run(QWidget* owner);

 private:
  QPushButton* BMarcar;
  QPushButton* BPermutar;
  QPushButton* BLimpiar;
  QPushButton* BCerrar;
};
