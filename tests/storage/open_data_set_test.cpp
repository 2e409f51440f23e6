/*
 * Tests the recent-files list of the open command and the splitting of the open data set's path.
 * AfterOpening records each path into its own copy of the slots and returns the list newest first.
 * The cases cover duplicates in any case, the limit of five entries, cloud folders and names that
 * are not data sets. SplitDataFilePath reads the global DataFilePath and fills the drive, folder,
 * name and extension globals, so each split must follow the assignment it depends on.
 */
#include "storage/open_data_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Slots = std::array<std::string, RecentFileSlots>;

// The recent files after opening each path in turn, newest first.
std::vector<std::string> AfterOpening(Slots slots, const std::vector<std::string>& paths) {
  // The slots are taken by value, so each case starts from the slots it is given.
  for (const std::string& path : paths) RecordRecentFile(slots, path);
  return RecentFileList(slots);
}

}  // namespace

TEST(RecentFiles, FollowTheRecordingRules) {
  struct Case {
    const char* what;
    std::vector<std::string> opened;
    std::vector<std::string> expected;
  } cases[] = {
      {"newest first", {"/d/a.dat", "/d/b.DAT"}, {"/d/b.DAT", "/d/a.dat"}},
      {"re-opening moves to the top without a duplicate",
       {"/d/a.dat", "/d/b.dat", "/d/c.dat", "/d/a.dat"},
       {"/d/a.dat", "/d/c.dat", "/d/b.dat"}},
      {"an older entry in another case goes, the new spelling stays",
       {"/d/a.dat", "/d/b.dat", "/D/A.DAT"},
       {"/D/A.DAT", "/d/b.dat"}},
      {"the newest in another case is not recorded again", {"/d/Escuela.dat", "/d/ESCUELA.DAT"}, {"/d/Escuela.dat"}},
      {"a sixth drops the oldest",
       {"/d/1.dat", "/d/2.dat", "/d/3.dat", "/d/4.dat", "/d/5.dat", "/d/6.dat"},
       {"/d/6.dat", "/d/5.dat", "/d/4.dat", "/d/3.dat", "/d/2.dat"}},
      {"cloud folders in any case are left out", {"/d/a.dat", "/home/x/Nube/b.dat", "/tmp/mInUbEs/c.dat"}, {"/d/a.dat"}},
      {"only data sets", {"/d/a.dat", "/d/b.K01", "/d/c", "/d/d.dat.bak", ""}, {"/d/a.dat"}},
      {"case is kept for a case-sensitive file system", {"/home/Ana/Horarios/Centro.dat"}, {"/home/Ana/Horarios/Centro.dat"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AfterOpening({}, c.opened), c.expected) << c.what;

  // Empty slots within the stored list close up; slot 5 is not part of it.
  Slots stored = {"/d/0.dat", "", "/d/2.dat", "", "/d/4.dat", "/d/5.dat"};
  EXPECT_TRUE(RecordRecentFile(stored, "/d/new.dat"));
  // The five list slots hold the entries oldest to newest. The gaps close toward the end, the new
  // path takes slot 4 and slot 0 is left blank.
  EXPECT_EQ(stored, (Slots{"", "/d/0.dat", "/d/2.dat", "/d/4.dat", "/d/new.dat", "/d/5.dat"}));
  // It returns false when the newest entry is the same path in another case, and nothing changes.
  EXPECT_FALSE(RecordRecentFile(stored, "/d/NEW.dat"));
}

TEST(OpenDataSet, SplitsItsPath) {
  DataFilePath = "/home/ana/horarios/Centro.2024.dat";
  SplitDataFilePath();
  EXPECT_EQ(DataFileDrive, "");
  EXPECT_EQ(DataFileFolder, "/home/ana/horarios/");
  // Only the last dot starts the extension, so "Centro.2024.dat" keeps "Centro.2024" as its name.
  EXPECT_EQ(DataFileName, "Centro.2024");
  EXPECT_EQ(DataFileExtension, ".dat");
  EXPECT_EQ(FolderOfPath(DataFilePath), "/home/ana/horarios");
  // For a file at the root, the folder stays "/" instead of becoming empty.
  EXPECT_EQ(FolderOfPath("/centro.dat"), "/");

  DataFilePath.clear();
  SplitDataFilePath();
  EXPECT_EQ(DataFileName, "");  // no data set open
  EXPECT_EQ(FolderOfPath(DataFilePath), "");
}
