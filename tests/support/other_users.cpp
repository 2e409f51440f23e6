/*
 * Lets a root test act as other users: WhyNoOtherUser checks for root and that every folder above
 * lets others pass, ShareWithOtherUsers then opens the folder itself to 0755, and RunAs forks a
 * child that takes the user's ids.
 */
#include "support/other_users.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

std::string WhyNoOtherUser(const std::string& folder) {
  if (::geteuid() != 0) {
    return "only root can act as another user (the tests run as uid " + std::to_string(::geteuid()) + ")";
  }
  const std::filesystem::path path(folder);
  for (std::filesystem::path above = path.parent_path(); !above.empty(); above = above.parent_path()) {
    struct stat status;
    if (::stat(above.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
      return "another user cannot pass through " + above.string();
    }
    // The root's parent is itself, so the walk stops there.
    if (above == above.root_path()) break;
  }
  return {};
}

std::string ShareWithOtherUsers(const std::string& folder) {
  std::string why = WhyNoOtherUser(folder);
  if (why.empty() && ::chmod(folder.c_str(), 0755) != 0) why = "the folder " + folder + " cannot be opened to others";
  return why;
}

bool RunAs(const OtherUser& user, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::umask(022);
    // Groups and gid must change before uid, since a child no longer root cannot change them; any
    // failure ends it with 2, so RunAs gives false.
    if (::setgroups(user.Groups.size(), user.Groups.data()) != 0 || ::setgid(user.Gid) != 0 ||
        ::setuid(user.Uid) != 0) {
      ::_exit(2);
    }
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
