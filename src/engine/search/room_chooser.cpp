/*
 * Picks the room-choice dialog in use, falling back to a built-in scripted chooser. The scripted
 * chooser answers from its queue first and otherwise gives its default answer.
 */
#include "engine/search/room_chooser.h"

namespace {

RoomChooser* installed = nullptr;

}  // namespace

RoomChooser& RoomChoice() {
  static ScriptedRoomChooser builtIn;
  return installed ? *installed : builtIn;
}

void SetRoomChooser(RoomChooser* chooser) { installed = chooser; }

RoomChoiceAnswer ScriptedRoomChooser::ChooseRoom(const RoomChoicePrompt& prompt) {
  // The prompt is recorded even when a queued answer is used. Queued answers are consumed first-in
  // first-out.
  prompts_.push_back(prompt);
  if (!answers_.empty()) {
    RoomChoiceAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  RoomChoiceAnswer answer;
  if (prompt.Rooms.empty()) return answer;
  answer.Ok = true;
  answer.PickedRoom = prompt.Rooms.front();
  answer.AnyAvailable = prompt.AnyAvailableChecked;
  return answer;
}

void ScriptedRoomChooser::Clear() {
  answers_.clear();
  prompts_.clear();
}
