#include "platform/file_system.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <new>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string& StartFolderStorage() {
  static std::string folder;
  return folder;
}

// Case-insensitive comparison of two UTF-8 file names: ASCII letters and the
// Latin letters of Windows-1252 fold; anything else must match exactly.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  std::string a1252, b1252;
  if (Utf8ToCp1252(a, a1252) && Utf8ToCp1252(b, b1252)) return EqualsNoCaseCp1252(a1252, b1252);
  return a == b;
}

}  // namespace

const std::string& StartFolder() { return StartFolderStorage(); }

void SetStartFolder(std::string folder) { StartFolderStorage() = std::move(folder); }

std::string DefaultStartFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return JoinPath(xdg, "zedavozi");
  const char* home = std::getenv("HOME");
  return JoinPath(JoinPath(home && *home ? home : ".", ".local/share"), "zedavozi");
}

std::string MapWindowsPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.remove_prefix(2);
  }
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string ResolveFileName(std::string_view folder, std::string_view name) {
  const std::string exact = JoinPath(folder, name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(folder.empty() ? "." : std::string(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameNameNoCase(entry, name)) return JoinPath(folder, entry);
  }
  return exact;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string ResolvePath(std::string_view path) {
  std::string resolved = path.starts_with('/') ? "/" : "";
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(pos, slash - pos);
    if (!part.empty() && part != ".") {
      resolved = part == ".." ? JoinPath(resolved, part) : ResolveFileName(resolved, part);
    }
    pos = slash + 1;
  }
  return resolved;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return FolderExists(path);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // Only a regular file has an end: a folder cannot be read, a pipe may
  // never deliver, a device may never stop.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    // One read of the size the file has now, then whatever grew meanwhile.
    const auto size = fs::file_size(path, ec);
    std::string data(ec ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return false;
    if (!in.eof()) data.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    bytes = std::move(data);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // larger than the memory can hold
  } catch (const std::ios_base::failure&) {
    return false;
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device seed;
  const std::string temp =
      (folder / ("." + target.filename().string() + ".tmp" + std::to_string(seed()))).string();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    // Keep the permissions of the file being replaced.
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (!ec && fs::exists(status)) fs::permissions(temp, status.permissions(), ec);
    ok = std::rename(temp.c_str(), path.c_str()) == 0;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

std::string IniFilePath() { return ResolveFileName(StartFolder(), "Zedavozi.ini"); }

std::string ExchangeFolder() {
  const IniFile ini(IniFilePath());
  std::string folder = ini.ReadString("Intercambio", "Carpeta", "");
  folder = folder.empty() ? JoinPath(StartFolder(), "KTEMP") : ResolvePath(MapWindowsPath(Cp1252ToUtf8(folder)));
  return EnsureFolder(folder) ? folder : std::string();
}

}  // namespace platform
