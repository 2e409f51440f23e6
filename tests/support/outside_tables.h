// Tables as another program might hand them over, damaged or huge, and what
// reading them costs: the tests of every reader of tables from outside.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbase_file.h"
#include "platform/file_system.h"
#include "support/table_damages.h"

namespace outside_tables {

inline std::uint32_t Le(const char* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The table's header made to count `rows` rows, and its file as long as
// they make: a hole beyond the rows it held, which costs no disk.
inline void SwellTable(const std::string& path, std::uint32_t rows) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  char header[12];
  ASSERT_TRUE(file.read(header, sizeof header)) << path;
  const char count[4] = {static_cast<char>(rows & 0xFF), static_cast<char>((rows >> 8) & 0xFF),
                         static_cast<char>((rows >> 16) & 0xFF), static_cast<char>(rows >> 24)};
  file.seekp(4);
  file.write(count, sizeof count);
  file.close();
  std::filesystem::resize_file(path, Le(header + 8, 2) + std::uint64_t(rows) * Le(header + 10, 2) + 1);
}

// The table's file cut in half after its header, which still counts every
// row.
inline void CutTableInHalf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[12];
  ASSERT_TRUE(file.read(header, sizeof header)) << path;
  const std::uint64_t start = Le(header + 8, 2);
  std::filesystem::resize_file(path, start + (std::filesystem::file_size(path) - start) / 2);
}

// The table's file damaged in place, and its memo file laid beside it as
// the damage has it.
inline void DamageTable(const std::string& path, const TableDamage& damage) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  ASSERT_TRUE(platform::WriteFileAtomically(path, damage.Apply(bytes))) << path;
  const std::string memo = dbase::MemoPathFor(path);
  std::filesystem::remove(memo);
  if (damage.Memo) {
    ASSERT_TRUE(platform::WriteFileAtomically(memo, damage.Memo())) << memo;
  }
}

// The table's rows pointing at the memo file, and `make` standing at its
// name in place of a sound one.
inline void ReplaceMemoFile(const std::string& path, const std::function<void(const std::string&)>& make) {
  DamageTable(path, {"a sound memo file", [](std::string t) { return damage_detail::PointingAtMemos(std::move(t), "         1"); },
                     nullptr, damage_detail::SoundMemo});
  const std::string memo = dbase::MemoPathFor(path);
  std::filesystem::remove(memo);
  make(memo);
}

// The ways a table from outside is refused: swollen to 50,000,000 rows
// (refused at a glance, for too many rows, as each reader words it); cut in
// half and each of TableDamages, refused as damaged or for its memo file; a
// folder, a pipe and a link that leads nowhere in its place, and a folder, a
// pipe and a link to a device in place of its memo file, refused for what
// they are.
struct Refusal {
  std::string Name;
  std::function<void(const std::string&)> Apply;
  std::string Says;
  bool Huge = false;
  bool OfMemo = false;  // Says follows the memo file's name

  // What the refusal of the table at `path` says after "Tabla "<name>": ".
  std::string Expected(const std::string& path) const {
    if (!OfMemo) return Says;
    return "su archivo de memos \"" + std::filesystem::path(dbase::MemoPathFor(path)).filename().string() + "\" " + Says;
  }
};
inline std::vector<Refusal> Refusals() {
  namespace fs = std::filesystem;
  const std::string damaged = "archivo da\xF1" "ado";
  std::vector<Refusal> ways = {{"swollen", [](const std::string& path) { SwellTable(path, 50000000); }, "", true},
                               {"cut in half", [](const std::string& path) { CutTableInHalf(path); }, damaged}};
  for (const TableDamage& damage : TableDamages()) {
    ways.push_back({damage.Name, [&damage](const std::string& path) { DamageTable(path, damage); },
                    damage.MemoSays ? damage.MemoSays : damaged, false, damage.MemoSays != nullptr});
  }
  ways.push_back({"a folder in its place", [](const std::string& path) {
                    fs::remove(path);
                    fs::create_directory(path);
                  },
                  "es una carpeta, no un archivo"});
  ways.push_back({"a pipe in its place", [](const std::string& path) {
                    fs::remove(path);
                    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
                  },
                  "no es un archivo normal"});
  ways.push_back({"a broken link in its place", [](const std::string& path) {
                    fs::remove(path);
                    fs::create_symlink(path + ".gone", path);
                  },
                  "es un enlace a algo que no existe"});
  ways.push_back({"a folder in place of its memo file",
                  [](const std::string& path) {
                    ReplaceMemoFile(path, [](const std::string& memo) { fs::create_directory(memo); });
                  },
                  "es una carpeta, no un archivo", false, true});
  ways.push_back({"a pipe in place of its memo file",
                  [](const std::string& path) {
                    ReplaceMemoFile(path, [](const std::string& memo) { ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0) << memo; });
                  },
                  "no es un archivo normal", false, true});
  ways.push_back({"a link to a device in place of its memo file",
                  [](const std::string& path) {
                    ReplaceMemoFile(path, [](const std::string& memo) { fs::create_symlink("/dev/zero", memo); });
                  },
                  "no es un archivo normal", false, true});
  return ways;
}

// The bytes the program's file reads ask for while it lives.
class ReadCost {
 public:
  ReadCost()
      : faults_([this](platform::FileStep step, std::size_t& count) {
          if (step == platform::FileStep::Read) bytes_ += count;
          return 0;
        }) {}

  std::uint64_t Bytes() const { return bytes_; }

  // What a refusal at a glance costs at most: a few hundred kilobytes read,
  // whatever the file claims (its time is the bench's to measure, not a
  // test's on a loaded machine).
  void ExpectCheap() const { EXPECT_LT(bytes_, std::uint64_t(512) << 10); }

 private:
  std::uint64_t bytes_ = 0;
  platform::ScopedFileFaults faults_;
};

}  // namespace outside_tables
