// The about box: the program, its edition and version, the school it is
// installed for and the school's identifier in the attendance service.
#pragma once

#include <QDialog>

#include "widgets/form_base.h"

class QLabel;
class QPushButton;

class TFormAcercade : public Form<QDialog> {
  Q_OBJECT

 public:
  // Made with the school's name and identifier shown (FormCreate).
  explicit TFormAcercade(QWidget* owner = nullptr);

  // Made, translated and shown modally.
  static void Run(QWidget* owner);

  QLabel* OvcLabelNombre() const { return name_; }
  QLabel* OvcLabelIdTemvoControl() const { return id_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The school's name (CentreName) and its identifier in the attendance
  // service, from the installation's settings.
  void FormCreate();

  QLabel* name_;
  QLabel* id_;
};
