// The print selection and page layout dialog ("Selección"), opened by both
// timetable prints before they build their report: which timetables (a
// number range, a list of abbreviations, a department, only the one on
// screen), the print flags, the paper, its orientation and size, the page
// columns and margins, the three fonts of a timetable print, and the page
// header band with its elements, placed, moved, sized and deleted with the
// mouse. Its rules are report::PageLayoutEditor; the dialog shows them.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "reports/report_fonts.h"
#include "reports/rules/page_layout_editor.h"
#include "reports/rules/print_selection.h"
#include "storage/cell_layout.h"
#include "widgets/form_base.h"

class ElementBandControls;
class ElementBandView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormSelecImprimir : public Form<QDialog> {
  Q_OBJECT

 public:
  // `view`: the GridMode shown (1 to 6); `layout`: the layout it is drawn
  // with (its own layout of CellLayouts when none is given).
  explicit TFormSelecImprimir(QWidget* owner, int view = 1, CellLayoutEntry* layout = nullptr);
  ~TFormSelecImprimir() override;

  // What a timetable print does: the dialog made, translated and shown;
  // after OK the selection read into `selection`. False for Cancel: nothing
  // is printed (what the delete and default buttons wrote stays).
  // `check` judges the choice at OK before the dialog closes on it (see
  // report::ChoiceCheck).
  static bool Run(QWidget* owner, int view, CellLayoutEntry& layout, report::PrintSelection& selection,
                  report::ChoiceCheck check = {});

  report::PageLayoutEditor& Editor() { return *editor_; }
  ElementBandView* BandView() const { return bandView_; }
  // After OK: the selection as the controls give it.
  report::PrintSelection Selection() const { return editor_->Selection(); }

  // --- Handlers (the band's own are ElementBandControls') -------------------
  // Every field checked; the layout written and the dialog closed only when
  // all convert, else the message and the focus on the first bad one. A
  // choice the print refuses (nothing selected, a paper too narrow) leaves
  // the layout as it was and the dialog open on that choice.
  void BOKClick();
  void SetChoiceCheck(report::ChoiceCheck check) { check_ = std::move(check); }
  void CBTamPapelChange();
  void BDefectoClick();
  void BFuenteFila0Click();
  void BFuenteColum0Click();
  void BFuenteListadosClick();

 private:
  // Band, font buttons and labels as the editor has them.
  void ShowPageLayout();
  // The control of a field OK refused.
  QWidget* FieldControl(report::PageField field) const;
  // The controls' values into the editor; false (after the message) when
  // a text has a character the code page lacks.
  bool TakeControls();
  void ChooseButtonFont(QPushButton* button, FontRecord& font);
  // The focus on the choice a print refused: the paper, or the first of
  // the selection's controls the user filled.
  void FocusRefusedChoice(report::ChoiceRefusal refusal);

  report::QtTextMeasurer measurer_;
  std::unique_ptr<report::PageLayoutEditor> editor_;
  report::ChoiceCheck check_;
  std::string captionSuffix_;

  QLineEdit* EdDesde;
  QLineEdit* EdHasta;
  QLineEdit* EdAbrevHorarios;
  QComboBox* EdDepart;
  QLabel* LDepart;
  QCheckBox* CBHorActual;
  QCheckBox* CBBorrador;
  QCheckBox* CBColor;
  QCheckBox* CBLineas;
  QCheckBox* CBComentarios;
  QCheckBox* CBListaProf;
  QCheckBox* CBUnoSolo;
  QCheckBox* CBAjustarCeldas;
  QComboBox* CBTamPapel;
  QGroupBox* RGOrienta;
  QRadioButton* orientation_[2];
  QLineEdit* EditAncho;
  QLineEdit* EditAlto;
  QLineEdit* EditColumnas;
  QLineEdit* EditMargenSup;
  QLineEdit* EditMargenInf;
  QLineEdit* EditMargenDer;
  QLineEdit* EditMargenIzq;
  QPushButton* BFuenteFila0;
  QPushButton* BFuenteColum0;
  QPushButton* BFuenteListados;
  ElementBandView* bandView_;
  ElementBandControls* bandControls_;
  QPushButton* BDefecto;
  QPushButton* BOK;
  QPushButton* BCancelar;
};
