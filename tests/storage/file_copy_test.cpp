// Byte copies: exact for any length, the rows of an open table included,
// replacing the destination only whole.
#include "storage/file_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "support/file_size_limit.h"
#include "support/independent_reader.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(CopyFileBytes, CopiesEveryByteOfAnyLength) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70001}}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    folder.Write("source.bin", bytes);
    folder.Write("copy.bin", std::string(size + 5, 'x'));  // a longer file is replaced, not overwritten in part
    EXPECT_TRUE(CopyFileBytes(folder.File("copy.bin"), folder.File("source.bin")));
    EXPECT_EQ(folder.Read("copy.bin"), bytes);
  }
}

TEST(CopyFileBytes, ReplacesTheExistingCaseVariant) {
  TempFolder folder;
  folder.Write("soluc.dbf", "new");
  fs::create_directory(folder.File("Export"));
  folder.Write("Export/SOLUC.DBF", "old");
  EXPECT_TRUE(CopyFileBytes(folder.File("export/soluc.dbf"), folder.File("SOLUC.dbf")));
  EXPECT_EQ(Names(folder.File("Export")), (std::set<std::string>{"SOLUC.DBF"}));
  EXPECT_EQ(folder.Read("Export/SOLUC.DBF"), "new");
}

TEST(CopyFileBytes, TakesTheRowsPostedThroughAnOpenTable) {
  TempFolder folder;
  dbase::CreateTable(folder.File("prof.dbf"), {dbase::FieldDef::Text("ABREV", 10)}, {{"ABREV"}});
  dbase::Table prof("TablaProf");
  prof.SetTableName(folder.File("prof.dbf"));
  prof.SetIndexName("ABREV");
  prof.Open();
  for (const char* abbreviation : {"MA", "AL"}) {
    prof.Append();
    prof.SetText("ABREV", abbreviation);
    prof.Post();
  }
  ASSERT_TRUE(CopyFileBytes(folder.File("copia.dbf"), folder.File("prof.dbf")));
  EXPECT_EQ(DumpWithDbfread(folder.File("copia.dbf")), "F ABREV C 10 0\nR 'MA'\nR 'AL'\nD 0\n");
}

// A copy that cannot be made whole leaves the destination as it was.
TEST(CopyFileBytes, AFailedCopyLeavesTheDestination) {
  TempFolder folder;
  folder.Write("old.bin", "the user's file");
  EXPECT_FALSE(CopyFileBytes(folder.File("old.bin"), folder.File("missing.bin")));
  EXPECT_FALSE(CopyFileBytes(folder.File("old.bin"), folder.Path()));  // a folder is no file

  folder.Write("large.bin", std::string(5000, 'L'));
  {
    FileSizeLimit limit(1000);  // the disk fills up half-way
    EXPECT_FALSE(CopyFileBytes(folder.File("old.bin"), folder.File("large.bin")));
  }
  EXPECT_EQ(folder.Read("old.bin"), "the user's file");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"large.bin", "old.bin"}));
}

// A copy goes block by block: its first bytes are written before the rest
// is read, so that a copy never holds a file whole; a read that fails on the
// way fails the copy.
TEST(CopyFileBytes, CopiesBlockByBlock) {
  TempFolder folder;
  folder.Write("old.bin", "the user's file");
  folder.Write("large.bin", "");
  fs::resize_file(folder.File("large.bin"), 16u << 20);
  std::uint64_t read = 0, readBeforeFirstWrite = 0;
  bool failRead = false;
  platform::ScopedFileFaults watch([&](platform::FileStep step, std::size_t& count) {
    if (step == platform::FileStep::Read) {
      if (failRead && read > 0) return EIO;
      read += count;
    }
    if (step == platform::FileStep::Write && readBeforeFirstWrite == 0) readBeforeFirstWrite = read;
    return 0;
  });
  ASSERT_TRUE(CopyFileBytes(folder.File("copy.bin"), folder.File("large.bin")));
  EXPECT_EQ(fs::file_size(folder.File("copy.bin")), 16u << 20);
  EXPECT_LE(readBeforeFirstWrite, 1u << 20);

  failRead = true;
  read = 0;
  EXPECT_FALSE(CopyFileBytes(folder.File("old.bin"), folder.File("large.bin")));
  EXPECT_EQ(folder.Read("old.bin"), "the user's file");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"copy.bin", "large.bin", "old.bin"}));
}

}  // namespace
