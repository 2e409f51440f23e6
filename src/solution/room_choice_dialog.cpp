/*
 * Asks the user for a room during a placement check. Run creates the dialog with the prompt's
 * "any" state, fills it from the prompt, shows it modally, and builds the answer from the widgets
 * while the dialog still exists. CBCualquieraClick shows the room list only while rooms are
 * offered and the "any" box is unchecked; it runs again after each change to either. QtRoomChooser
 * forwards the engine's request to Run with a parent window.
 */
#include "solution/room_choice_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

TFormSelecAula::TFormSelecAula(QWidget* owner, bool anyChecked) : Form(owner, "FormSelecAula", "Seleccionar aula") {
  labAulaActual = Named<QLabel>(this, "labAulaActual");
  labAulasDisp = Named<QLabel>(this, "labAulasDisp");
  labAulasDisp->setWordWrap(true);
  labAulasDisp->setMinimumWidth(320);
  CBCualquiera = Named<QCheckBox>(this, "CBCualquiera", "Cualquiera de las disponibles.");
  LEscriba = Named<QLabel>(this, "LEscriba", "Seleccione un aula de la lista anterior");
  LAula = Named<QLabel>(this, "LAula", "Aula:");
  CBAula = Named<QComboBox>(this, "CBAula");
  CBAula->setEditable(false);
  CBAula->setMinimumWidth(120);
  BOK = Named<QPushButton>(this, "BOK", "OK");
  BCancelar = Named<QPushButton>(this, "BCancelar", "Cancelar");
  BOK->setDefault(true);

  auto* room = new QHBoxLayout;
  room->addWidget(LAula);
  room->addWidget(CBAula);
  room->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOK);
  buttons->addWidget(BCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labAulaActual);
  layout->addWidget(labAulasDisp);
  layout->addWidget(CBCualquiera);
  layout->addWidget(LEscriba);
  layout->addLayout(room);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  CBCualquiera->setChecked(anyChecked);
  connect(CBCualquiera, &QCheckBox::clicked, this, &TFormSelecAula::CBCualquieraClick);
  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Applies the visibility rule once for the starting check state. roomsOffered_ is still true at
  // this point.
  CBCualquieraClick();
}

void TFormSelecAula::CBCualquieraClick() {
  const bool listShown = roomsOffered_ && !CBCualquiera->isChecked();
  LEscriba->setVisible(listShown);
  LAula->setVisible(listShown);
  CBAula->setVisible(listShown);
}

void TFormSelecAula::Fill(const RoomChoicePrompt& prompt) {
  labAulaActual->setText(platform::ToQString(prompt.CurrentRoomText));
  labAulasDisp->setText(platform::ToQString(prompt.AvailableRoomsText));
  CBAula->clear();
  for (const std::string& room : prompt.Rooms) CBAula->addItem(platform::ToQString(room));
  // With no rooms the list stays empty, and Answer then reads empty text.
  if (CBAula->count() > 0) CBAula->setCurrentIndex(0);
  // Set before CBCualquieraClick runs below, so the list is hidden when there is nothing to offer.
  roomsOffered_ = !prompt.Rooms.empty();
  CBCualquiera->setChecked(prompt.AnyAvailableChecked);
  CBCualquiera->setVisible(roomsOffered_);
  BOK->setVisible(roomsOffered_);
  // Without a room to offer, Enter cancels.
  BCancelar->setDefault(!roomsOffered_);
  CBCualquieraClick();
}

RoomChoiceAnswer TFormSelecAula::Answer(bool ok) const {
  RoomChoiceAnswer answer;
  answer.Ok = ok;
  // A cancelled answer keeps the default room and "any" fields.
  if (!ok) return answer;
  std::string room;
  // If the text cannot be converted, PickedRoom keeps its default.
  if (platform::FromQString(CBAula->currentText(), room)) {
    // Trailing spaces are trimmed, so "A12  " becomes "A12". An all-space name becomes empty,
    // because npos + 1 wraps to 0.
    room.erase(room.find_last_not_of(' ') + 1);
    answer.PickedRoom = room;
  }
  answer.AnyAvailable = CBCualquiera->isChecked();
  return answer;
}

RoomChoiceAnswer TFormSelecAula::Run(QWidget* owner, const RoomChoicePrompt& prompt) {
  auto dialog = CreateForm<TFormSelecAula>(owner, prompt.AnyAvailableChecked);
  dialog->Fill(prompt);
  return dialog->Answer(ShowModal(*dialog) == QDialog::Accepted);
}

RoomChoiceAnswer QtRoomChooser::ChooseRoom(const RoomChoicePrompt& prompt) {
  // With no owner set, the window active at the moment of the request becomes the parent.
  return TFormSelecAula::Run(owner_ ? owner_ : QApplication::activeWindow(), prompt);
}
