#include "shell/main_form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "shell/application.h"
#include "support/ui/ui_harness.h"
#include "widgets/qt_user_interface.h"

TEST(MainForm, StartsWithItsTitleAndStatusBar) {
  ASSERT_TRUE(InitialiseApplication(*qApp));
  EXPECT_EQ(qApp->applicationDisplayName(), QString("Zedavozi. Generador de horarios "));
  EXPECT_TRUE(platform::FolderExists(platform::StartFolder()));
  EXPECT_EQ(platform::StartFolder().rfind(std::getenv("XDG_DATA_HOME"), 0), 0u);

  TMainForm window;
  ApplicationUI().SetStatusWidgets(window.StatusLine(), window.OvcMeter1());
  window.show();
  EXPECT_EQ(window.objectName(), "MainForm");
  EXPECT_EQ(window.windowTitle(), QString("Zedavozi. Generador de horarios "));
  EXPECT_EQ(FindNamed<QLabel>(&window, "StatusLine"), window.StatusLine());
  platform::UI().SetStatusText(" - Trabajando . . .");
  platform::UI().SetProgress(150);
  EXPECT_EQ(window.StatusLine()->text(), QString(" - Trabajando . . ."));
  EXPECT_EQ(window.OvcMeter1()->value(), 100);
  EXPECT_EQ(platform::ToQString("Atenci\xF3n \x80"), QString::fromUtf8("Atención €"));
  std::string back;
  EXPECT_TRUE(platform::FromQString(QString::fromUtf8("Año"), back));
  EXPECT_EQ(back, "A\xF1o");
  EXPECT_FALSE(platform::FromQString(QString::fromUtf8("中"), back));
  platform::SetUserInterface(nullptr);
}
