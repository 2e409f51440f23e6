// The files of a school survive what the system does to a save or a read:
// an unreadable file, a full disk, a short write, a signal, a file-size
// limit, a killed save, a huge or foreign file offered as a data set.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "storage/automatic_copy.h"
#include "storage/data_set_file.h"
#include "storage/sample_data_set.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/other_users.h"
#include "support/temp_folder.h"

namespace {

using platform::FileStep;

const char* const kIni = "[Path]\r\nPath=/home/user\r\n\r\n[Otros]\r\nClave=antes\r\n";

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class FileFaultsTest : public ScriptedModelFixture {
 protected:
  void SetUp() override {
    ScriptedModelFixture::SetUp();
    sample::Build();
  }
};

enum class Save { DataSet, Settings, IniWrite, IniDeleteKey, IniEraseSection };
enum class Fault { UnreadableFile, DiskFull, ShortWriteThenDiskFull, ShortWrites, Interrupted, RenameRefused };

// The fault as the seam makes it; `hits` counts the calls it changed.
platform::FileFaultHook Inject(Fault fault, int& hits) {
  return [fault, &hits, writes = 0, seen = std::set<FileStep>()](FileStep step, std::size_t& count) mutable {
    const bool write = step == FileStep::Write;
    switch (fault) {
      case Fault::UnreadableFile:
        if (step != FileStep::OpenForReading) return 0;
        ++hits;
        return EACCES;
      case Fault::DiskFull:
        return write ? (++hits, ENOSPC) : 0;
      case Fault::ShortWriteThenDiskFull:
        if (!write) return 0;
        ++hits;
        if (writes++ > 0) return ENOSPC;
        count = count / 2 + 1;
        return 0;
      case Fault::ShortWrites:
        if (write && count > 777) {
          ++hits;
          count = 777;
        }
        return 0;
      case Fault::Interrupted:  // every step once
        if (!seen.insert(step).second) return 0;
        ++hits;
        return EINTR;
      case Fault::RenameRefused:
        return step == FileStep::Rename ? (++hits, EXDEV) : 0;
    }
    return 0;
  };
}

// A table of faults, each through one of the writers: a save that cannot be
// completed reports it (the data set with its message) and leaves the old
// file byte for byte; one that can, ends whole. No temporary file stays.
TEST_F(FileFaultsTest, EveryFailedSaveKeepsTheOldFileAndReportsIt) {
  struct Case {
    Save save;
    Fault fault;
    bool saved;
  } cases[] = {
      {Save::IniWrite, Fault::UnreadableFile, false},
      {Save::IniDeleteKey, Fault::UnreadableFile, false},
      {Save::IniEraseSection, Fault::UnreadableFile, false},
      {Save::IniWrite, Fault::DiskFull, false},
      {Save::IniWrite, Fault::Interrupted, true},
      {Save::DataSet, Fault::DiskFull, false},
      {Save::DataSet, Fault::ShortWriteThenDiskFull, false},
      {Save::DataSet, Fault::ShortWrites, true},
      {Save::DataSet, Fault::Interrupted, true},
      {Save::DataSet, Fault::RenameRefused, false},
      {Save::Settings, Fault::DiskFull, false},
      {Save::Settings, Fault::ShortWriteThenDiskFull, false},
      {Save::Settings, Fault::Interrupted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "save " << int(c.save) << ", fault " << int(c.fault));
    TempFolder folder;
    const std::string dataSet = folder.File("centro.DAT");
    std::string name, old, fresh;
    switch (c.save) {
      case Save::DataSet:
        name = "centro.DAT";
        old = "the school's data set as it was";
        fresh = EncodeDataSet(Model());
        break;
      case Save::Settings:
        name = "centro.CFG";
        old = "the settings as they were";
        fresh = EncodeSettings(SettingsMode::DataSet);
        break;
      default:
        name = "Zedavozi.ini";
        old = kIni;
        fresh = c.save == Save::IniWrite          ? "[Path]\r\nPath=/home/user\r\n\r\n[Otros]\r\nClave=despues\r\n"
                : c.save == Save::IniDeleteKey    ? "[Path]\r\nPath=/home/user\r\n\r\n[Otros]\r\n"
                                                  : "[Path]\r\nPath=/home/user\r\n\r\n";
    }
    const std::string path = folder.Write(name, old);
    platform::IniFile ini(path);
    ui_.Clear();
    int hits = 0;
    bool saved = false;
    {
      platform::ScopedFileFaults faults(Inject(c.fault, hits));
      switch (c.save) {
        case Save::DataSet: saved = WriteDataSetFile(dataSet) == 1; break;
        case Save::Settings: saved = SaveSettings(SettingsMode::DataSet, dataSet); break;
        case Save::IniWrite: saved = ini.WriteString("Otros", "Clave", "despues"); break;
        case Save::IniDeleteKey: saved = ini.DeleteKey("Otros", "Clave"); break;
        case Save::IniEraseSection: saved = ini.EraseSection("Otros"); break;
      }
    }
    EXPECT_GT(hits, 0) << "the fault was never met";
    EXPECT_EQ(saved, c.saved);
    EXPECT_TRUE(folder.Read(name) == (c.saved ? fresh : old)) << "the file is neither the old one nor the new one";
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{name});
    if ((c.save == Save::DataSet || c.save == Save::Settings) && !c.saved) {
      // The file is named and the system's reason follows the message's own
      // words: a settings file lost unsaid would lose the layouts.
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(ui_.Messages()[0].text,
                "Imposible guardar archivo. (" + folder.File(name) + ")\n" +
                    platform::FileErrorText(c.fault == Fault::RenameRefused ? EXDEV : ENOSPC));
    } else {
      EXPECT_TRUE(ui_.Messages().empty());
    }
  }
}

// A save beyond the file-size limit fails like any other, with the signal's
// default action, as a program has it before its start-up ignores it. Left
// to that action, the system ends the save half-way (as a crash or a kill
// would): the old file stays whole, and the next save clears what was left.
TEST_F(FileFaultsTest, ASaveBeyondTheFileSizeLimitFailsWithoutEndingTheProgram) {
  TempFolder folder;
  const std::string path = folder.Write("centro.DAT", "the school's data set as it was");
  const auto saveWithLimit = [&](bool startedUp) {
    std::signal(SIGXFSZ, SIG_DFL);
    if (startedUp) platform::IgnoreFileSizeSignal();
    const rlimit limit{4096, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(9);
    const int saved = WriteDataSetFile(path);
    const bool told =
        ui_.Messages().size() == 1 &&
        ui_.Messages()[0].text == "Imposible guardar archivo. (" + path + ")\n" + platform::FileErrorText(EFBIG);
    std::_Exit(saved == 0 && told ? 0 : 1);
  };
  EXPECT_EXIT(saveWithLimit(true), testing::ExitedWithCode(0), "");
  EXPECT_EQ(folder.Read("centro.DAT"), "the school's data set as it was");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"centro.DAT"});

  EXPECT_EXIT(saveWithLimit(false), testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(folder.Read("centro.DAT"), "the school's data set as it was");
  EXPECT_EQ(Names(folder.Path()).size(), 3u) << "the killed save's temporary file and its mark";

  ASSERT_EQ(WriteDataSetFile(path), 1);
  EXPECT_EQ(folder.Read("centro.DAT"), EncodeDataSet(Model()));
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"centro.DAT"});
}

// A file is judged by its size and its first bytes: one whose header does
// not pass, or larger than the largest data set its header allows, is
// refused without its body being read. Bytes after the last section that
// stay within that size are left alone, as ever.
TEST_F(FileFaultsTest, AHugeOrForeignFileIsRefusedBeforeItsBodyIsRead) {
  TempFolder folder;
  const std::string written = EncodeDataSet(Model());
  const int groups = Model().GroupCount;
  constexpr off_t kThreeGigabytes = off_t(3) << 30;
  struct Case {
    const char* name;
    std::string start;
    off_t size;
    int read;
  } cases[] = {
      {"foreign.DAT", "PK\x03\x04 a zip archive, say", kThreeGigabytes, 0},
      {"huge.DAT", written, kThreeGigabytes, 0},
      {"empty.DAT", "", 0, 0},
      {"padded.DAT", written, off_t(written.size() + 4096), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.start);
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);  // sparse: no disk used
    Model().GroupCount = 1;
    ui_.Clear();
    std::uint64_t asked = 0;
    int result = 0;
    {
      platform::ScopedFileFaults count([&](FileStep step, std::size_t& bytes) {
        if (step == FileStep::Read) asked += bytes;
        return 0;
      });
      result = ReadDataSetFile(path);
    }
    EXPECT_EQ(result, c.read);
    if (c.read) {
      EXPECT_EQ(Model().GroupCount, groups);
      EXPECT_TRUE(ui_.Messages().empty());
      continue;
    }
    EXPECT_LE(asked, 64u * 1024) << "bytes read before the file was refused";
    EXPECT_EQ(Model().GroupCount, 1) << "the open data set stays";
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text, "Archivo incompatible.");
  }
}

// A data set whose name is as long as the system allows saves (with its
// settings file) and opens again, and so does an automatic copy whose name
// is as long: the temporary names of their saves stay within the limit.
TEST_F(FileFaultsTest, TheLongestNamesSaveAndOpen) {
  TempFolder folder;
  platform::SetStartFolder(folder.Path());
  const std::string written = EncodeDataSet(Model());
  const std::string name = std::string(251, 'c') + ".DAT";
  ASSERT_EQ(WriteDataSetFile(folder.File(name)), 1) << (ui_.Messages().empty() ? "" : ui_.Messages()[0].text);
  EXPECT_TRUE(SaveSettings(SettingsMode::DataSet, folder.File(name)));
  Model().GroupCount = 1;
  ASSERT_EQ(ReadDataSetFile(folder.File(name)), 1);
  EXPECT_EQ(EncodeDataSet(Model()), written);

  SetField(Settings().BackupFileName, std::string(251, 'r'));
  Model().DataLoaded = true;
  ASSERT_EQ(WriteAutomaticCopy(), 1);
  EXPECT_EQ(folder.Read(std::string(251, 'r') + ".DAT"), written);
  EXPECT_TRUE(ui_.Messages().empty());
  platform::SetStartFolder("");
}

}  // namespace

// A data set's settings file is held to its data set's rule: one the user
// may not write (made read-only, or another teacher's in a folder the user
// may write) is not written, and the save says so.
TEST_F(FileFaultsTest, AProtectedSettingsFileIsNotWrittenAndTheSaveSaysSo) {
  TempFolder folder;
  const std::string dataSet = folder.File("centro.DAT");
  const std::string old = "the settings as they were";
  const std::string settings = folder.Write("centro.CFG", old);
  const std::string refused = "Imposible guardar archivo. (" + settings + ")\nno tiene permiso para usar el archivo";
  const auto refusedAndSaid = [&] {
    ui_.Clear();
    return !SaveSettings(SettingsMode::DataSet, dataSet) && ui_.Messages().size() == 1 &&
           ui_.Messages()[0].text == refused;
  };
  // Read-only: refused to root as well, who may write anything.
  ASSERT_EQ(::chmod(settings.c_str(), 0444), 0);
  EXPECT_TRUE(refusedAndSaid());
  EXPECT_EQ(folder.Read("centro.CFG"), old);

  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  for (const auto& [owner, mode] : {std::pair{kTeacherA.Uid, 0444}, std::pair{kTeacherB.Uid, 0644}}) {
    SCOPED_TRACE(owner);
    ASSERT_EQ(::chown(settings.c_str(), owner, kProfGroup), 0);
    ASSERT_EQ(::chmod(settings.c_str(), mode_t(mode)), 0);
    EXPECT_TRUE(RunAs(kTeacherA, refusedAndSaid));
    EXPECT_EQ(folder.Read("centro.CFG"), old);
    struct stat status;
    ASSERT_EQ(::stat(settings.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"centro.CFG"});
  }
}

// A writable data set in a folder the user may not write: every save of it
// names the folder, not the file, so that the user saves elsewhere.
TEST_F(FileFaultsTest, AFolderThatTakesNoNewFileIsNamedAsWhatRefusesTheSave) {
  TempFolder folder;
  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  const std::string closed = folder.File("cerrada");
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  const std::string path = folder.Write("cerrada/school.DAT", "the school's data set as it was");
  ASSERT_EQ(::chown(path.c_str(), kTeacherA.Uid, kTeacherA.Gid), 0);
  for (const std::string& target : {path, folder.File("cerrada/nuevo.DAT")}) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(RunAs(kTeacherA, [&] {
      ui_.Clear();
      return WriteDataSetFile(target) == 0 && ui_.Messages().size() == 1 &&
             ui_.Messages()[0].text == "Imposible guardar archivo. (" + target +
                                           ")\nno tiene permiso para escribir en la carpeta (" + closed + ")";
    }));
  }
  EXPECT_EQ(folder.Read("cerrada/school.DAT"), "the school's data set as it was");
  EXPECT_EQ(Names(closed), std::set<std::string>{"school.DAT"});
}
