// "Imprimir horario de asignatura" (TFormSelecAsig), the command "Horario
// por asignatura": the user picks a subject by its abbreviation (typed,
// or chosen from the list of subject names), and OK writes the subject's
// placed sessions into horarioasig.dbf in StartFolder and previews the
// subject's timetable (TFormHorarioPorAsig). An empty or unknown
// abbreviation prints nothing and says so, the dialog staying open on it.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <string>

#include "widgets/form_base.h"

class DataLookup;
class LookupEdit;
class QLabel;
class QPushButton;
class TDataMod;

class TFormSelecAsig : public Form<QDialog> {
  Q_OBJECT

 public:
  // The list is the data module's subject names (TablaNomAsgList).
  explicit TFormSelecAsig(QWidget* owner, TDataMod* data = nullptr);

  // What the command does: made, translated, shown modally, freed.
  static void Run(QWidget* owner);

  // The table written and the report previewed for the subject typed or
  // chosen; for an empty or unknown abbreviation, the message that there
  // is nothing to print. A table that cannot be written is said in a
  // message. False when nothing was previewed: the dialog then stays, the
  // subject's box taking the keys again.
  bool BOKClick();

  LookupEdit* wwDBLookupComboDlgNomAsg() const { return subject_; }
  // After BOKClick: the subject's NOMBRE, and the most lines of one cell.
  const std::string& SubjectTitle() const { return subjectTitle_; }
  int MaxCellEntries() const { return maxCellEntries_; }

 private:
  QLabel* LSelecAsig;
  DataLookup* subjects_;
  LookupEdit* subject_;
  QPushButton* BOK;
  QPushButton* BCancel;
  std::string subjectTitle_;
  int maxCellEntries_ = 0;
};

// The clock the print's date and time are read from: the system's unless
// set (an empty function puts the system's back).
void SetReportClock(std::function<QDateTime()> clock);

// Makes TFormSelecAsig::Run the main window's "TFormSelecAsig" launcher.
void InstallSubjectTimetableCommand();
