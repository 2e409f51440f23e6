#include "storage/automatic_copy.h"

#include <gtest/gtest.h>

#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "start_folder_fixture.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"

namespace {

class AutomaticCopyTest : public StartFolderTest {
 protected:
  AutomaticCopyTest() {
    ResetCurrentModel();
    SetDefaultSettings();
    Model().DataLoaded = true;
    Model().DataModified = true;
    UnsavedEdits = true;
    DataFilePath = folder_.File("horarios/centro.dat");
    Settings().RecentFiles[4] = "/d/otro.dat";
  }
  ~AutomaticCopyTest() override {
    DataFilePath.clear();
    UnsavedEdits = false;
  }

  std::string CopyPath() const { return folder_.File("RESPALDO.DAT"); }

  std::int64_t now_ = 1000;
  AutosaveClock clock_{[this] { return now_; }};
};

}  // namespace

TEST_F(AutomaticCopyTest, CopiesOnlyAfterMoreThanTheInterval) {
  ASSERT_EQ(Settings().AutosaveMinutes, 10);
  now_ += 600;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::NotDue);  // exactly 600 s: not yet
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::SameSecond);
  EXPECT_FALSE(platform::FileExists(CopyPath()));

  now_ += 1;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::Copied);  // 601 s
  EXPECT_TRUE(platform::FileExists(CopyPath()));
  EXPECT_EQ(clock_.LastCopyTime, now_);

  // A running generation postpones the copy and starts the interval again.
  now_ += 601;
  ASSERT_TRUE(platform::WriteFileAtomically(CopyPath(), "old"));
  EXPECT_EQ(clock_.Tick(true), AutosaveClock::TickResult::Postponed);
  EXPECT_EQ(folder_.Read("RESPALDO.DAT"), "old");
  now_ += 600;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::NotDue);
  now_ += 1;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::Copied);

  // Nothing loaded, nothing copied.
  Model().DataLoaded = false;
  now_ += 10000;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::NoDataSet);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(AutomaticCopyTest, LeavesTheUserToSave) {
  const auto recent = Settings().RecentFiles;
  now_ += 601;
  ASSERT_EQ(clock_.Tick(false), AutosaveClock::TickResult::Copied);
  // The data set is still unsaved: flags, name, recent files and settings
  // files as they were.
  EXPECT_TRUE(Model().DataModified);
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_EQ(DataFilePath, folder_.File("horarios/centro.dat"));
  EXPECT_EQ(Settings().RecentFiles, recent);
  EXPECT_FALSE(platform::FileExists(SettingsFilePath(SettingsMode::ProgramWide, {})));
  EXPECT_FALSE(platform::FileExists(folder_.File("RESPALDO.CFG")));
  EXPECT_FALSE(platform::FileExists(folder_.File("horarios/centro.CFG")));
  // The copy is a data set like any other.
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(CopyPath(), bytes));
  EXPECT_EQ(LoadDataSet(bytes), DataSetReadResult::Loaded);
}

TEST_F(AutomaticCopyTest, StaysInStartFolder) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"COPIA", "COPIA.DAT"}, {"", "RESPALDO.DAT"}, {"../fuera", "RESPALDO.DAT"}, {"/tmp/x", "RESPALDO.DAT"},
               {"..", "RESPALDO.DAT"}, {"sub\\x", "RESPALDO.DAT"}};
  for (const Case& c : cases) {
    SetField(Settings().BackupFileName, c.name);
    EXPECT_EQ(AutomaticCopyPath(), folder_.File(c.file)) << c.name;
  }
  // A copy that cannot be written says so and keeps its schedule.
  SetField(Settings().BackupFileName, "COPIA");
  ASSERT_TRUE(platform::EnsureFolder(folder_.File("COPIA.DAT")));  // a folder in the way
  now_ += 601;
  EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::Failed);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Imposible abrir archivo.\nno es un archivo normal");
  EXPECT_EQ(clock_.LastCopyTime, now_);
}
