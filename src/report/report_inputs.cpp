// The layout of pupils' folders. A folder is a class folder when some of
// its sub-folders hold a pupil's file, else a pupil's folder when it holds
// one itself; nothing is left out without a word: a sub-folder that cannot
// be looked into, and the files of a class folder itself, are named.
#include "report/report_inputs.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string_view>

#include "history/history.hpp"
#include "report/report_format.hpp"
#include "report/report_input.hpp"
#include "text/error_reason.hpp"

namespace zolm::report {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kResultsFile = "ZOLM.TXT";

// "zolm-report: PATH: text".
std::string path_message(const std::string& path, const std::string& text) {
    return "zolm-report: " + path + ": " + text;
}

// Whether `path` names an entry, a link not followed: 0 when it does,
// ENOENT when it does not, or why it cannot be told.
int entry_error(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? 0 : errno;
}

// `folder`/`name`, without a doubled "/".
std::string folder_entry(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// A folder's own pupil files: the history and the results file, each
// empty when missing; `error` is why the folder could not be looked into.
struct FolderFiles {
    std::string history;
    std::string results;
    int error = 0;
    bool any() const { return !history.empty() || !results.empty(); }
};

FolderFiles folder_files(const std::string& folder) {
    FolderFiles files;
    for (const std::string_view name : {kHistoryFile, kResultsFile}) {
        const std::string path = folder_entry(folder, name);
        const int error = entry_error(path);
        if (error == 0) (name == kHistoryFile ? files.history : files.results) = path;
        if (error != 0 && error != ENOENT && files.error == 0) files.error = error;
    }
    return files;
}

// The folder that holds `file`, its links resolved, and the file's own name
// beside it: the same pupil's file however it is named, while two pupils
// whose files are links to one file stay two.
fs::path file_key(const std::string& file) {
    std::error_code ec;
    const fs::path path(file);
    const fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
    return folder / path.filename();
}

// The name of the pupil whose file `key` is: its folder's name.
std::string pupil_name(const fs::path& key) {
    const fs::path folder = key.parent_path();
    const std::string name = folder.filename().string();
    return name.empty() ? folder.string() : name;
}

struct Reading {
    FileLayer& files;
    std::vector<Pupil>& pupils;
    std::vector<std::string>& messages;
    std::set<fs::path> seen;
    bool all = true;
};

// Read one pupil's file; `results` is the folder's results file to read
// as well when the history gives no answer ("" when there is none).
void read_pupil(Reading& r, const std::string& file, const std::string& results = {}) {
    const fs::path key = file_key(file);
    if (!r.seen.insert(key).second) return;
    Pupil p;
    p.name = pupil_name(key);
    p.source = file;
    bool whole = true;
    if (fs::path(file).filename() == kResultsFile) {
        whole = results_read(r.files, file, p, r.messages);
    } else {
        std::vector<std::string> told;
        const HistoryRead read = history_read(r.files, file, p, told);
        // An empty history (a full disk as it was made) tells nothing and
        // hides nothing; a damaged one is told about.
        if (!(read.empty && !results.empty())) {
            r.messages.insert(r.messages.end(), told.begin(), told.end());
            whole = history_read_whole(read);
        }
        if (read.answers == 0 && !results.empty()) {
            r.seen.insert(file_key(results));
            p.source = results;
            whole = results_read(r.files, results, p, r.messages) && whole;
        }
    }
    r.all = whole && r.all;
    // A file that is no history at all gives no pupil; one with bad lines
    // gives the pupil from its good lines.
    if (whole || pupil_run_count(p) > 0) r.pupils.push_back(std::move(p));
}

// Read the pupil's folder `folder` with its own `files`.
void read_folder_pupil(Reading& r, const FolderFiles& files) {
    if (!files.history.empty()) {
        read_pupil(r, files.history, files.results);
    } else {
        read_pupil(r, files.results);
    }
}

// The sub-folders of `folder`, by name; false with `error` set when it
// cannot be listed.
bool sub_folders(const std::string& folder, std::vector<std::string>& found, int& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error = errno;
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder_entry(folder, name);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) found.push_back(path);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return error == 0;
}

// Read the folder given as `arg`.
void read_folder(Reading& r, const std::string& arg) {
    const FolderFiles own = folder_files(arg);
    if (own.error != 0) {
        r.messages.push_back(
            path_message(arg, "kann nicht gelesen werden: " + error_reason(own.error)));
        r.all = false;
        return;
    }
    std::vector<std::string> folders;
    int list_error = 0;
    if (!sub_folders(arg, folders, list_error) && !own.any()) {
        r.messages.push_back(
            path_message(arg, "kann nicht gelesen werden: " + error_reason(list_error)));
        r.all = false;
        return;
    }
    // The sub-folders that hold a pupil's file, and those that cannot be
    // looked into, which may be pupils' folders.
    std::vector<FolderFiles> pupils;
    for (const std::string& folder : folders) {
        FolderFiles files = folder_files(folder);
        if (files.error != 0) {
            r.messages.push_back(
                path_message(folder, "kann nicht gelesen werden: " + error_reason(files.error)));
            r.all = false;
        } else if (files.any()) {
            pupils.push_back(std::move(files));
        }
    }
    if (pupils.empty()) {
        if (own.any()) {
            read_folder_pupil(r, own);
        } else if (r.all) {
            r.messages.push_back(path_message(
                arg, "weder " + std::string(kHistoryFile) + " noch " + std::string(kResultsFile) +
                         " gefunden, auch nicht in einem Unterordner"));
            r.all = false;
        }
        return;
    }
    // A class folder's own files belong to no pupil of it: named, not read.
    for (const std::string& stray : {own.history, own.results}) {
        if (stray.empty()) continue;
        r.messages.push_back(path_message(
            stray,
            "nicht gelesen: " + arg +
                " ist ein Klassenordner; die Dateien eines Kindes gehören in seinen Ordner"));
        r.all = false;
    }
    for (const FolderFiles& files : pupils) read_folder_pupil(r, files);
}

}  // namespace

bool report_read(FileLayer& files, const std::vector<std::string>& paths,
                 std::vector<Pupil>& pupils, std::vector<std::string>& messages) {
    Reading r{files, pupils, messages, {}, true};
    for (const std::string& arg : paths) {
        struct stat info {};
        if (::stat(arg.c_str(), &info) != 0) {
            const int error = errno;
            r.messages.push_back(
                path_message(arg, error == ENOENT && entry_error(arg) == ENOENT
                                      ? "gibt es nicht"
                                      : "kann nicht gelesen werden: " + error_reason(error)));
            r.all = false;
        } else if (S_ISDIR(info.st_mode)) {
            read_folder(r, arg);
        } else {
            read_pupil(r, arg);
        }
    }
    std::stable_sort(pupils.begin(), pupils.end(),
                     [](const Pupil& a, const Pupil& b) { return name_before(a.name, b.name); });
    return r.all;
}

}  // namespace zolm::report
