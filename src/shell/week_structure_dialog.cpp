/*
 * Runs one week-structure operation on the open timetable at a position picked from a list, then
 * closes the dialog. The constructor fills the hour and day lists from the model's parameters.
 * Each button handler passes its list and operation to Operate. Operate sets weekChanged_ and
 * UnsavedEdits only when the operation returns 1. It closes with 1 whether or not the week
 * changed. Run reads WeekChanged after the modal loop and before the editor is freed.
 */
#include "shell/week_structure_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/week_structure.h"
#include "platform/user_interface.h"
#include "storage/open_data_set.h"

namespace {

// A week keeps at least one hour a day and one day: every cell index is
// taken apart by the number of half-hours of a day.
const MessageKey SUnicaHora("SUnicaHora", "No se puede eliminar la \xFA" "nica hora del d\xED" "a.");
const MessageKey SUnicoDia("SUnicoDia", "No se puede eliminar el \xFA" "nico d\xED" "a de la semana.");

// List entries are 1-based labels, while Operate passes the 0-based index. With HoursPerDay 5,
// `last` is 6 and the entries run "1".."6". Index 5, the last entry, is the place after the final
// hour.
void FillNumbers(QComboBox* list, int last) {
  for (int i = 1; i <= last; ++i) list->addItem(QString::number(i));
  // Selecting an entry up front means Operate only sees index -1 on a list with no entries.
  list->setCurrentIndex(0);
}

// Offers only an Ok button. Because it returns void, the delete handlers can `return Refuse(...)`
// and leave the dialog open without calling done.
void Refuse(const MessageKey& key) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(key), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

}  // namespace

TFormModifEstructHorario::TFormModifEstructHorario(QWidget* owner)
    : Form(owner, "FormModifEstructHorario", "Modificar la estructura del horario") {
  auto* text = Named<QLabel>(this, "LTexto",
                             "Puede cambiar  el número de días y de horas, pero tenga en cuenta que algunas sesiones "
                             "pueden ser  quitadas. Es conveniente guardar el archivo antes de ejecutar esta acción");
  text->setWordWrap(true);
  auto* lHora = Named<QLabel>(this, "LHora", "Hora:");
  cbHora_ = Named<QComboBox>(this, "CBHora");
  bInsertarHora_ = Named<QPushButton>(this, "BInsertarHora", "Insertar ");
  bEliminarHora_ = Named<QPushButton>(this, "BEliminarHora", "Eliminar");
  auto* lDia = Named<QLabel>(this, "LDia", "Dia:");
  cbDia_ = Named<QComboBox>(this, "CBDia");
  bInsertarDia_ = Named<QPushButton>(this, "BInsertarDia", "Insertar ");
  bEliminarDia_ = Named<QPushButton>(this, "BEliminarDia", "Eliminar");
  bCancelar_ = Named<QPushButton>(this, "BCancelar", "Cancelar");
  lHora->setBuddy(cbHora_);
  lDia->setBuddy(cbDia_);
  // Enter inserts an hour at the chosen position.
  bInsertarHora_->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(lHora, 0, 0);
  grid->addWidget(cbHora_, 0, 1);
  grid->addWidget(bInsertarHora_, 0, 2);
  grid->addWidget(bEliminarHora_, 0, 3);
  grid->addWidget(lDia, 1, 0);
  grid->addWidget(cbDia_, 1, 1);
  grid->addWidget(bInsertarDia_, 1, 2);
  grid->addWidget(bEliminarDia_, 1, 3);
  // The empty fifth column takes all the extra width, so the controls stay packed to the left.
  grid->setColumnStretch(4, 1);
  cbHora_->setMinimumWidth(60);
  cbDia_->setMinimumWidth(60);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bCancelar_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addSpacing(8);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  setMinimumWidth(440);

  connect(bInsertarHora_, &QPushButton::clicked, this, &TFormModifEstructHorario::BInsertarHoraClick);
  connect(bEliminarHora_, &QPushButton::clicked, this, &TFormModifEstructHorario::BEliminarHoraClick);
  connect(bInsertarDia_, &QPushButton::clicked, this, &TFormModifEstructHorario::BInsertarDiaClick);
  connect(bEliminarDia_, &QPushButton::clicked, this, &TFormModifEstructHorario::BEliminarDiaClick);
  // Cancel goes through the overridden reject, so it closes with 2 rather than QDialog's usual
  // rejected code.
  connect(bCancelar_, &QPushButton::clicked, this, &TFormModifEstructHorario::reject);

  // The lists are sized once, from the parameters as they stand at construction. The dialog closes
  // after any operation, so they are never refilled.
  const GeneralParameters& p = Model().Parameters;
  FillNumbers(cbHora_, p.HoursPerDay + 1);
  FillNumbers(cbDia_, p.DaysPerWeek + 1);
}

int TFormModifEstructHorario::Run(QWidget* owner, bool* weekChanged) {
  // The editor is freed when Run returns, so WeekChanged must be read before then.
  const std::unique_ptr<TFormModifEstructHorario> editor = CreateForm<TFormModifEstructHorario>(owner);
  const int result = ShowModal(*editor);
  if (weekChanged) *weekChanged = editor->WeekChanged();
  return result;
}

void TFormModifEstructHorario::BInsertarHoraClick() { Operate(cbHora_, InsertarHora); }

void TFormModifEstructHorario::BEliminarHoraClick() {
  // The check comes before Operate, so a refused delete neither calls the operation nor closes the
  // dialog.
  if (Model().Parameters.HoursPerDay <= 1) return Refuse(SUnicaHora);
  Operate(cbHora_, EliminarHora);
}

void TFormModifEstructHorario::BInsertarDiaClick() { Operate(cbDia_, InsertarDia); }

void TFormModifEstructHorario::BEliminarDiaClick() {
  if (Model().Parameters.DaysPerWeek <= 1) return Refuse(SUnicoDia);
  Operate(cbDia_, EliminarDia);
}

void TFormModifEstructHorario::Operate(QComboBox* list, int (*operation)(int)) {
  // -1 means the list has no entries. The dialog then stays open, and nothing is run.
  if (list->currentIndex() < 0) return;
  // Only a return value of 1 counts as a change. Any other value still reaches done(1), so the
  // result code alone cannot tell whether the week changed.
  if (operation(list->currentIndex()) == 1) {
    weekChanged_ = true;
    UnsavedEdits = true;
  }
  done(1);
}

// 2 keeps a cancel apart from the 1 that follows every operation, including Escape and closing by
// the window border.
void TFormModifEstructHorario::reject() { done(2); }
