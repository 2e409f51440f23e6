#include "storage/automatic_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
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
  // A copy that cannot be written says so and why, and keeps its schedule.
  SetField(Settings().BackupFileName, "COPIA");
  now_ += 601;
  {
    platform::ScopedFileFaults full([](platform::FileStep step, std::size_t&) {
      return step == platform::FileStep::Write ? ENOSPC : 0;
    });
    EXPECT_EQ(clock_.Tick(false), AutosaveClock::TickResult::Failed);
  }
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "Imposible guardar archivo. (" + folder_.File("COPIA.DAT") + ")\n" + platform::FileErrorText(ENOSPC));
  EXPECT_EQ(clock_.LastCopyTime, now_);
  EXPECT_FALSE(platform::FileExists(folder_.File("COPIA.DAT")));
}

// The copy writes over no file it did not write: a user's respaldo.dat
// beside it stays byte for byte, and the copy takes the next name; the
// copy's own name comes back once it is free; a file the user saves or
// opens under a name of the copy's becomes the user's.
TEST_F(AutomaticCopyTest, NeverWritesOverAFileItDidNotWrite) {
  const std::string schoolA = "the data set of school A";
  folder_.Write("respaldo.dat", schoolA);
  const auto copy = [&] {
    now_ += 601;
    return clock_.Tick(false);
  };
  ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
  EXPECT_EQ(folder_.Read("respaldo.dat"), schoolA);
  EXPECT_EQ(folder_.Read("RESPALDO_1.DAT"), EncodeDataSet(Model()));
  ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
  EXPECT_FALSE(platform::FileExists(folder_.File("RESPALDO_2.DAT"))) << "the copy knows its own";

  // Its own name again once the user's file is gone, and kept.
  std::filesystem::remove(folder_.File("respaldo.dat"));
  ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
  ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
  EXPECT_EQ(AutomaticCopyTarget(), CopyPath());

  // Saved by the user, or open: the user's.
  ASSERT_EQ(WriteDataSetFile(CopyPath()), 1);
  EXPECT_EQ(AutomaticCopyTarget(), folder_.File("RESPALDO_1.DAT"));
  std::filesystem::remove(CopyPath());
  ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
  EXPECT_EQ(AutomaticCopyTarget(), CopyPath());
  DataFilePath = CopyPath();
  EXPECT_EQ(AutomaticCopyTarget(), folder_.File("RESPALDO_1.DAT"));
  ReleaseAutomaticCopy(CopyPath());
  DataFilePath = folder_.File("horarios/centro.dat");
  EXPECT_EQ(AutomaticCopyTarget(), folder_.File("RESPALDO_1.DAT")) << "opened once, the user's for good";

  // A link is never written through; when every name is taken the copy
  // says so and writes nothing.
  std::filesystem::remove(folder_.File("RESPALDO_1.DAT"));
  folder_.Write("mio.DAT", "mine");
  ASSERT_EQ(::symlink("mio.DAT", folder_.File("RESPALDO_1.DAT").c_str()), 0);
  for (int n = 2; n <= 9; ++n) folder_.Write("RESPALDO_" + std::to_string(n) + ".DAT", "user's");
  ui_.Clear();
  EXPECT_EQ(copy(), AutosaveClock::TickResult::Failed);
  EXPECT_EQ(folder_.Read("mio.DAT"), "mine");
  EXPECT_EQ(folder_.Read("RESPALDO_9.DAT"), "user's");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text.find("La copia autom\xE1tica no se ha escrito: " + CopyPath()), 0u)
      << ui_.Messages()[0].text;
}


// The interval is measured on a clock that does not go back: a system clock
// set back hours must not hold the copies back.
TEST(AutosaveClockSourceTest, CountsOnTheMonotonicClock) {
  const auto steady = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const std::int64_t before = steady();
  const AutosaveClock clock;
  EXPECT_GE(clock.LastCopyTime, before);
  EXPECT_LE(clock.LastCopyTime, steady());
}

// The copy knows its file by its bytes, as the data set's guard does:
// touched again and again, or copied back byte for byte, the file is still
// its own, and each copy goes there with the newer data. What an earlier
// version remembered of it (its place and time) still tells it.
TEST_F(AutomaticCopyTest, ATouchedCopyIsStillTheCopysOwn) {
  const auto copy = [&] {
    now_ += 601;
    return clock_.Tick(false);
  };
  for (int touch = 0; touch <= 10; ++touch) {
    SCOPED_TRACE(touch);
    Model().Parameters.MaxTeacherHoursPerDay = 3 + touch % 4;
    ASSERT_EQ(copy(), AutosaveClock::TickResult::Copied);
    EXPECT_EQ(folder_.Read("RESPALDO.DAT"), EncodeDataSet(Model()));
    const timespec times[2] = {{1000000 + touch, 0}, {1000000 + touch, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, CopyPath().c_str(), times, 0), 0);
  }
  const std::string bytes = folder_.Read("RESPALDO.DAT");
  std::filesystem::remove(CopyPath());
  folder_.Write("RESPALDO.DAT", bytes);
  EXPECT_EQ(AutomaticCopyTarget(), CopyPath());

  struct stat status;
  ASSERT_EQ(::stat(CopyPath().c_str(), &status), 0);
  ASSERT_TRUE(platform::IniFile(platform::IniFilePath())
                  .WriteString("Respaldo", "Copia",
                               std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
                                   std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) +
                                   "." + std::to_string(status.st_mtim.tv_nsec)));
  EXPECT_EQ(AutomaticCopyTarget(), CopyPath());
  EXPECT_FALSE(platform::FileExists(folder_.File("RESPALDO_1.DAT")));
}
