// A scratch folder: a fresh directory of its own under the system's
// temporary folder, removed with everything in it when the value goes.
// Entered, it is also the current directory while it lives, and the old
// one comes back after. One fixture for every test and benchmark that
// needs files of its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zolm::test {

struct ScratchFolder {
    enum class Enter { no, yes };

    // A new folder named after `stem`; `path` is empty when none could be
    // made (the caller says so).
    explicit ScratchFolder(Enter enter = Enter::no, const std::string& stem = "zolm") {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / (stem + "-XXXXXX")).string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) return;
        path = pattern;
        if (enter == Enter::yes) {
            old_dir = std::filesystem::current_path(ec);
            std::filesystem::current_path(path, ec);
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!old_dir.empty()) std::filesystem::current_path(old_dir, ec);
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
    std::filesystem::path old_dir;  // the directory to go back to; empty when not entered
};

}  // namespace zolm::test
