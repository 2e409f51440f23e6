#include "platform/owner_mark.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <optional>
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
// Empty for a process that only waits to be reaped; none when its line
// cannot be read (a process that is gone, or another user's where /proc
// hides them).
std::optional<std::string> StartOf(long pid) {
  const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name + 1));
  std::string state, field;
  fields >> state;  // the third field
  if (state == "Z" || state == "X") return std::string();
  for (int i = 4; i <= 22 && fields >> field; ++i) {
  }
  if (!fields) return std::nullopt;
  return field;
}

}  // namespace

std::string OwnProcessText() {
  // "?" for what cannot be known, which never proves the process gone.
  const auto part = [](std::string text) { return text.empty() ? std::string("?") : text; };
  const long pid = ::getpid();
  return std::to_string(pid) + " " + part(StartOf(pid).value_or("")) + " " + part(Boot()) + " " + part(Host());
}

bool ProcessGone(std::string_view text) {
  std::istringstream fields{std::string(text)};
  long pid = 0;
  std::string started, boot, host;
  if (!(fields >> pid >> started >> boot) || pid <= 0 || pid > INT_MAX) return false;
  std::getline(fields >> std::ws, host);
  if (host.empty() || host != Host()) return false;
  // No process holds the number: gone, whatever boot it was of. The test
  // needs no /proc, and sees every user's processes.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  // The number is held: by another process only when the boot or the start
  // provably differ. What cannot be read (no boot id, a /proc that hides
  // another user's processes) proves nothing.
  const std::string ownBoot = Boot();
  if (boot != "?" && !ownBoot.empty() && boot != ownBoot) return true;
  const std::optional<std::string> start = StartOf(pid);
  return start && (start->empty() || (started != "?" && *start != started));
}

}  // namespace platform
