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

// The table's file damaged in place.
inline void DamageTable(const std::string& path, const TableDamage& damage) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  ASSERT_TRUE(platform::WriteFileAtomically(path, damage.Apply(bytes))) << path;
}

// The ways a table from outside is refused: swollen to 50,000,000 rows
// (refused at a glance, for too many rows, as each reader words it); cut in
// half and each of TableDamages, refused as damaged; a folder, a pipe and a
// link that leads nowhere in its place, refused for what they are. `Says`
// is what the refusal says after "Tabla "<name>": ".
struct Refusal {
  std::string Name;
  std::function<void(const std::string&)> Apply;
  std::string Says;
  bool Huge = false;
};
inline std::vector<Refusal> Refusals() {
  namespace fs = std::filesystem;
  const std::string damaged = "archivo da\xF1" "ado";
  std::vector<Refusal> ways = {{"swollen", [](const std::string& path) { SwellTable(path, 50000000); }, "", true},
                               {"cut in half", [](const std::string& path) { CutTableInHalf(path); }, damaged}};
  for (const TableDamage& damage : TableDamages()) {
    ways.push_back({damage.Name, [&damage](const std::string& path) { DamageTable(path, damage); }, damaged});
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
