// The cell layout editor ("Configuración de celda de"): what a timetable
// cell shows of a session, where and in which font, for the view on screen
// of a solution window; the band is one line of a cell, its width the
// cell's, its height the line's. Its rules are report::CellLayoutEditor;
// the dialog shows them. The solution window opens it through the launcher
// "TFormConfCelda" (InstallCellLayoutCommand) and lays its grid out again
// afterwards.
#pragma once

#include <QDialog>
#include <memory>

#include "reports/report_fonts.h"
#include "reports/rules/cell_layout_editor.h"
#include "storage/cell_layout.h"
#include "widgets/form_base.h"

class ElementBandControls;
class ElementBandView;
class QCheckBox;
class QPushButton;
class QSpinBox;

class TFormConfCelda : public Form<QDialog> {
  Q_OBJECT

 public:
  // `view`: the GridMode shown (1 to 6), 0 on another page of the solution
  // window; `layout`: the layout edited (the view's own when none is given).
  explicit TFormConfCelda(QWidget* owner, int view = 1, CellLayoutEntry* layout = nullptr);
  ~TFormConfCelda() override;

  // Made, translated, shown modally and freed; true for "&OK". The layout
  // holds what OK wrote, and what deleting and the default buttons wrote
  // at once, also after Cancel.
  static bool Run(QWidget* owner, int view, CellLayoutEntry& layout);

  report::CellLayoutEditor& Editor() { return *editor_; }
  ElementBandView* BandView() const { return bandView_; }

  // --- Handlers ------------------------------------------------------------
  // Once shown: the caption names the view's entities, "Acumular grupos en
  // una sola línea" shows in the teacher views.
  void FormActivate();
  // A click on the form or the options panel ends the placement.
  void FormClick();
  void BFuenteTextosClick();
  void BDefectoClick();
  void BDefecto2Click();
  void BOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowCellLayout();

  report::QtTextMeasurer measurer_;
  std::unique_ptr<report::CellLayoutEditor> editor_;
  bool activated_ = false;

  ElementBandView* bandView_;
  ElementBandControls* bandControls_;
  QPushButton* BDefecto;
  QPushButton* BDefecto2;
  QWidget* options_;
  QSpinBox* SpinNLin;
  QSpinBox* SpinDesde;
  QSpinBox* SpinHasta;
  QCheckBox* CBLineas;
  QCheckBox* CBBorrador;
  QCheckBox* CBColor;
  QCheckBox* CBListaProf;
  QCheckBox* CBComentarios;
  QCheckBox* CBUnoSolo;
  QCheckBox* CBAcumularGrupos;
  QCheckBox* CBRepEnCadaCelda;
  QCheckBox* CBOcultarColumnaHoras;
  QPushButton* BFuenteTextos;
  QPushButton* BOK;
  QPushButton* BCancelar;
};

// Makes the cell layout editor the solution windows' "TFormConfCelda"
// launcher: it edits the layout of the window's view shown.
void InstallCellLayoutCommand();
