// The merge wizard: three pages that choose two stored timetables, set the
// hour at which each starts in the combined day, and merge them into one
// new data set (storage/timetable_merge.h does the work).
//
//   page 1  the two files ("&Horario &1", "&Horario &2")
//   page 2  each file's hours and start hour, the combined day's first and
//           last hour; a file that cannot be offered closes the wizard
//   page 3  the merge, and then how many sessions it left unplaced; a
//           merge that fails closes the wizard at once
//
// The shell's merge command closes the workspaces and re-creates the working
// tables, calls Run, and on true opens the merged data set (the current
// model) as the new, never saved "anonimo.dat". On false the open data set
// is exactly as it was.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "storage/timetable_merge.h"
#include "widgets/form_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TFormAsistenteFundirHorarios : public Form<QDialog> {
  Q_OBJECT

 public:
  // Page 1, no file chosen.
  explicit TFormAsistenteFundirHorarios(QWidget* owner = nullptr);

  // Made, translated, shown modally and freed. True when a merged data set
  // is now the current model (the wizard's Tag 1), with what the merge did
  // in `outcome` when given.
  static bool Run(QWidget* owner, MergeOutcome* outcome = nullptr);

  // How "&Horario &1" and "&Horario &2" choose a file: the file dialog
  // (title "Seleccionar archivo", data-set files, an existing file, opened
  // in LastDataFolder); an empty answer chooses nothing. The path is the
  // file system's own, whatever its bytes. Tests put their own in place;
  // nullptr brings the file dialog back.
  using FileChooser = std::function<std::string(QWidget* parent)>;
  static void SetFileChooser(FileChooser chooser);

  // Shared by both file buttons: the chosen path goes under the button.
  void BHorario1Click(QPushButton* sender);
  void BSiguienteClick();
  void BAnteriorClick();
  void BCerrarClick();
  // Either start-hour box changed: a positive whole number is the new start
  // hour, 0 or less puts the previous one back, other text changes nothing;
  // the combined day is shown again.
  void EdComChange();
  // Shows the current page; page 2 probes the files, page 3 merges.
  void ShowMergePage();

  int Page() const { return page_; }
  // 1 once a merged data set is in the model, else 0.
  int Tag() const { return tag_; }
  const MergeOutcome& Outcome() const { return outcome_; }
  // The file chosen for timetable n+1, as the file system names it.
  const std::string& TimetablePath(int n) const { return paths_[n]; }
  int StartHour(int n) const { return start_[n]; }
  int TimetableHours(int n) const { return hours_[n]; }

  QPushButton* BHorario(int n) const { return bHorario_[n]; }
  QLabel* LHorario1(int n) const { return lHorario1_[n]; }
  QLabel* LHorario2(int n) const { return lHorario2_[n]; }
  QLabel* LnHoras(int n) const { return lnHoras_[n]; }
  QLineEdit* EdCom(int n) const { return edCom_[n]; }
  QLabel* LComHor() const { return lComHor_; }
  QLabel* LFinHor() const { return lFinHor_; }
  QPushButton* BAnterior() const { return bAnterior_; }
  QPushButton* BSiguiente() const { return bSiguiente_; }
  QPushButton* BAyuda() const { return bAyuda_; }
  QPushButton* BCerrar() const { return bCerrar_; }

 private:
  void ShowFiles();
  void ShowCombinedDay();
  void Merge();
  void Close();

  int page_ = 1;
  int tag_ = 0;
  int probedCount_ = 0;
  std::array<std::string, 2> paths_;
  std::array<int, 2> hours_{};
  std::array<int, 2> start_{};
  MergeOutcome outcome_;

  QStackedWidget* pages_;
  std::array<QPushButton*, 2> bHorario_{};
  std::array<QLabel*, 2> lHorario1_{};
  std::array<QLabel*, 2> lHorario2_{};
  std::array<QLabel*, 2> lnHoras_{};
  std::array<QLineEdit*, 2> edCom_{};
  QLabel* lComHor_;
  QLabel* lFinHor_;
  QLabel* lSinColocar_;
  QLabel* labSinColocar_;
  QLabel* lSinColocarFundido_;
  QLabel* labSinColocarFundido_;
  QPushButton* bAnterior_;
  QPushButton* bSiguiente_;
  QPushButton* bAyuda_;
  QPushButton* bCerrar_;
};
