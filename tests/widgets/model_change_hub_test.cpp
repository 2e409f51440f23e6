/*
 * Checks that the test harness finds a widget by object name, and that a headless generation run
 * on a small synthetic school emits TimetableChanged while DataSetReplaced stays silent.
 * DataSetReplaced is emitted only by an explicit NotifyDataSetReplaced call.
 */
#include "widgets/model_change_hub.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "bench/synthetic_school.h"
#include "engine/model/timetable_model.h"
#include "engine/search/generation_run.h"
#include "platform/user_interface.h"
#include "support/ui/ui_harness.h"

TEST(UiHarness, FindsAWindowsComponentsByName) {
  QWidget window;
  window.setObjectName("FormPrueba");
  auto* layout = new QVBoxLayout(&window);
  auto* caption = new QLabel("Nombre", &window);
  caption->setObjectName("LNombre");
  layout->addWidget(caption);
  layout->addWidget(new QLabel("sin nombre", &window));
  window.show();
  QLabel* found = FindNamed<QLabel>(&window, "LNombre");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->text(), "Nombre");
  EXPECT_TRUE(window.findChildren<QLabel*>("LApellido").isEmpty());
}

TEST(ModelChangeHub, ARunsTimetableChangesReachTheWindows) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  SyntheticSchoolSpec spec = *SyntheticPreset("small");
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  HubRunHost host;
  SetRunHost(&host);
  QSignalSpy changed(&ChangeHub(), &ModelChangeHub::TimetableChanged);
  QSignalSpy replaced(&ChangeHub(), &ModelChangeHub::DataSetReplaced);

  EXPECT_NE(RunHeadlessGeneration(PonerTodas), RunOutcome::Closed);
  EXPECT_GT(changed.count(), 0);
  EXPECT_EQ(replaced.count(), 0);
  // At least one session must have been placed, so fewer are unplaced than the total session
  // count.
  EXPECT_LT(CountUnplacedSessions(), Model().LastSessionIndex + 1);

  ChangeHub().NotifyDataSetReplaced();
  EXPECT_EQ(replaced.count(), 1);
  // The run host and the UI are reset because both are stack objects that a later test must not
  // reach.
  SetRunHost(nullptr);
  platform::SetUserInterface(nullptr);
}
