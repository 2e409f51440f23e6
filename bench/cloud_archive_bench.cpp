// What reading an archive fetched from the cloud costs in memory: archives
// a hostile server offers (entries of 250 MB of zeros, 10 MB on the wire),
// the largest data set the read lets through, and a real school. Each is
// read in a child process of its own; prints the archive's size, how the
// read ended and the child's peak resident memory before and after it
// (VmHWM, reset once the archive is built).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/zero_archive.h"
#include "exchange/rules/cloud_storage.h"
#include "platform/file_system.h"
#include "platform/zip_archive.h"
#include "storage/data_set_file.h"

namespace {

struct Case {
  const char* what;
  std::string (*make)();
};

// The process's peak resident memory in MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

const char* ResultName(platform::ZipRead read) {
  switch (read) {
    case platform::ZipRead::Read: return "read";
    case platform::ZipRead::NotArchive: return "not an archive";
    case platform::ZipRead::TooLarge: return "too large";
    case platform::ZipRead::OutOfMemory: return "out of memory";
    case platform::ZipRead::Stopped: return "stopped";
  }
  return "?";
}

std::string School() {
  std::string school;
  if (!platform::ReadWholeFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT", school)) std::exit(2);
  std::string archive;
  if (!platform::BuildZipArchive({{"mi_horario.dat", school}, {"mi_horario.cfg", std::string(4000, 's')}}, archive)) {
    std::exit(2);
  }
  return archive;
}

const Case kCases[] = {
    {"40 entries dNN/mi_horario.dat, 250 MB each",
     [] {
       std::vector<ZeroEntry> entries;
       for (int i = 0; i < 40; ++i) entries.push_back({"d" + std::to_string(10 + i) + "/mi_horario.dat", 250});
       return ZeroArchive(entries);
     }},
    {"8 entries dNN/mi_horario.dat, 250 MB each",
     [] {
       std::vector<ZeroEntry> entries;
       for (int i = 0; i < 8; ++i) entries.push_back({"d" + std::to_string(10 + i) + "/mi_horario.dat", 250});
       return ZeroArchive(entries);
     }},
    {"one entry mi_horario.dat, 250 MB", [] { return ZeroArchive({{"mi_horario.dat", 250}}); }},
    {"three letter cases of mi_horario.dat, 250 MB each",
     [] { return ZeroArchive({{"MI_HORARIO.DAT", 250}, {"mi_horario.dat", 250}, {"Mi_Horario.dat", 250}}); }},
    {"mi_horario.dat stating 1000 bytes, holding 250 MB",
     [] { return ZeroArchive({{"mi_horario.dat", 250, 1000}}); }},
    {"mi_horario.dat of zeros at the bound (146 MiB)",
     [] { return ZeroArchive({{"mi_horario.dat", LargestWrittenDataSetSize() >> 20}}); }},
    {"a real school (small-school.DAT) and its settings", School},
};

}  // namespace

int main() {
  std::printf("largest data set written: %llu bytes; largest download: %llu bytes\n",
              static_cast<unsigned long long>(LargestWrittenDataSetSize()),
              static_cast<unsigned long long>(exchange::CloudArchiveLimit()));
  std::printf("%-52s %10s %-16s %12s %12s\n", "archive", "bytes", "result", "peak before", "peak after");
  for (const Case& c : kCases) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const std::string archive = c.make();
      ResetPeak();
      const double before = PeakMiB();
      exchange::CloudFiles files;
      const platform::ZipRead read = exchange::ReadCloudArchive(archive, "mi_horario", files);
      const double after = PeakMiB();
      std::printf("%-52s %10zu %-16s %9.1f MiB %9.1f MiB\n", c.what, archive.size(), ResultName(read), before, after);
      std::fflush(stdout);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-52s failed\n", c.what);
  }
  return 0;
}
