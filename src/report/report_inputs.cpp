#include "report/report_inputs.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

#include "history/history.hpp"
#include "report/report_input.hpp"

namespace zolm::report {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kResultsFile = "ZOLM.TXT";

// The folder name that names the pupil of `file`, fit to be shown.
std::string pupil_name(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(file, ec), ec).parent_path();
    const std::string name = folder.filename().string();
    return report_printable(name.empty() ? folder.string() : name);
}

// True when `path` names an existing entry (a link counts, to be refused
// by the reader with a message).
bool entry_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Read one pupil's file.
bool read_file(const fs::path& file, std::set<fs::path>& seen, std::vector<Pupil>& pupils,
               std::vector<std::string>& messages) {
    std::error_code ec;
    const fs::path key = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (!seen.insert(key).second) return true;
    Pupil p;
    p.name = pupil_name(file);
    p.source = file.string();
    const bool history = file.filename() != kResultsFile;
    const bool read =
        history ? history_read(p.source, p, messages) : results_read(p.source, p, messages);
    // A history that is no history at all gives no pupil; one with bad
    // lines gives the pupil from its good lines.
    if (read || pupil_run_count(p) > 0) pupils.push_back(std::move(p));
    return read;
}

// The pupil's file in `folder`: the history, else the results file; empty
// when there is neither.
fs::path folder_file(const fs::path& folder) {
    if (entry_exists(folder / kHistoryFile)) return folder / kHistoryFile;
    if (entry_exists(folder / kResultsFile)) return folder / kResultsFile;
    return {};
}

}  // namespace

bool report_read(const std::vector<std::string>& paths, std::vector<Pupil>& pupils,
                 std::vector<std::string>& messages) {
    bool all = true;
    std::set<fs::path> seen;
    for (const std::string& arg : paths) {
        const fs::path path(arg);
        std::error_code ec;
        if (!fs::is_directory(path, ec)) {
            if (!entry_exists(path)) {
                messages.push_back("zolm-report: " + arg + ": gibt es nicht");
                all = false;
                continue;
            }
            all = read_file(path, seen, pupils, messages) && all;
            continue;
        }
        if (const fs::path file = folder_file(path); !file.empty()) {
            all = read_file(file, seen, pupils, messages) && all;
            continue;
        }
        // A class folder: its sub-folders that hold a pupil's file.
        std::vector<fs::path> folders;
        for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
            if (e.is_directory(ec) && !folder_file(e.path()).empty()) folders.push_back(e.path());
        std::sort(folders.begin(), folders.end());
        if (folders.empty()) {
            messages.push_back("zolm-report: " + arg + ": weder " + std::string(kHistoryFile) +
                               " noch " + std::string(kResultsFile) +
                               " gefunden, auch nicht in einem Unterordner");
            all = false;
        }
        for (const fs::path& folder : folders)
            all = read_file(folder_file(folder), seen, pupils, messages) && all;
    }
    return all;
}

std::string report_printable(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) ch = '?';
    }
    return out;
}

}  // namespace zolm::report
