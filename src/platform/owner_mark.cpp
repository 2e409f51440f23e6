#include "platform/owner_mark.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Boot() { return FirstLine("/proc/sys/kernel/random/boot_id"); }

std::string Host() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// When the process started, in clock ticks after the boot (the 22nd field
// of its stat line): a number reused by a later process tells it apart.
// Empty for a process that is gone or only waits to be reaped.
std::string StartOf(long pid) {
  const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return {};
  std::istringstream fields(stat.substr(name + 1));
  std::string state, field;
  fields >> state;  // the third field
  if (state == "Z" || state == "X") return {};
  for (int i = 4; i <= 22 && fields >> field; ++i) {
  }
  return fields ? field : std::string();
}

}  // namespace

std::string OwnProcessText() {
  // "?" for what cannot be known, which never proves the process gone.
  const auto part = [](std::string text) { return text.empty() ? std::string("?") : text; };
  const long pid = ::getpid();
  return std::to_string(pid) + " " + part(StartOf(pid)) + " " + part(Boot()) + " " + part(Host());
}

bool ProcessGone(std::string_view text) {
  std::istringstream fields{std::string(text)};
  long pid = 0;
  std::string started, boot, host;
  if (!(fields >> pid >> started >> boot) || pid <= 0 || started == "?" || boot == "?") return false;
  std::getline(fields >> std::ws, host);
  if (host.empty() || host != Host()) return false;
  const std::string ownBoot = Boot();
  if (ownBoot.empty()) return false;
  return boot != ownBoot || StartOf(pid) != started;
}

}  // namespace platform
