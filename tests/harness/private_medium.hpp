// Running a test body in a forked child, for mount namespaces, resource
// limits and users that must not leak into the test process; and the medium such a
// child can be given: a private tmpfs, small enough to be full, or made
// read-only. These faults stop a privileged user too.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zolm::test {

// Child exit statuses that are no result of the body.
constexpr int unshare_refused = 250;
constexpr int mount_refused = 251;
constexpr int setup_failed = 252;

// Run `body` in a forked child and answer its result (0 to 255), or -1 when
// the child did not end normally.
int run_in_child(const std::function<int()>& body);

struct PrivateMedium {
    const char* options = "size=64k";  // of the tmpfs
    std::function<bool()> prepare;     // on the new medium before it is made read-only
    bool read_only = false;
};

// Run `body` in a forked child with a private tmpfs mounted on `dir`, in a
// mount namespace of its own, and `dir` its current directory. Answers the
// body's result, or unshare_refused, mount_refused or setup_failed.
int run_on_private_medium(const std::string& dir, const PrivateMedium& medium,
                          const std::function<int()>& body);

// Run `body` in a forked child as the user `uid` of the group `gid` and of
// the further `groups`, without any privilege: a pupil, not the root the
// tests may run as. Answers the body's result, or setup_failed when the
// child could not become that user (the tests do not run as root).
int run_as_user(unsigned uid, unsigned gid, const std::vector<unsigned>& groups,
                const std::function<int()>& body);

// True when `result` says that this machine gives no private mount.
inline bool private_mount_refused(int result) {
    return result == unshare_refused || result == mount_refused;
}

}  // namespace zolm::test
