// The backup-settings dialog: the name and the interval of the automatic
// copy of the open data set.
#pragma once

#include <QDialog>

#include "widgets/form_base.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormRespaldo : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormRespaldo(QWidget* owner = nullptr);

  // Made, translated, preset from the settings and shown modally; OK has
  // stored the new name and interval. True after OK.
  static bool Run(QWidget* owner);

  // The boxes show AutosaveMinutes and BackupFileName.
  void Preset();
  // Stores the interval and the name and closes with OK. A name that is
  // not a plain file name (empty, with a folder separator, "." or "..",
  // too long for a file) is refused with a message, and so is one with a
  // character the code page lacks; nothing is stored and the dialog stays.
  void BOKClick();

  QLineEdit* EdArchivo() const { return name_; }
  QSpinBox* SpinIntervalo() const { return minutes_; }
  QPushButton* BOK() const { return ok_; }
  QPushButton* BCancelar() const { return cancel_; }

 private:
  QLineEdit* name_;
  QSpinBox* minutes_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
