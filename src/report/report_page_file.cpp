// The page as a file: written as the program writes its results file, so
// that the old page stays whole until the new one is complete, and never
// over a pupil's file or another input of the report.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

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

// True when `a` and `b` name the same file: the same path, or the same
// file on the same device.
bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path_a = fs::absolute(a, ec).lexically_normal();
    const fs::path path_b = fs::absolute(b, ec).lexically_normal();
    if (!ec && path_a == path_b) return true;
    struct stat info_a {};
    struct stat info_b {};
    return ::stat(a.c_str(), &info_a) == 0 && ::stat(b.c_str(), &info_b) == 0 &&
           info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

}  // namespace

std::string report_output_refused(const std::string& output,
                                  const std::vector<std::string>& inputs) {
    const std::string name = std::filesystem::path(output).filename().string();
    for (const std::string_view pupils_file : {kHistoryFile, std::string_view("ZOLM.TXT")}) {
        if (same_name(name, pupils_file))
            return "--html " + output + ": " + std::string(pupils_file) +
                   " ist die Datei eines Kindes, kein Bericht; sie wird nie überschrieben";
    }
    for (const std::string& input : inputs) {
        if (same_file(output, input))
            return "--html " + output + ": das ist eine der Eingaben, sie wird nicht überschrieben";
    }
    return {};
}

std::string report_write_file(FileLayer& files, const std::string& name, std::string_view bytes) {
    FileFacts old;
    if (const int error = files.inspect(name, old); error != 0) return error_reason(error);
    if (old.kind == FileKind::directory) return error_reason(EISDIR);
    if (old.kind == FileKind::other) return error_reason(ENXIO);
    FileHandle file = -1;
    std::string made;
    if (const int error = files.create_new(name, old, file, made); error != 0)
        return error_reason(error);
    std::size_t stored = 0;
    int error = files.write(file, bytes.data(), bytes.size(), stored);
    // A write that stores less and gives no reason has run out of room.
    if (error == 0 && stored != bytes.size()) error = ENOSPC;
    if (error == 0) error = files.sync(file);
    const int closed = files.close(file);
    if (error == 0) error = closed;
    if (error == 0) error = files.replace(made, name);
    if (error != 0) {
        files.remove(made);
        return error_reason(error);
    }
    return {};
}

}  // namespace zolm::report
