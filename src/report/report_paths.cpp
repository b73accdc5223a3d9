// The layout of pupils' folders. A folder is a class folder when some of
// its sub-folders hold a pupil's file, else a pupil's folder when it holds
// one itself; nothing is left out without a word: a sub-folder that cannot
// be looked into, and the files of a class folder itself, are named.
//
// A history downloaded from the page, ZOLM-VERLAUF-<Name>.CSV (also with a
// browser's " (1)" before the ".CSV"), names its pupil wherever it lies;
// any other file is named after its folder. The files found are read pupil
// by pupil, the files of names that are one pupil (`name_fold`) together:
// their answers are gathered, put in time order and each kept once, which
// holds only that one pupil's answers in memory at a time.
#include "report/report_paths.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "files/file_layer.hpp"
#include "history/history.hpp"
#include "report/report_format.hpp"
#include "report/report_pupil_files.hpp"
#include "text/error_reason.hpp"
#include "text/name_fold.hpp"

namespace zolm::report {

namespace {

constexpr std::string_view kResultsFile = "ZOLM.TXT";

// "zolm-report: PATH: text".
std::string path_message(const std::string& path, const std::string& text) {
    return "zolm-report: " + path + ": " + text;
}

// Whether `path` names an entry, a link not followed: 0 when it does,
// ENOENT when it does not, or why it cannot be told.
int entry_error(FileLayer& layer, const std::string& path) {
    FilePlace place;
    return layer.locate(path, false, place);
}

// `folder`/`name`, without a doubled "/".
std::string folder_entry(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace

std::optional<std::string> history_file_pupil(std::string_view file) {
    constexpr std::string_view kLead = kNamedHistory.substr(0, kNamedHistory.find('*'));
    constexpr std::string_view kEnd = kNamedHistory.substr(kNamedHistory.find('*') + 1);
    const auto same_letters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) ==
                   std::toupper(static_cast<unsigned char>(y));
        });
    };
    if (file.size() <= kLead.size() + kEnd.size() ||
        !same_letters(file.substr(0, kLead.size()), kLead) ||
        !same_letters(file.substr(file.size() - kEnd.size()), kEnd))
        return std::nullopt;
    std::string_view name = file.substr(kLead.size(), file.size() - kLead.size() - kEnd.size());
    // A browser's second copy: " (1)", " (2)", ...
    if (name.size() >= 4 && name.back() == ')') {
        const std::size_t open = name.rfind(" (");
        const std::string_view number =
            open == std::string_view::npos ? "" : name.substr(open + 2, name.size() - open - 3);
        if (!number.empty() && std::all_of(number.begin(), number.end(),
                                           [](char ch) { return ch >= '0' && ch <= '9'; }))
            name = name.substr(0, open);
    }
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

namespace {

// A folder's own pupil files: the history and the results file, each
// empty when missing; `error` is why the folder could not be looked into.
// Its sub-folders, from the same listing; `list_error` is why it could not
// be listed.
struct FolderFiles {
    std::string history;
    std::string results;
    std::vector<std::string> named;  // histories that name their pupil, by name
    std::vector<std::string> folders;
    int error = 0;
    int list_error = 0;
    bool any() const { return !history.empty() || !results.empty() || !named.empty(); }
};

// What a folder holds: its sub-folders and the histories that name their
// pupil, each sorted; false with `error` set when it cannot be listed.
bool folder_list(FileLayer& layer, const std::string& folder, std::vector<std::string>& folders,
                 std::vector<std::string>& named, int& error) {
    std::vector<std::string> names;
    error = layer.list(folder, names);
    for (const std::string& name : names) {
        const std::string path = folder_entry(folder, name);
        FilePlace place;
        if (layer.locate(path, true, place) != 0) continue;
        if (place.kind == FileKind::directory) folders.push_back(path);
        if (place.kind == FileKind::regular && history_file_pupil(name)) named.push_back(path);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(named.begin(), named.end());
    return error == 0;
}

FolderFiles folder_files(FileLayer& layer, const std::string& folder) {
    FolderFiles files;
    for (const std::string_view name : {kHistoryFile, kResultsFile}) {
        const std::string path = folder_entry(folder, name);
        const int error = entry_error(layer, path);
        if (error == 0) (name == kHistoryFile ? files.history : files.results) = path;
        if (error != 0 && error != ENOENT && files.error == 0) files.error = error;
    }
    // A folder that can be looked into but not listed shows no named ones.
    folder_list(layer, folder, files.folders, files.named, files.list_error);
    return files;
}

// The part of `path` after its last "/".
std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder that holds `file`, its links resolved, and the file's own name
// beside it: the same pupil's file however it is named, while two pupils
// whose files are links to one file stay two.
std::string file_key(FileLayer& layer, const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : file.substr(0, slash);
    std::string key;
    if (layer.resolve(folder, key) != 0 || key.empty()) key = folder;
    if (key.back() != '/') key += '/';
    return key + std::string(base_name(file));
}

// The name of the pupil whose file `key` is: the one its file name gives,
// else its folder's name. A name that shows nothing (marks or blanks only)
// is no heading: the file's whole name stands for it, or the folder's path
// and a "/" (as for the root), with each mark on a dotted circle.
std::string pupil_name(const std::string& key) {
    const std::string_view file = base_name(key);
    if (std::optional<std::string> named = history_file_pupil(file)) {
        if (!name_unseen(*named)) return *named;
        constexpr std::size_t kLead = std::string_view("ZOLM-VERLAUF-").size();
        return std::string(file.substr(0, kLead)) + name_marks_shown(file.substr(kLead));
    }
    const std::string folder = key.substr(0, key.rfind('/'));
    const std::string_view name = base_name(folder);
    if (!name_unseen(name)) return std::string(name);
    return folder.substr(0, folder.size() - name.size()) + name_marks_shown(name) + "/";
}

// Whether `file` is named as a results file.
bool results_file(const std::string& file) { return base_name(file) == kResultsFile; }

// A pupil's file found: a history, with the results file of its folder to
// read when the history gives no answer ("" when there is none), or a
// results file alone.
struct Source {
    std::string file;
    std::string results;
    std::string name;
};

struct Reading {
    FileLayer& files;
    Day today;
    const std::function<void(Pupil&)>& pupil;
    std::vector<std::string>& messages;
    std::set<std::string> seen;
    std::vector<Source> sources;
    bool all = true;
};

// Take `file` as a pupil's file; `results` as in Source.
void add_source(Reading& r, const std::string& file, const std::string& results = {}) {
    const std::string key = file_key(r.files, file);
    if (!r.seen.insert(key).second) return;
    r.sources.push_back({file, results, pupil_name(key)});
}

// Read the history `s.file` with `answer` taking each answer; whether it
// was read whole, its damage told unless it is empty and the results file
// stands in for it.
bool read_history(Reading& r, const Source& s, long& answers,
                  const std::function<void(const HistoryAnswer&)>& answer) {
    std::vector<std::string> told;
    const HistoryRead read = history_read_each(r.files, s.file, answer, told);
    answers += read.answers;
    // An empty history (a full disk as it was made) tells nothing and
    // hides nothing; a damaged one is told about.
    if (read.empty && !s.results.empty()) return true;
    r.messages.insert(r.messages.end(), told.begin(), told.end());
    return history_read_whole(read);
}

// Read the results file `file` into `p`, as its source.
bool read_results(Reading& r, const std::string& file, Pupil& p) {
    r.seen.insert(file_key(r.files, file));
    p.source = file;
    return results_read(r.files, file, p, r.messages);
}

// Read the pupil of `group`, sources of one pupil: one file as it is
// written, several with their answers gathered into time order.
void read_pupil(Reading& r, const std::vector<const Source*>& group) {
    Pupil p;
    pupil_look_back(p, r.today);
    p.name = group.front()->name;
    p.source = group.front()->file;
    for (const Source* s : group) p.sources.push_back(s->file);
    bool whole = true;
    long answers = 0;
    std::vector<HistoryAnswer> gathered;
    const bool merge = group.size() > 1;
    for (const Source* s : group) {
        if (results_file(s->file)) continue;
        whole = read_history(r, *s, answers,
                             [&](const HistoryAnswer& a) {
                                 if (merge) {
                                     gathered.push_back(a);
                                 } else {
                                     pupil_add(p, a);
                                 }
                             }) &&
                whole;
    }
    if (merge) pupil_add_merged(p, gathered);
    if (answers == 0) {
        // The first results file that reads stands for the pupil.
        for (const Source* s : group) {
            const bool alone = results_file(s->file);
            const std::string& results = alone ? s->file : s->results;
            if (results.empty()) continue;
            const bool read = read_results(r, results, p);
            whole = read && whole;
            if (read) break;
        }
    }
    r.all = whole && r.all;
    // A file that is no history at all gives no pupil; one with bad lines
    // gives the pupil from its good lines.
    if (whole || pupil_run_count(p) > 0) r.pupil(p);
}

// Read the sources found, pupil by pupil, sorted by name as a German
// reader expects (`name_before`), pupils of one name in the order first
// found.
void read_sources(Reading& r) {
    std::vector<std::vector<const Source*>> groups;
    std::map<std::string, std::size_t> group_of;
    for (const Source& s : r.sources) {
        const auto [at, added] = group_of.try_emplace(name_fold(s.name), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(&s);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return name_before(a.front()->name, b.front()->name);
    });
    for (const auto& group : groups) read_pupil(r, group);
}

// Take the pupil's folder with its own `files`: the folder's pupil (when
// `own`) and the pupils named by their histories.
void add_folder_pupils(Reading& r, const FolderFiles& files, bool own = true) {
    if (own && !files.history.empty()) {
        add_source(r, files.history, files.results);
    } else if (own && !files.results.empty()) {
        add_source(r, files.results);
    }
    for (const std::string& named : files.named) add_source(r, named);
}

// Read the folder given as `arg`.
void read_folder(Reading& r, const std::string& arg) {
    const FolderFiles own = folder_files(r.files, arg);
    if (own.error != 0) {
        r.messages.push_back(
            path_message(arg, "kann nicht gelesen werden: " + error_reason(own.error)));
        r.all = false;
        return;
    }
    if (own.list_error != 0 && !own.any()) {
        r.messages.push_back(
            path_message(arg, "kann nicht gelesen werden: " + error_reason(own.list_error)));
        r.all = false;
        return;
    }
    // The sub-folders that hold a pupil's file, and those that cannot be
    // looked into, which may be pupils' folders.
    std::vector<FolderFiles> pupils;
    for (const std::string& folder : own.folders) {
        FolderFiles files = folder_files(r.files, folder);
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
            add_folder_pupils(r, own);
        } else if (r.all) {
            r.messages.push_back(path_message(
                arg, "weder " + std::string(kHistoryFile) + " noch " + std::string(kResultsFile) +
                         " gefunden, auch nicht in einem Unterordner"));
            r.all = false;
        }
        return;
    }
    // A class folder's own files belong to no pupil of it: named, not read.
    add_folder_pupils(r, own, false);
    for (const std::string& stray : {own.history, own.results}) {
        if (stray.empty()) continue;
        r.messages.push_back(path_message(
            stray,
            "nicht gelesen: " + arg +
                " ist ein Klassenordner; die Dateien eines Kindes gehören in seinen Ordner"));
        r.all = false;
    }
    for (const FolderFiles& files : pupils) add_folder_pupils(r, files);
}

}  // namespace

bool report_read_each(FileLayer& files, const std::vector<std::string>& paths, Day today,
                      const std::function<void(Pupil&)>& pupil,
                      std::vector<std::string>& messages) {
    Reading r{files, today, pupil, messages, {}, {}, true};
    for (const std::string& arg : paths) {
        FilePlace place;
        if (const int error = files.locate(arg, true, place); error != 0) {
            r.messages.push_back(
                path_message(arg, error == ENOENT && entry_error(files, arg) == ENOENT
                                      ? "gibt es nicht"
                                      : "kann nicht gelesen werden: " + error_reason(error)));
            r.all = false;
        } else if (place.kind == FileKind::directory) {
            read_folder(r, arg);
        } else {
            add_source(r, arg);
        }
    }
    read_sources(r);
    return r.all;
}

bool report_read(FileLayer& files, const std::vector<std::string>& paths, Day today,
                 std::vector<Pupil>& pupils, std::vector<std::string>& messages) {
    return report_read_each(
        files, paths, today, [&pupils](Pupil& p) { pupils.push_back(std::move(p)); }, messages);
}

}  // namespace zolm::report
