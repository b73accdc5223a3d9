// The page as a file: written as the program writes its results file, so
// that the old page stays whole until the new one is complete, and never
// over a pupil's file or another input of the report.
#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "files/file_layer.hpp"
#include "history/history.hpp"
#include "report/report_output.hpp"
#include "text/error_reason.hpp"

namespace zolm::report {

namespace {

// True when `a` and `b` are the same name apart from the case of ASCII
// letters, as a medium of a school computer may well take them.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// `path` as a full name from the folder `here` (a full name), without
// ".", ".." and doubled "/": one name however the path is written, as far
// as the names alone tell.
std::string full_name(const std::string& path, const std::string& here) {
    const std::string whole = path.starts_with('/') ? path : here + "/" + path;
    std::vector<std::string_view> parts;
    std::string_view rest = whole;
    while (!rest.empty()) {
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string out;
    for (const std::string_view part : parts) out += "/" + std::string(part);
    return out.empty() ? "/" : out;
}

// True when `a` and `b` name the same file: the same full name, or the
// same file on the same device.
bool same_file(FileLayer& files, const std::string& a, const std::string& b) {
    std::string here;
    if (files.resolve(".", here) == 0 && full_name(a, here) == full_name(b, here)) return true;
    FilePlace place_a;
    FilePlace place_b;
    return files.locate(a, true, place_a) == 0 && files.locate(b, true, place_b) == 0 &&
           place_a.device == place_b.device && place_a.node == place_b.node;
}

// The status of a file call that failed with the errno value `error`.
Status file_failed(int error) { return status_failed(error, error_reason(error)); }

}  // namespace

Status report_output_refused(FileLayer& files, const std::string& output,
                             const std::vector<std::string>& inputs) {
    const std::string name = output.substr(output.rfind('/') + 1);
    for (const std::string_view pupils_file : {kHistoryFile, std::string_view("ZOLM.TXT")}) {
        if (same_name(name, pupils_file))
            return status_failed(
                kStatusRefused,
                "--html " + output + ": " + std::string(pupils_file) +
                    " ist die Datei eines Kindes, kein Bericht; sie wird nie überschrieben");
    }
    for (const std::string& input : inputs) {
        if (same_file(files, output, input))
            return status_failed(
                kStatusRefused,
                "--html " + output + ": das ist eine der Eingaben, sie wird nicht überschrieben");
    }
    return status_ok();
}

Status report_file_start(FileLayer& files, const std::string& name, ReportFile& f) {
    f.files = &files;
    f.name = name;
    FileFacts old;
    if (const int error = files.inspect(name, old); error != 0) return file_failed(error);
    if (old.kind == FileKind::directory) return file_failed(EISDIR);
    if (old.kind == FileKind::other) return file_failed(ENXIO);
    if (const int error = files.create_new(name, old, f.file, f.made); error != 0)
        return file_failed(error);
    return status_ok();
}

void report_file_add(ReportFile& f, std::string_view bytes) {
    if (f.error != 0) return;
    std::size_t stored = 0;
    f.error = f.files->write(f.file, bytes.data(), bytes.size(), stored);
    // A write that stores less and gives no reason has run out of room.
    if (f.error == 0 && stored != bytes.size()) f.error = ENOSPC;
}

Status report_file_end(ReportFile& f, bool keep) {
    int error = f.error;
    if (error == 0) error = f.files->sync(f.file);
    const int closed = f.files->close(f.file);
    if (error == 0) error = closed;
    if (error == 0 && keep) error = f.files->replace(f.made, f.name);
    if (error != 0 || !keep) {
        f.files->remove(f.made);
        return error != 0 ? file_failed(error) : status_ok();
    }
    return status_ok();
}

Status report_write_file(FileLayer& files, const std::string& name, std::string_view bytes) {
    ReportFile f;
    if (Status failed = report_file_start(files, name, f); !failed.ok()) return failed;
    report_file_add(f, bytes);
    return report_file_end(f, true);
}

}  // namespace zolm::report
