// The cloud's rules without a server: listing lines of two servers read by
// their columns, the archives a listing holds, the limit of 20, the names a
// typed text is stored under, the search of a name, which entries of a
// fetched archive may become files, and what reading an archive may cost.
#include "exchange/rules/cloud_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/zero_archive.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/network.h"
#include "platform/zip_archive.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "support/sanitizers.h"

namespace {

using exchange::CloudArchive;
using exchange::CloudEntry;

TEST(CloudListingTest, EachLineIsReadByItsColumns) {
  struct Case {
    const char* line;
    std::optional<exchange::ListingEntry> expected;
  };
  const Case cases[] = {
      // pyftpdlib: the owner is the file's, not the login, padded to 8.
      {"-rw-r--r--   1 root     root            3 Dec 12 23:52 horario.zip\r",
       exchange::ListingEntry{false, "horario.zip", "Dec 12 23:52", 3}},
      // vsftpd 3.0.3, recorded: numeric owner and group, a year for an old file.
      {"-rw-r--r--    1 1001     0               0 Mar 04  2023 old.zip",
       exchange::ListingEntry{false, "old.zip", "Mar 04 2023", 0}},
      {"-rw-r--r--    1 1001     0               5 Dec 12 23:52 horario 1.zip",
       exchange::ListingEntry{false, "horario 1.zip", "Dec 12 23:52", 5}},
      // A size that is not a number is none.
      {"-rw-r--r--    1 1001     0              5k Dec 12 23:52 horario.zip",
       exchange::ListingEntry{false, "horario.zip", "Dec 12 23:52", std::nullopt}},
      {"drwxr-xr-x    2 1001     0            4096 Dec 12 23:52 sub",
       exchange::ListingEntry{true, "sub", "Dec 12 23:52", 4096}},
      {"total 12", std::nullopt},
      {"-rw-r--r-- 1 u g 3 Dec 12 23:52", std::nullopt},
      {"-rw-r--r-- 1 u", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<exchange::ListingEntry> entry = exchange::ParseListingLine(c.line);
    ASSERT_EQ(entry.has_value(), c.expected.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->Folder, c.expected->Folder);
    EXPECT_EQ(entry->Name, c.expected->Name);
    EXPECT_EQ(entry->Date, c.expected->Date);
    EXPECT_EQ(entry->Size, c.expected->Size);
  }
}

TEST(CloudListingTest, TheArchivesAreTheZipFilesWithTheirLineInTheListing) {
  const std::string listing =
      "total 4\r\n"
      "-rw-r--r--   1 zed      zed           10 Dec 12 23:52 b.zip\r\n"
      "drwxr-xr-x   2 zed      zed         4096 Dec 12 23:52 folder.zip\r\n"
      "-rw-r--r--   1 zed      zed           10 Dec 12 23:52 notes.txt\r\n"
      "-rw-r--r--   1 zed      zed           10 Dec 12 23:52 upper.ZIP\r\n"
      "-rw-r--r--   1 zed      zed           10 Jan 02  2024 mi horario.zip\r\n"
      "-rw-r--r--   1 zed      zed           10 Jan 02  2024 ...zip\r\n";
  const std::vector<CloudArchive> archives = exchange::CloudArchives(listing);
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives[0].Position, 2);
  EXPECT_EQ(archives[0].Name, "b");
  EXPECT_EQ(archives[1].Position, 6);
  EXPECT_EQ(archives[1].Name, "mi horario");
  EXPECT_EQ(archives[1].Date, "Jan 02 2024");
}

// An archive a save moved aside is one of the program's names for an
// archive, listed without that archive; of several of one name, the one
// whose name states the latest place is the newest, wherever the listing
// has it, and where the names do not tell (a name that states no place,
// two that state the same) none is.
TEST(CloudListingTest, EveryArchiveLeftAsideOfANameIsJudgedAndTheNewestToldByItsName) {
  const auto line = [](const std::string& name) {
    return "-rw-r--r--   1 zed      zed           10 Dec 12 23:52 " + name + "\r\n";
  };
  const std::string listing = line("a.zip.0000000001aaaaaa.old") + line("a.zip.0000000003cccccc.old") +
                              line("a.zip.0000000002bbbbbb.old") + line("b.zip.0123456789abcdef.old") +
                              line("b.zip") + line("c.zip.0123456789ABCDEF.old") + line("d.zip.0123456789abcde.old") +
                              line("e.txt.0123456789abcdef.old") + line("f.zip.old") +
                              "drwxr-xr-x   2 zed      zed         4096 Dec 12 23:52 g.zip.0123456789abcdef.old\r\n" +
                              line("mi horario.zip.00000000ffffffff.old") + line("h.zip.0123456789abcdef.old") +
                              line("h.zip.0000000001aaaaaa.old") + line("i.zip.0000000004aaaaaa.old") +
                              line("i.zip.0000000004bbbbbb.old") + line("j.zip.0000000000aaaaaa.old") +
                              line("j.zip.0000000001aaaaaa.old");
  const std::vector<exchange::AsideArchive> aside = exchange::AsideArchives(listing);
  struct Expected {
    const char* archive;
    const char* newest;
    std::vector<std::string> others;
  };
  const std::vector<Expected> expected = {
      {"a.zip", "a.zip.0000000003cccccc.old", {"a.zip.0000000001aaaaaa.old", "a.zip.0000000002bbbbbb.old"}},
      {"mi horario.zip", "mi horario.zip.00000000ffffffff.old", {}},
      // A name of an earlier version beside one that states its place.
      {"h.zip", "", {"h.zip.0123456789abcdef.old", "h.zip.0000000001aaaaaa.old"}},
      {"i.zip", "", {"i.zip.0000000004aaaaaa.old", "i.zip.0000000004bbbbbb.old"}},
      // Place 0 is no place.
      {"j.zip", "", {"j.zip.0000000000aaaaaa.old", "j.zip.0000000001aaaaaa.old"}},
  };
  ASSERT_EQ(aside.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].archive);
    EXPECT_EQ(aside[i].Archive, expected[i].archive);
    EXPECT_EQ(aside[i].File, expected[i].newest);
    EXPECT_EQ(aside[i].Others, expected[i].others);
  }
  // A save moves the archive aside after every copy listed of its name.
  EXPECT_EQ(exchange::NextAsideOrder(listing, "a.zip"), 4u);
  EXPECT_EQ(exchange::NextAsideOrder(listing, "h.zip"), 2u);
  EXPECT_EQ(exchange::NextAsideOrder(listing, "new.zip"), 1u);
  EXPECT_EQ(platform::AsideOrder("a.zip.00000fffffaaaaaa.old"), platform::kLastAsideOrder);
  EXPECT_EQ(platform::AsideOrder("a.zip.00000fffffaaaaaa.part"), std::nullopt);
}

std::vector<CloudArchive> Archives(int count) {
  std::vector<CloudArchive> archives;
  for (int i = 1; i <= count; ++i) archives.push_back({i, "h" + std::to_string(i), ""});
  return archives;
}

TEST(CloudListingTest, ANewArchiveIsRefusedPastTwentyAndAReplacementNever) {
  EXPECT_TRUE(exchange::CloudSaveAllowed(Archives(19), "new"));
  EXPECT_TRUE(exchange::CloudSaveAllowed(Archives(20), "new"));
  EXPECT_FALSE(exchange::CloudSaveAllowed(Archives(21), "new"));
  EXPECT_TRUE(exchange::CloudSaveAllowed(Archives(21), "h7"));
  // A replacement is of the same file: the server tells letter cases apart.
  EXPECT_FALSE(exchange::CloudSaveAllowed(Archives(21), "H7"));
}

TEST(CloudNameTest, ATypedNameIsStoredAccentStrippedInLowerCaseWithoutFolderOrExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"Horario Final", "horario_final"},
      {"Mat\xE9m\xE1ticas \xD1" "and\xFA", "matematicas_nandu"},
      {"Curso 24.25.DAT", "curso_24.25"},
      {"c:\\datos\\Mi Horario.dat", "mi_horario"},
      // StripAccents turns "/" into "-": it never separates folders.
      {"1\xBA A/B", "1-_a-b"},
      {".dat", ""},
      {"", ""},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(exchange::CloudName(typed), stored) << typed;
}

TEST(CloudNameTest, OpenFindsANameWithoutRegardToCaseAndDeleteOnlyAsListed) {
  const std::vector<CloudArchive> archives = {{1, "Horario", ""}, {2, "horario", ""}, {3, "otro", ""}};
  EXPECT_EQ(exchange::FindCloudArchive(archives, "HORARIO", true), &archives[0]);
  EXPECT_EQ(exchange::FindCloudArchive(archives, "horario", false), &archives[1]);
  EXPECT_EQ(exchange::FindCloudArchive(archives, "HORARIO", false), nullptr);
  EXPECT_EQ(exchange::FindCloudArchive(archives, "Otro.ZIP", true), &archives[2]);
  EXPECT_EQ(exchange::FindCloudArchive(archives, "otro.dat", true), nullptr);
  // A name typed as the grid shows it names the archive shown so, though
  // another archive's own name is that text.
  const std::vector<CloudArchive> alike = {{1, "foto<U+202E>gpj", ""}, {2, "foto\xE2\x80\xAEgpj", ""}};
  for (const bool ignoreCase : {false, true}) {
    EXPECT_EQ(exchange::FindCloudArchive(alike, "foto<U+202E>gpj", ignoreCase), &alike[1]);
    EXPECT_EQ(exchange::FindCloudArchive(alike, "foto<U+003C>U+202E>gpj.zip", ignoreCase), &alike[0]);
  }
  // Each archive is found by the name its row shows: "a<0xE9>" as text is
  // what the grid shows "a" and the byte 0xE9 as.
  const std::vector<CloudArchive> listed = exchange::CloudArchives(
      "-rw-r--r-- 1 a b 9 Dec 12 23:52 a<0xE9>.zip\n-rw-r--r-- 1 a b 9 Dec 12 23:52 a\xE9.zip\n");
  ASSERT_EQ(listed.size(), 2u);
  for (const CloudArchive& archive : listed) {
    EXPECT_EQ(exchange::FindCloudArchive(listed, platform::VisibleText(archive.Name), false), &archive);
  }
  EXPECT_EQ(exchange::FindCloudArchive(listed, "a<0xE9>", false), &listed[1]);
}

TEST(CloudEntryTest, OnlyTheDataSetAndItsSettingsAtTheArchivesRootLeaveIt) {
  const std::pair<const char*, std::optional<CloudEntry>> cases[] = {
      {"horario.dat", CloudEntry::DataSet},
      {"HORARIO.DAT", CloudEntry::DataSet},
      {"Horario.Cfg", CloudEntry::Settings},
      {"sub/horario.cfg", std::nullopt},
      {"d07/horario.dat", std::nullopt},
      {"../horario.dat", std::nullopt},
      {"..\\..\\horario.cfg", std::nullopt},
      {"/etc/horario.dat", std::nullopt},
      {"../x.dat", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"horario.dat.txt", std::nullopt},
      {"otrohorario.dat", std::nullopt},
      {"horario/", std::nullopt},
  };
  for (const auto& [entry, kind] : cases) EXPECT_EQ(exchange::CloudEntryKind(entry, "horario"), kind) << entry;
}

// The size an entry's headers state is the server's word, not the bytes
// it holds: an archive of a few hundred bytes that claims 200 MB must cost
// no more than it holds, while one that holds what it states still reads.
TEST(CloudArchiveTest, AnEntryThatClaimsMoreThanItHoldsCostsOnlyWhatItHolds) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
  const std::string dataSet(1000, 'x');
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive({{"horario.dat", dataSet}}, archive));
  // The uncompressed size in the local header and in the central directory.
  std::string liar = archive;
  const std::size_t central = liar.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  const std::uint32_t claimed = 200u << 20;
  std::memcpy(liar.data() + 22, &claimed, sizeof claimed);
  std::memcpy(liar.data() + central + 24, &claimed, sizeof claimed);

  const auto readWithLittleMemory = [&] {
    CapAddressSpace(64u << 20);
    const auto every = [](std::string_view) { return true; };
    std::vector<platform::ZipEntry> entries;
    const bool liarRefused = !platform::ReadZipArchive(liar, every, 256u << 20, entries) && entries.empty();
    const bool honestRead = platform::ReadZipArchive(archive, every, 256u << 20, entries) && entries.size() == 1 &&
                            entries[0].Bytes == dataSet;
    std::_Exit(liarRefused && honestRead ? 0 : 1);
  };
  EXPECT_EXIT(readWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

// Archives a hostile server offers: each read in a child whose address
// space is capped at what it maps and 24 MB more, the most the read may
// cost. An entry of 250 MB of zeros takes 250 KB of the archive; a read
// that inflated one would run out of room and die. The child's exit code
// says how the read ended and whether a data set came out of it.
TEST(CloudArchiveTest, AHostileArchiveIsRefusedWithinItsMemoryBound) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
  using platform::ZipRead;
  std::string school;
  ASSERT_TRUE(platform::ReadWholeFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT", school));
  std::string honest;
  ASSERT_TRUE(platform::BuildZipArchive({{"horario.dat", school}, {"horario.cfg", std::string(4000, 's')}}, honest));
  std::vector<ZeroEntry> folders;
  for (int i = 0; i < 40; ++i) folders.push_back({"d" + std::to_string(10 + i) + "/horario.dat", 250});
  struct Case {
    const char* what;
    std::string archive;
    ZipRead read;
    bool dataSet;
    int stopAt = 0;  // the call of the waiting function that stops the read
  };
  const Case cases[] = {
      {"40 data sets of 250 MB in folders", ZeroArchive(folders), ZipRead::Read, false},
      {"one data set of 250 MB", ZeroArchive({{"horario.dat", 250}}), ZipRead::TooLarge, false},
      {"the data set in three letter cases, 250 MB each",
       ZeroArchive({{"HORARIO.DAT", 250}, {"horario.dat", 250}, {"Horario.Dat", 250}}), ZipRead::TooLarge, false},
      {"settings of 1 MB", ZeroArchive({{"horario.dat", 1}, {"horario.cfg", 1}}), ZipRead::TooLarge, false},
      {"a data set that states 1000 bytes and holds 250 MB", ZeroArchive({{"horario.dat", 250, 1000}}),
       ZipRead::NotArchive, false},
      {"a data set of 100 MB, which no memory holds here", ZeroArchive({{"horario.dat", 100}}),
       ZipRead::OutOfMemory, false},
      {"the same, stopped by the user", ZeroArchive({{"horario.dat", 100}}), ZipRead::Stopped, false, 2},
      {"a data set and its settings", honest, ZipRead::Read, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.archive.empty());
    ASSERT_LT(c.archive.size(), std::size_t(11) << 20);
    const auto readWithLittleMemory = [&] {
      CapAddressSpace(24u << 20);
      int calls = 0;
      const auto goOn = [&] { return ++calls != c.stopAt; };
      exchange::CloudFiles files;
      const ZipRead read = exchange::ReadCloudArchive(c.archive, "horario", files, goOn);
      const bool whole = files.DataSet && files.DataSet->Bytes == school && files.Settings;
      std::_Exit(static_cast<int>(read) * 2 + (whole ? 1 : 0));
    };
    EXPECT_EXIT(readWithLittleMemory(), ::testing::ExitedWithCode(static_cast<int>(c.read) * 2 + (c.dataSet ? 1 : 0)),
                "");
  }
  // What the cloud takes at all: the largest data set written here and its
  // settings, against the 2.1 MB of the largest real school.
  EXPECT_EQ(LargestWrittenDataSetSize(), 153175936u);
  EXPECT_EQ(exchange::CloudArchiveLimit(), 153175936u + ProgramSettingsSize + (1u << 20));
}

}  // namespace
