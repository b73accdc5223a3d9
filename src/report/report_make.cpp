// A report made pupil by pupil. The head with the class overview comes
// first but is known only once every pupil is read, so the pupils' parts
// wait in a spool: an unnamed temporary file (private to this process and
// gone with it, however it ends), with at most one block in memory. Where
// no such file can be made, or the medium fills, the rest waits in memory;
// nothing written to the spool is lost, since every block is either wholly
// in the file or still in memory.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "report/report_output.hpp"
#include "report/report_paths.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kSpoolBlock = std::size_t{1} << 16;

struct Spool {
    std::FILE* file = nullptr;  // nullptr when none is made yet or none could be
    bool failed = false;        // no file could be made or written: all stays in memory
    std::uint64_t stored = 0;   // bytes in the file
    std::string kept;           // bytes after those
};

// Write `bytes` to the spool's file; false (and nothing more to it) when
// not all of them could be.
bool spool_store(Spool& s, std::string_view bytes) {
    const int fd = fileno(s.file);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size()) {
        s.stored += done;
        return true;
    }
    // Cut what went in part back off, so that the file holds whole blocks.
    if (::ftruncate(fd, static_cast<off_t>(s.stored)) != 0 ||
        ::lseek(fd, static_cast<off_t>(s.stored), SEEK_SET) < 0)
        s.failed = true;
    return false;
}

void spool_add(Spool& s, std::string_view bytes) {
    s.kept.append(bytes);
    if (s.failed || s.kept.size() < kSpoolBlock) return;
    if (s.file == nullptr) s.file = std::tmpfile();
    if (s.file == nullptr || !spool_store(s, s.kept)) {
        s.failed = true;
        return;
    }
    s.kept.clear();
}

// Hand the spool's bytes to `out` in order, and close its file; false
// when the file could not be read back whole.
bool spool_drain(Spool& s, const std::function<void(std::string_view)>& out) {
    std::uint64_t at = 0;
    if (s.file != nullptr) {
        const int fd = fileno(s.file);
        std::string block(kSpoolBlock, '\0');
        while (at < s.stored) {
            const ssize_t n = ::pread(fd, block.data(), block.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out(std::string_view(block.data(), static_cast<std::size_t>(n)));
            at += static_cast<std::uint64_t>(n);
        }
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (at < s.stored) return false;
    if (!s.kept.empty()) out(s.kept);
    return true;
}

}  // namespace

ReportMade report_make(FileLayer& files, const std::vector<std::string>& paths, ReportForm form,
                       const ReportContext& at, const std::function<void(std::string_view)>& out,
                       std::vector<std::string>& messages) {
    ClassFigures c;
    Spool spool;
    const bool colour = form == ReportForm::text_colour;
    ReportMade made;
    made.all = report_read_each(
        files, paths, at.today,
        [&](Pupil& p) {
            class_add(c, p, at.today);
            spool_add(spool, form == ReportForm::html ? report_html_pupil(p, at)
                                                      : report_text_pupil(p, colour, at));
        },
        messages);
    made.pupils = c.rows.size();
    if (made.pupils == 0) {
        if (spool.file != nullptr) std::fclose(spool.file);
        return made;
    }
    out(form == ReportForm::html ? report_html_head(c, at) : report_text_head(c, colour, at));
    made.whole = spool_drain(spool, out);
    if (form == ReportForm::html) out(report_html_tail());
    return made;
}

}  // namespace zolm::report
