// "Exportar profesores a TemvoControl": the teachers of the open data set
// in a grid (Nº, Marca, Abrev, Nombre, Departamento), all marked as it
// opens; the marks choose who is sent ("Marcar todos", "Desmarcar todos",
// or a row's box). "Exportar" sends the marked teachers with the school
// year of "Curso:" and, with "Borrar contenido antigüo", asks the service
// to delete what it held (exchange/rules/attendance_export.h); the dialog
// closes once it is sent, and stays open after the message of a failure or
// a cancel; while the export waits on the network a window names the step
// and offers to cancel it (network_wait.h), the dialog takes no input and
// it cannot be closed.
#pragma once

#include <QDialog>
#include <vector>

#include "exchange/rules/attendance_export.h"
#include "widgets/form_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class AttendanceTeacherModel;

class TFormExportarTemvoControl : public Form<QDialog> {
  Q_OBJECT

 public:
  // The grid filled from Prof.dbf (FormCreate); a table that cannot be
  // read leaves it empty after its message.
  explicit TFormExportarTemvoControl(QWidget* owner = nullptr);
  ~TFormExportarTemvoControl() override;

  // The service's settings read (a message, and no dialog, when the
  // installation lacks them), then the dialog made, translated and shown
  // modally; its result.
  static int Run(QWidget* owner);

  void FormCreate();
  void BMarcarTodosClick();
  void BDesmarcarTodosClick();
  // The export with the settings read again; accepted once it is sent.
  void BExportarClick();

  const std::vector<exchange::AttendanceTeacher>& Teachers() const { return teachers_; }
  QTableView* gridProfes() const { return grid_; }
  QLineEdit* EdCurso() const { return course_; }
  QCheckBox* CBBorrarAntiguo() const { return deleteOld_; }
  QPushButton* BExportar() const { return export_; }
  QPushButton* BCancelar() const { return cancel_; }
  QPushButton* BMarcarTodos() const { return markAll_; }
  QPushButton* BDesmarcarTodos() const { return unmarkAll_; }

  // Not while a network wait is under way.
  void reject() override;

 private:
  void MarkAll(bool marked);

  std::vector<exchange::AttendanceTeacher> teachers_;
  AttendanceTeacherModel* model_;
  int waits_ = 0;  // network waits under way (network_wait.h)
  QWidget* content_;
  QTableView* grid_;
  QLabel* courseLabel_;
  QLineEdit* course_;
  QCheckBox* deleteOld_;
  QPushButton* export_;
  QPushButton* cancel_;
  QPushButton* markAll_;
  QPushButton* unmarkAll_;
};
