// The room-choice dialog a manual placement shows when a session whose room
// is chosen among alternatives has no room yet or its room is busy: two
// texts, the rooms it could take, and the "Cualquiera de las disponibles."
// box with which the user lets the program take the first available room
// for the rest of the operation. The application installs its dialog at
// start-up; tests and headless runs use a scripted one. Texts are
// Windows-1252.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

// What the dialog shows.
struct RoomChoicePrompt {
  std::string CurrentRoomText;     // why a room is needed (labAulaActual)
  std::string AvailableRoomsText;  // the rooms that could be used (labAulasDisp)
  // The room abbreviations offered (CBAula), first selected. With none only
  // "Cancelar" is offered.
  std::vector<std::string> Rooms;
  // The initial state of "Cualquiera de las disponibles." (CBCualquiera);
  // while it is checked the room list is hidden.
  bool AnyAvailableChecked = true;
};

// What the user answered.
struct RoomChoiceAnswer {
  bool Ok = false;             // OK; anything else cancels
  std::string PickedRoom = {};  // the room abbreviation picked (CBAula's text)
  bool AnyAvailable = false;   // "Cualquiera de las disponibles." checked on OK
};

class RoomChooser {
 public:
  virtual ~RoomChooser() = default;
  // Shows the dialog modally and returns the answer.
  virtual RoomChoiceAnswer ChooseRoom(const RoomChoicePrompt& prompt) = 0;
};

// The dialog in use. Until one is installed a scripted one answers.
RoomChooser& RoomChoice();

// Installs `chooser` (not owned); nullptr goes back to the built-in one.
void SetRoomChooser(RoomChooser* chooser);

// A room chooser without a screen: records every prompt and answers from a
// queue. Without a queued answer it does what pressing the dialog's default
// button does: OK with the first room and the box as it was shown, or
// Cancel when no room is offered.
class ScriptedRoomChooser : public RoomChooser {
 public:
  RoomChoiceAnswer ChooseRoom(const RoomChoicePrompt& prompt) override;

  void QueueAnswer(RoomChoiceAnswer answer) { answers_.push_back(std::move(answer)); }
  const std::vector<RoomChoicePrompt>& Prompts() const { return prompts_; }
  void Clear();

 private:
  std::deque<RoomChoiceAnswer> answers_;
  std::vector<RoomChoicePrompt> prompts_;
};
