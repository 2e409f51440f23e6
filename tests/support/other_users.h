// The staff of a school sharing a folder: users other than the one the
// tests run as, each a child process that drops to their ids (which no
// account of the machine needs to hold). Only root can become another user;
// elsewhere the tests that need one skip, saying why.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct OtherUser {
  uid_t Uid;
  gid_t Gid;
  std::vector<gid_t> Groups;  // the groups beside its own
};

// Three teachers and the group "prof" that holds them all; a visitor of
// none of its groups, who may read what others may.
inline constexpr gid_t kProfGroup = 61010;
inline const OtherUser kTeacherA{61001, 61001, {kProfGroup}};
inline const OtherUser kTeacherB{61002, 61002, {kProfGroup}};
inline const OtherUser kTeacherC{61003, 61003, {kProfGroup}};
inline const OtherUser kVisitor{61009, 61009, {}};

// Why the tests cannot act as another user in `folder`; empty when they
// can: the folders above it must let others pass. It changes nothing.
std::string WhyNoOtherUser(const std::string& folder);

// WhyNoOtherUser, and where they can, the folder (a test's own is its
// creator's alone) opened to others to pass through.
std::string ShareWithOtherUsers(const std::string& folder);

// Runs `work` in a child process as `user` with the umask 022, and gives
// what it returned; false too when the child could not become the user or
// ended otherwise. `work` reports its findings through its result alone.
bool RunAs(const OtherUser& user, const std::function<bool()>& work);
