/*
 * Runs test bodies in a forked child, so that mounts, user ids and the current directory changed
 * there end with it. The two setup functions put their own steps and the body into one closure for
 * run_in_child, which brings the result back as the exit status. Setup failures travel the same
 * way, so a body that returns 250 to 252 itself cannot be told from them.
 */
#include "harness/private_medium.hpp"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zolm::test {

namespace {

// In a forked child: a private mount namespace with a tmpfs mounted on
// `dir`; 0, or an exit status that tells why not.
int mount_private_tmpfs(const std::string& dir, const char* options) {
    if (::unshare(CLONE_NEWNS) != 0) return errno == EPERM ? unshare_refused : setup_failed;
    // A new namespace can still share mount events with the old one; made private first, the tmpfs
    // below does not spread to the parent.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return errno == EPERM ? mount_refused : setup_failed;
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) {
        return errno == EPERM ? mount_refused : setup_failed;
    }
    return 0;
}

}  // namespace

int run_in_child(const std::function<int()>& body) {
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int result = 255;
        try {
            result = body();
        } catch (...) {
            // Caught here, an exception does not unwind into the child's copy of the test runner.
            result = 254;
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Only the low eight bits of a result survive, so 256 arrives as 0; a child killed by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_on_private_medium(const std::string& dir, const PrivateMedium& medium,
                          const std::function<int()>& body) {
    return run_in_child([&] {
        if (const int status = mount_private_tmpfs(dir, medium.options)) return status;
        // The directory as it was is under the mount now.
        if (::chdir(dir.c_str()) != 0) return setup_failed;
        // Has to come before the remount, while files can still be created.
        if (medium.prepare && !medium.prepare()) return setup_failed;
        if (medium.read_only &&
            ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, medium.options) != 0) {
            return setup_failed;
        }
        return body();
    });
}

int run_as_user(unsigned uid, unsigned gid, const std::vector<unsigned>& groups,
                const std::function<int()>& body) {
    return run_in_child([&] {
        const std::vector<gid_t> list(groups.begin(), groups.end());
        // Groups go first: once the user id is given up, the right to change them is gone. Setting
        // the real, effective and saved ids together leaves none to switch back to.
        if (::setgroups(list.size(), list.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            return setup_failed;
        }
        return body();
    });
}

}  // namespace zolm::test
