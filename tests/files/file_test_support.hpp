// Helpers for the file channel tests: a temporary directory per test, a
// file layer that counts the platform calls and injects faults no real
// medium can be made to produce on demand, and running a body in a forked
// child (for mount namespaces and resource limits that must not leak),
// with a private tmpfs mounted there when a medium must be full or
// read-only.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "platform/error.hpp"
#include "platform/interrupt.hpp"

namespace zolm::test {

// The platform calls of the file layer.
enum class FileCall { inspect, create_new, open_read, write, read, sync, close, replace, remove };

// A file layer over another one that counts calls and can make one call fail.
struct ScriptedLayer final : FileLayer {
    explicit ScriptedLayer(FileLayer& inner_layer = posix_file_layer()) : inner(inner_layer) {}

    FileLayer& inner;
    std::map<FileCall, int> calls;
    std::vector<std::size_t> write_sizes;
    std::map<FileCall, int> fail_next;       // errno for the next call of that kind
    std::optional<std::size_t> write_limit;  // a write stores at most this many bytes
    int write_signal = 0;  // when not 0: the next write throws Signalled{write_signal}
    std::string made;      // the last new file created

    // Count the call; the injected errno for it, or 0.
    int scripted_enter(FileCall call) {
        ++calls[call];
        const auto it = fail_next.find(call);
        if (it == fail_next.end()) return 0;
        const int error = it->second;
        fail_next.erase(it);
        return error;
    }

    int count(FileCall call) const {
        const auto it = calls.find(call);
        return it == calls.end() ? 0 : it->second;
    }

    int inspect(const std::string& name, FileFacts& facts) override {
        if (const int error = scripted_enter(FileCall::inspect)) return error;
        return inner.inspect(name, facts);
    }
    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& new_name) override {
        if (const int error = scripted_enter(FileCall::create_new)) return error;
        const int error = inner.create_new(target, replaced, file, new_name);
        if (error == 0) made = new_name;
        return error;
    }
    int open_read(const std::string& name, FileHandle& file) override {
        if (const int error = scripted_enter(FileCall::open_read)) return error;
        return inner.open_read(name, file);
    }
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override {
        write_sizes.push_back(size);
        stored = 0;
        if (write_signal != 0) {
            const int signal = write_signal;
            write_signal = 0;
            throw Signalled{signal};
        }
        if (const int error = scripted_enter(FileCall::write)) return error;
        if (write_limit && size > *write_limit) size = *write_limit;
        return inner.write(file, data, size, stored);
    }
    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override {
        got = 0;
        if (const int error = scripted_enter(FileCall::read)) return error;
        return inner.read(file, data, size, got);
    }
    int sync(FileHandle file) override {
        if (const int error = scripted_enter(FileCall::sync)) return error;
        return inner.sync(file);
    }
    // A failing close still releases the file, as the platform's does.
    int close(FileHandle file) override {
        const int error = scripted_enter(FileCall::close);
        const int inner_error = inner.close(file);
        return error != 0 ? error : inner_error;
    }
    int replace(const std::string& from, const std::string& to) override {
        if (const int error = scripted_enter(FileCall::replace)) return error;
        return inner.replace(from, to);
    }
    int remove(const std::string& name) override {
        if (const int error = scripted_enter(FileCall::remove)) return error;
        return inner.remove(name);
    }
};

// The error number that `body` raises, or 0 when it raises none.
inline int raised_by(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.number;
    }
    return 0;
}

// Run `body` in a forked child and answer its result (0 to 255), or -1 when
// the child did not end normally.
inline int run_in_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int result = 255;
        try {
            result = body();
        } catch (...) {
            result = 254;
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Child exit statuses that are no error number.
constexpr int unshare_refused = 250;
constexpr int mount_refused = 251;
constexpr int setup_failed = 252;

// In a forked child: a private mount namespace with a tmpfs mounted on
// `dir`; 0, or an exit status that tells why not.
inline int mount_private_tmpfs(const std::string& dir, const char* options) {
    if (::unshare(CLONE_NEWNS) != 0) return errno == EPERM ? unshare_refused : setup_failed;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return errno == EPERM ? mount_refused : setup_failed;
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) {
        return errno == EPERM ? mount_refused : setup_failed;
    }
    return 0;
}

// A test with a fresh directory of its own, removed afterwards.
class FileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zolm-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The full name of `name` inside the test's directory.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Put `bytes` into the file `name` of the test's directory.
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The bytes of the file `name` of the test's directory.
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the test's directory, hidden ones included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::filesystem::path dir_;
};

}  // namespace zolm::test
