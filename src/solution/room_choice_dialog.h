// The room choice: while a placement is checked, a session whose room is
// taken or missing asks the user for one of the rooms that would do, or
// lets the program take the first of them for the rest of the placement
// ("Cualquiera de las disponibles."). With no room to offer only
// "Cancelar" is left, which makes the placement impossible.
//
// The engine asks through its RoomChooser seam; QtRoomChooser answers with
// this dialog, and the application installs it.
#pragma once

#include <QDialog>

#include "engine/search/room_chooser.h"
#include "widgets/form_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TFormSelecAula : public Form<QDialog> {
  Q_OBJECT

 public:
  // Starts with "Cualquiera de las disponibles." checked unless `anyChecked`
  // is false, and the room list shown only while it is unchecked.
  explicit TFormSelecAula(QWidget* owner = nullptr, bool anyChecked = true);

  // Fills the dialog from the prompt: the two texts, the rooms (the first
  // selected), and with none only "Cancelar".
  void Fill(const RoomChoicePrompt& prompt);

  // The answer as the dialog stands; Ok as given.
  RoomChoiceAnswer Answer(bool ok) const;

  // Made, translated, filled, shown modally: the user's answer.
  static RoomChoiceAnswer Run(QWidget* owner, const RoomChoicePrompt& prompt);

  void CBCualquieraClick();

 private:
  QLabel* labAulaActual;
  QLabel* labAulasDisp;
  QCheckBox* CBCualquiera;
  QLabel* LEscriba;
  QLabel* LAula;
  QComboBox* CBAula;
  QPushButton* BOK;
  QPushButton* BCancelar;
  bool roomsOffered_ = true;
};

// The engine's room choice through TFormSelecAula, owned by `owner` (the
// main window), or by the active window when none is given.
class QtRoomChooser : public RoomChooser {
 public:
  explicit QtRoomChooser(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  RoomChoiceAnswer ChooseRoom(const RoomChoicePrompt& prompt) override;

 private:
  QWidget* owner_;
};
