#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ini_file.h"
#include "support/temp_folder.h"

using namespace platform;

TEST(FileSystem, WindowsPathsMapToOurs) {
  EXPECT_EQ(MapWindowsPath("C:\\KTEMP\\asig.dbf"), "/KTEMP/asig.dbf");
  EXPECT_EQ(MapWindowsPath("\\plantillas\\general"), "/plantillas/general");
  EXPECT_EQ(MapWindowsPath("datos/a.DAT"), "datos/a.DAT");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
}

TEST(FileSystem, NamesResolveWithoutRegardToCase) {
  TempFolder folder;
  folder.Write("ASIG.DBF", "x");
  EXPECT_EQ(ResolveFileName(folder.Path(), "asig.dbf"), folder.File("ASIG.DBF"));
  EXPECT_EQ(ResolveFileName(folder.Path(), "prof.dbf"), folder.File("prof.dbf"));
  ASSERT_TRUE(EnsureFolder(folder.File("Plantillas/General")));
  EXPECT_EQ(ResolvePath(folder.Path() + "/plantillas/GENERAL/nuevo.dbf"),
            folder.Path() + "/Plantillas/General/nuevo.dbf");
}

TEST(FileSystem, AtomicWriteReplacesWholeFiles) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  ASSERT_TRUE(WriteFileAtomically(path, "new contents"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "new contents");
  EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder/a.DAT"), "x"));
}

TEST(FileSystem, OnlyRegularFilesAreRead) {
  TempFolder folder;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(folder.Path(), bytes));
  // A pipe without a writer would block the reader for ever.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(folder.File("pipe"), bytes));
  EXPECT_FALSE(ReadWholeFile(folder.File("none"), bytes));
  EXPECT_EQ(bytes, "kept");
  ASSERT_TRUE(ReadWholeFile(folder.Write("empty", ""), bytes));
  EXPECT_EQ(bytes, "");
}

TEST(FileSystem, ExchangeFolderFollowsTheIniFile) {
  TempFolder folder;
  SetStartFolder(folder.Path());
  EXPECT_EQ(ExchangeFolder(), folder.File("KTEMP"));
  EXPECT_TRUE(FolderExists(folder.File("KTEMP")));
  ASSERT_TRUE(IniFile(IniFilePath()).WriteString("Intercambio", "Carpeta", folder.File("Intercambio")));
  EXPECT_EQ(ExchangeFolder(), folder.File("Intercambio"));
  EXPECT_TRUE(FolderExists(folder.File("Intercambio")));
  SetStartFolder("");
}
