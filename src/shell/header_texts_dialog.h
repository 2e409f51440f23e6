// The timetable header texts dialog: the words printed around the
// timetables (the title, teacher, group and room words), the day names, the
// labels of the half-hour rows and the per-day label of each row.
//
// The three tables edit the texts in memory as they are typed, whatever way
// the dialog then closes; the four words take effect only with OK. OK also
// writes the words and the day names into section "Otros" of the current
// language file, where every later look-up finds them.
#pragma once

#include <QDialog>
#include <array>

#include "widgets/form_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFormCambioIdioma : public Form<QDialog> {
  Q_OBJECT

 public:
  // Made with its texts reloaded from the language file (FormCreate).
  explicit TFormCambioIdioma(QWidget* owner = nullptr);

  // Made, translated and shown modally; the dialog's result.
  static int Run(QWidget* owner);

  // The day-name labels above the per-day table show the day names.
  void ShowDayNames();
  // Stores the four words (their first 20 characters), writes them and the
  // day names to the language file and closes with OK. A word with a
  // character the code page lacks, or a language file that cannot be
  // written, is reported and the dialog stays open.
  void BOKClick();

  QLineEdit* EdHorario() const { return edits_[0]; }
  QLineEdit* EdProf() const { return edits_[1]; }
  QLineEdit* EdGrup() const { return edits_[2]; }
  QLineEdit* EdAula() const { return edits_[3]; }
  QTableView* OvcTableDias() const { return tableDias_; }
  QTableView* OvcTableHoras() const { return tableHoras_; }
  QTableView* OvcTableDiasHoras() const { return tableDiasHoras_; }
  QLabel* DayLabel(int day) const { return dayLabels_[day]; }
  QPushButton* BOK() const { return ok_; }

 private:
  void FormCreate();

  std::array<QLineEdit*, 4> edits_{};
  std::array<QLabel*, 7> dayLabels_{};
  QTableView* tableDias_;
  QTableView* tableHoras_;
  QTableView* tableDiasHoras_;
  QPushButton* ok_;
};
