// The general parameters dialog: the week's days and hours, the six cuts,
// a teacher's fewest and most hours a day and the option flags of the data
// set. The rules of accepting it are in shell/rules/general_parameters.h;
// this window shows the fields and hands them over.
//
// The main window's command loop opens it through Run and opens it again,
// with the fields the user typed, while it answers Retry:
//
//   std::optional<GeneralParametersFields> typed;
//   TFormParaGen::Outcome outcome;
//   do {
//     outcome = TFormParaGen::Run(this, typed ? &*typed : nullptr);
//     typed = outcome.Fields;
//   } while (outcome.Result == ParametersResult::Retry);
//   if (outcome.Changed) ...  // close the workspaces, reset the tables, reopen them
#pragma once

#include <QDialog>
#include <array>

#include "shell/rules/general_parameters.h"
#include "widgets/form_base.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

class TFormParaGen : public Form<QDialog> {
  Q_OBJECT

 public:
  struct Outcome {
    ParametersResult Result = ParametersResult::Cancelled;
    // Something the data set keeps was changed (UnsavedEdits is then set).
    bool Changed = false;
    // The fields as the dialog closed: what a retry reopens it with.
    GeneralParametersFields Fields;
  };

  // Loaded from the current GeneralParameters (FormCreate).
  explicit TFormParaGen(QWidget* owner = nullptr);

  // Made, translated, loaded (from `typed` after a retry, else from the
  // model), shown modally and freed.
  static Outcome Run(QWidget* owner, const GeneralParametersFields* typed = nullptr);

  // The fields shown, and what the user made of them.
  void ShowFields(const GeneralParametersFields& fields);
  GeneralParametersFields Fields() const;

  // Accepts the fields: closes with 1 (accepted), 2 (cancelled after a
  // refusal the user was told of) or 3 (retry: cuts not filled from the
  // left).
  void BOKClick();
  // The week-structure editor; when it changed the week (or closed with
  // 1), the dialog closes with 1 without storing its own fields.
  void BEstructHorClick();

  // The outcome once the dialog has closed.
  Outcome Result() const;

  QSpinBox* EdDias() const { return edDias_; }
  QSpinBox* EdHoras() const { return edHoras_; }
  QSpinBox* EdCorte(int i) const { return edCortes_[i]; }
  QSpinBox* EdMaxHoras() const { return edMaxHoras_; }
  QSpinBox* EdMinHoras() const { return edMinHoras_; }
  QCheckBox* CBMediasHoras() const { return cbMediasHoras_; }
  QCheckBox* CBPrGrAs() const { return cbPrGrAs_; }
  QCheckBox* CBProfIndet() const { return cbProfIndet_; }
  QCheckBox* CBAulaIndet() const { return cbAulaIndet_; }
  QCheckBox* CBAulasAlter() const { return cbAulasAlter_; }
  QCheckBox* CBConexFlex() const { return cbConexFlex_; }
  QCheckBox* CBMacrosPref() const { return cbMacrosPref_; }
  QCheckBox* CBNoNuevosNomasgProfGrupAula() const { return cbNoNuevos_; }
  QPushButton* BEstructHor() const { return bEstructHor_; }
  QPushButton* BOK() const { return bOK_; }
  QPushButton* BCancelar() const { return bCancelar_; }

 public slots:
  // Closing by the border or Escape is "&Cancelar".
  void reject() override;

 private:
  QSpinBox* edDias_;
  QSpinBox* edHoras_;
  std::array<QSpinBox*, 6> edCortes_{};
  QSpinBox* edMaxHoras_;
  QSpinBox* edMinHoras_;
  QCheckBox* cbMediasHoras_;
  QCheckBox* cbPrGrAs_;
  QCheckBox* cbProfIndet_;
  QCheckBox* cbAulaIndet_;
  QCheckBox* cbAulasAlter_;
  QCheckBox* cbConexFlex_;
  QCheckBox* cbMacrosPref_;
  QCheckBox* cbNoNuevos_;
  QPushButton* bEstructHor_;
  QPushButton* bOK_;
  QPushButton* bCancelar_;
  bool changed_ = false;
};
