/*
 * Drives the global UI() through a ScriptedUserInterface that hands out queued answers in order.
 * An answer the box does not offer gives way to one it does. The interface records each message,
 * status text, progress value, pump and busy level, and the test uninstalls it at the end.
 */
#include "platform/user_interface.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ScriptedUserInterface, RecordsAndAnswersInOrder) {
  ScriptedUserInterface ui;
  SetUserInterface(&ui);
  ui.QueueAnswer(MessageAnswer::No);
  ui.QueueAnswer(MessageAnswer::Yes);  // not offered by an OK box: its default instead
  EXPECT_EQ(UI().ShowMessage("Advertencia", "\xBFSalvar?", MessageIcon::Question, MessageButtons::YesNoCancel),
            MessageAnswer::No);
  EXPECT_EQ(UI().ShowMessage("Atenci\xF3n", "Hecho", MessageIcon::Exclamation, MessageButtons::Ok),
            MessageAnswer::Ok);
  EXPECT_EQ(UI().ShowMessage("Advertencia", "\xBF?", MessageIcon::Question, MessageButtons::YesNo),
            MessageAnswer::Yes);
  ui.SetDefaultAnswer(MessageAnswer::Cancel);
  EXPECT_EQ(UI().ShowMessage("t", "x", MessageIcon::Question, MessageButtons::OkCancel), MessageAnswer::Cancel);
  // Cancel, now the default, is not on a YesNo box, so Yes comes back.
  EXPECT_EQ(UI().ShowMessage("t", "x", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);

  ASSERT_EQ(ui.Messages().size(), 5u);
  EXPECT_EQ(ui.Messages()[0].title, "Advertencia");
  EXPECT_EQ(ui.Messages()[1].text, "Hecho");
  EXPECT_EQ(ui.Messages()[1].icon, MessageIcon::Exclamation);
  EXPECT_EQ(ui.Messages()[0].buttons, MessageButtons::YesNoCancel);

  {
    // BusyCursor raises BusyDepth for its own lifetime only.
    BusyCursor busy;
    EXPECT_EQ(ui.BusyDepth(), 1);
    UI().SetStatusText(" - Trabajando . . .");
    UI().SetProgress(40);
    UI().PumpMessages();
  }
  EXPECT_EQ(ui.BusyDepth(), 0);
  EXPECT_EQ(ui.StatusTexts(), std::vector<std::string>{" - Trabajando . . ."});
  EXPECT_EQ(ui.ProgressValues(), std::vector<int>{40});
  EXPECT_EQ(ui.PumpCount(), 1);
  // ui is a local, so UI() must stop pointing at it before the test ends.
  SetUserInterface(nullptr);
}
