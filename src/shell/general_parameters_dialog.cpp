/*
 * Builds and runs the general parameters dialog. It has spin edits for the days, hours, six cuts
 * and a teacher's daily hour limits, check boxes for the option flags, and buttons for OK, cancel
 * and the week-structure editor. The constructor loads the widgets from CurrentGeneralParameters
 * and leaves days and hours enabled only when WeekSizeEditable allows it. Run can then replace
 * those values with the fields typed before a retry. ShowFields and Fields copy between a
 * GeneralParametersFields and the widgets field by field. OK passes Fields to
 * AcceptGeneralParameters and closes with its result, which Result maps back to a ParametersResult
 * together with changed_ and the closing fields.
 */
#include "shell/general_parameters_dialog.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/preparation/week_structure.h"
#include "shell/week_structure_dialog.h"
#include "storage/open_data_set.h"

namespace {

// Makes a named spin edit that steps by one within [low, high]. QSpinBox clamps any value set
// outside that range, so ShowFields can never show a number outside it.
QSpinBox* SpinEdit(QWidget* owner, const char* name, int low, int high) {
  auto* spin = Named<QSpinBox>(owner, name);
  spin->setRange(low, high);
  spin->setSingleStep(1);
  spin->setAlignment(Qt::AlignRight);
  return spin;
}

}  // namespace

TFormParaGen::TFormParaGen(QWidget* owner) : Form(owner, "FormParaGen", "Parámetros generales") {
  // Days start at 1, while the cuts and the teacher limits below start at 0.
  edDias_ = SpinEdit(this, "EdDias", 1, MaxDaysPerWeek);
  edHoras_ = SpinEdit(this, "EdHoras", 1, MaxHoursPerDay);
  static const char* const kCutNames[6] = {"EdCorte1", "EdCorte2", "EdCorte3", "EdCorte4", "EdCorte5", "EdCorte6"};
  // Index i of edCortes_ is the same index i of Cuts in ShowFields and Fields, so the order of
  // kCutNames decides which cut each edit holds.
  for (int i = 0; i < 6; ++i) edCortes_[i] = SpinEdit(this, kCutNames[i], 0, MaxHoursPerDay);
  edMaxHoras_ = SpinEdit(this, "EdMaxHoras", 0, MaxHoursPerDay);
  edMinHoras_ = SpinEdit(this, "EdMinHoras", 0, MaxHoursPerDay);

  auto* lDias = Named<QLabel>(this, "LDias", "Número de &dias (1..7):");
  auto* lHoras = Named<QLabel>(this, "LHoras", "Número de &horas (1..20):");
  auto* lCortes = Named<QLabel>(this, "LCortes", "Co&rtes (0..20):");
  auto* lMaxHoras = Named<QLabel>(this, "LMaxHoras", "Número &máximo de horas por profesor y día (0..20):");
  auto* lMinHoras = Named<QLabel>(this, "LMinHoras", "Número mí&nimo de horas por profesor y día (0..20):");
  // Each buddy makes the &-marked letter of a label move focus to its edit; the shared cuts label
  // goes to the first cut.
  lDias->setBuddy(edDias_);
  lHoras->setBuddy(edHoras_);
  lCortes->setBuddy(edCortes_[0]);
  lMaxHoras->setBuddy(edMaxHoras_);
  lMinHoras->setBuddy(edMinHoras_);

  cbMediasHoras_ = Named<QCheckBox>(this, "CBMediasHoras", "Usar medias horas");
  cbPrGrAs_ = Named<QCheckBox>(this, "CBPrGrAs", "Usar Vista Pr/Gr/As");
  cbProfIndet_ = Named<QCheckBox>(this, "CBProfIndet", "Usar profesor indeterminado");
  cbAulaIndet_ = Named<QCheckBox>(this, "CBAulaIndet", "Usar aula indeterminada");
  cbAulasAlter_ = Named<QCheckBox>(this, "CBAulasAlter", "Usar aulas alternativas ");
  cbConexFlex_ = Named<QCheckBox>(this, "CBConexFlex", "Usar Conexiones flexibles");
  cbMacrosPref_ = Named<QCheckBox>(this, "CBMacrosPref", "Usar macros para definir preferencias");
  cbNoNuevos_ = Named<QCheckBox>(this, "CBNoNuevosNomasgProfGrupAula",
                                 "Impedir cambiar nombres de asigs, profes, grupos y aulas.");

  auto* week = new QGridLayout;
  week->addWidget(lDias, 0, 0);
  week->addWidget(edDias_, 0, 1);
  week->addWidget(lHoras, 1, 0);
  week->addWidget(edHoras_, 1, 1);
  week->addWidget(lMaxHoras, 2, 0);
  week->addWidget(edMaxHoras_, 2, 1);
  week->addWidget(lMinHoras, 3, 0);
  week->addWidget(edMinHoras_, 3, 1);
  // The empty third column takes the spare width, so labels and edits keep their natural size at
  // the left.
  week->setColumnStretch(2, 1);
  auto* cuts = new QHBoxLayout;
  cuts->addWidget(lCortes);
  for (QSpinBox* cut : edCortes_) cuts->addWidget(cut);
  cuts->addStretch();

  auto* left = new QVBoxLayout;
  left->addLayout(week);
  left->addLayout(cuts);
  left->addSpacing(6);
  left->addWidget(cbMediasHoras_);
  left->addWidget(cbPrGrAs_);
  left->addStretch();

  auto* easy = Named<QLabel>(this, "LRozeduFacil", "ROZEDU facil");
  QFont bold = easy->font();
  bold.setBold(true);
  easy->setFont(bold);
  auto* options = new QVBoxLayout;
  options->addWidget(easy);
  // The six option boxes sit in the framed panel under the bold heading, in this order.
  for (QCheckBox* box : {cbProfIndet_, cbAulaIndet_, cbAulasAlter_, cbConexFlex_, cbMacrosPref_, cbNoNuevos_}) {
    options->addWidget(box);
  }
  options->addStretch();
  auto* optionsFrame = new QFrame(this);
  optionsFrame->setFrameShape(QFrame::StyledPanel);
  optionsFrame->setLayout(options);

  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(optionsFrame);

  auto* explain = Named<QLabel>(this, "LExplicaCEH",
                                "Si ya existe una solución, cambie el nº de días o de horas pulsando este botón. "
                                "También puede insertar horas o días manteniendo la solución.");
  explain->setWordWrap(true);
  bEstructHor_ = Named<QPushButton>(this, "BEstructHor", "Cambiar la estructura del horario");
  auto* structure = new QHBoxLayout;
  structure->addWidget(explain, 1);
  structure->addWidget(bEstructHor_);

  bOK_ = Named<QPushButton>(this, "BOK", "&OK");
  bOK_->setDefault(true);
  bCancelar_ = Named<QPushButton>(this, "BCancelar", "&Cancelar");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bOK_);
  buttons->addWidget(bCancelar_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addLayout(structure);
  layout->addSpacing(8);
  layout->addLayout(buttons);

  // Cancel goes through reject, so the button, Escape and the window border all close with
  // Cancelled.
  connect(bOK_, &QPushButton::clicked, this, &TFormParaGen::BOKClick);
  connect(bCancelar_, &QPushButton::clicked, this, &TFormParaGen::reject);
  connect(bEstructHor_, &QPushButton::clicked, this, &TFormParaGen::BEstructHorClick);

  // FormCreate: the model's values; days and hours are typed only while
  // there is no solution.
  ShowFields(CurrentGeneralParameters());
  // Only days and hours are locked. ShowFields still sets their values when Run passes typed
  // fields, because setValue works on disabled spin edits.
  const bool editable = WeekSizeEditable();
  edDias_->setEnabled(editable);
  edHoras_->setEnabled(editable);
}

TFormParaGen::Outcome TFormParaGen::Run(QWidget* owner, const GeneralParametersFields* typed) {
  // CreateForm hands back ownership, so the dialog is freed when Run returns, after Result has
  // read it.
  const std::unique_ptr<TFormParaGen> dialog = CreateForm<TFormParaGen>(owner);
  // Typed fields from a retry overwrite what the constructor loaded from the model.
  if (typed) dialog->ShowFields(*typed);
  ShowModal(*dialog);
  // Result is read while the dialog still exists, because Fields reads the live widgets.
  return dialog->Result();
}

void TFormParaGen::ShowFields(const GeneralParametersFields& f) {
  edDias_->setValue(f.Days);
  edHoras_->setValue(f.Hours);
  for (int i = 0; i < 6; ++i) edCortes_[i]->setValue(f.Cuts[i]);
  edMaxHoras_->setValue(f.MaxTeacherHours);
  edMinHoras_->setValue(f.MinTeacherHours);
  cbMediasHoras_->setChecked(f.HalfHours);
  cbPrGrAs_->setChecked(f.TeacherGroupRoomView);
  cbProfIndet_->setChecked(f.UndeterminedTeacher);
  cbAulaIndet_->setChecked(f.UndeterminedRoom);
  cbAulasAlter_->setChecked(f.AlternativeRooms);
  cbConexFlex_->setChecked(f.FlexibleConnections);
  cbMacrosPref_->setChecked(f.PreferenceMacros);
  cbNoNuevos_->setChecked(f.LockEntityNames);
}

GeneralParametersFields TFormParaGen::Fields() const {
  GeneralParametersFields f;
  f.Days = edDias_->value();
  f.Hours = edHoras_->value();
  for (int i = 0; i < 6; ++i) f.Cuts[i] = edCortes_[i]->value();
  f.MaxTeacherHours = edMaxHoras_->value();
  f.MinTeacherHours = edMinHoras_->value();
  f.HalfHours = cbMediasHoras_->isChecked();
  f.TeacherGroupRoomView = cbPrGrAs_->isChecked();
  f.UndeterminedTeacher = cbProfIndet_->isChecked();
  f.UndeterminedRoom = cbAulaIndet_->isChecked();
  f.AlternativeRooms = cbAulasAlter_->isChecked();
  f.FlexibleConnections = cbConexFlex_->isChecked();
  f.PreferenceMacros = cbMacrosPref_->isChecked();
  f.LockEntityNames = cbNoNuevos_->isChecked();
  return f;
}

void TFormParaGen::BOKClick() {
  // A value typed but not yet taken by its spin edit counts.
  for (QSpinBox* spin : findChildren<QSpinBox*>()) spin->interpretText();
  // The accept rules decide the closing code. Result later turns that int back into a
  // ParametersResult.
  const ParametersOutcome outcome = AcceptGeneralParameters(Fields());
  if (outcome.Changed) {
    changed_ = true;
    // changed_ feeds Outcome.Changed, and UnsavedEdits marks the data set as needing a save.
    UnsavedEdits = true;
  }
  done(static_cast<int>(outcome.Result));
}

void TFormParaGen::BEstructHorClick() {
  bool weekChanged = false;
  // Any result other than 1 from the week-structure editor leaves this dialog open with its fields
  // as they were.
  if (TFormModifEstructHorario::Run(this, &weekChanged) != 1) return;
  ShowEveryHourInLayouts();
  // The editor marked the unsaved edits of a changed week.
  changed_ = changed_ || weekChanged;
  // The dialog closes as Accepted without calling AcceptGeneralParameters, so the fields shown
  // here are not stored, though Result still reports them.
  done(static_cast<int>(ParametersResult::Accepted));
}

void TFormParaGen::reject() { done(static_cast<int>(ParametersResult::Cancelled)); }

// Maps the int passed to done back to a ParametersResult. Any other code, such as 0 from a close
// that did not go through done, becomes Cancelled.
TFormParaGen::Outcome TFormParaGen::Result() const {
  Outcome outcome;
  switch (result()) {
    case static_cast<int>(ParametersResult::Accepted): outcome.Result = ParametersResult::Accepted; break;
    case static_cast<int>(ParametersResult::Retry): outcome.Result = ParametersResult::Retry; break;
    default: outcome.Result = ParametersResult::Cancelled; break;
  }
  outcome.Changed = changed_;
  // Reads the widgets as they were at closing; this is what a Retry reopens the dialog with.
  outcome.Fields = Fields();
  return outcome;
}
