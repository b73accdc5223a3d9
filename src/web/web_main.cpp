// Program entry in the browser: the page's storage, then the program on
// the page, keeping the answer history as the terminal program does. When
// the program ends, the page keeps the screen as the program last drew it
// and says that the program has ended, with its report and what the
// history lost. With --bericht (zolm.html?bericht) the page is the
// teacher's report instead: zolm-report's own reading and page, over the
// class folder that page.js fills, made anew whenever the page asks.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/practice.hpp"
#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "history/history.hpp"
#include "learning/pupil_model.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "report/report_paths.hpp"
#include "report/report_sheet.hpp"
#include "text/name_fold.hpp"
#include "web/web.hpp"

namespace {

// clang-format off
EM_JS(void, web_js_end, (int status, const char* report, const unsigned char* cells),
      { Module.zolmEnd(status, UTF8ToString(report), cells); });
// The next report to make: the page fills `folder` and writes the report's
// title into `title` (at most `size` bytes); 1 for the report, 2 for the
// practice sheets of the same pupils, 0 once the page is done.
EM_ASYNC_JS(int, web_js_report_wait, (const char* folder, char* title, int size),
            { return await Module.zolmReportWait(UTF8ToString(folder), title, size); });
EM_JS(void, web_js_report_show, (const char* html, const char* messages),
      { Module.zolmReportShow(UTF8ToString(html), UTF8ToString(messages)); });
EM_JS(void, web_js_sheets_show, (const char* html), { Module.zolmSheetsShow(UTF8ToString(html)); });
// The rows of the table the chosen pupil's rounds are narrowed to, as
// --reihen=LISTE takes them, into `out` (at most `size` bytes); "" for all.
EM_JS(void, web_js_pupil_rows, (char* out, int size),
      { stringToUTF8(Module.zolmPupilRows(), out, size); });
// clang-format on

// The name that the page asks to fold.
std::string web_name;

// The report's folder in the in-memory file system: the class folders of the
// device's pupils ("geraet") and of the files added ("dateien"), the
// device's first, so that its pupils keep their spelling.
constexpr const char* kReportFolder = "/bericht";

// A text of the report that names a file of the report's folder, in the
// teacher's words: "dieses Gerät" for the files of the device's own
// pupils, "hinzugefügt: NAME" with the name the teacher's file came with
// for an added one (its own, or the folder's made from it), instead of the
// in-memory path; a message drops zolm-report's own name before it. The
// path ends at the first ": " after its folder, as a message goes on.
std::string web_report_words(std::string_view text) {
    constexpr std::string_view kProgram = "zolm-report: ";
    constexpr std::string_view kDevice = "/bericht/geraet/";
    constexpr std::string_view kAdded = "/bericht/dateien/";
    if (text.starts_with(kProgram)) text.remove_prefix(kProgram.size());
    const bool device = text.starts_with(kDevice);
    if (!device && !text.starts_with(kAdded)) return std::string(text);
    text.remove_prefix(device ? kDevice.size() : kAdded.size());
    const std::size_t slash = std::min(text.find('/'), text.size());
    const std::size_t end = std::min(text.find(": ", slash), text.size());
    const std::string_view folder = text.substr(0, slash);
    const std::string_view file =
        slash < end ? text.substr(slash + 1, end - slash - 1) : std::string_view{};
    const bool own_name = folder.size() > 1 && folder.front() == '+' &&
                          folder.find_first_not_of("0123456789", 1) == std::string_view::npos;
    const std::string place =
        device ? "dieses Gerät" : "hinzugefügt: " + std::string(own_name ? file : folder);
    return place + std::string(text.substr(end));
}

// Every place the pupil `p`'s files came from, in the teacher's words,
// each once: "dieses Gerät, hinzugefügt: ZOLM-VERLAUF-Anna (1).CSV".
std::string web_report_sources(const zolm::report::Pupil& p) {
    std::vector<std::string> places;
    for (const std::string& file : p.sources) {
        std::string place = web_report_words(file);
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
    }
    if (places.empty()) return web_report_words(p.source);
    std::string joined = places.front();
    for (std::size_t i = 1; i < places.size(); ++i) joined += ", " + places[i];
    return joined;
}

// The practice round as the page's address asks for it: page.js turns
// ?ueben and ?runde=N into the arguments --ueben and --runde=N; a size
// out of range keeps the usual one, as there is no command line to tell.
zolm::PracticeOption web_practice(int argc, char** argv) {
    zolm::PracticeOption practice;
    constexpr std::string_view kRunde = "--runde=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ueben") practice.offered = true;
        if (arg.starts_with(kRunde)) {
            if (const auto tasks = zolm::practice_tasks_parse(arg.substr(kRunde.size())))
                practice.tasks = *tasks;
        }
    }
    return practice;
}

// The teacher's report of the class folder, made each time the page asks:
// the page zolm-report --html writes, dated today by the page's clock, and
// what zolm-report would tell on its standard error, one line each.
void web_report() {
    zolm::WebPlatform platform;
    std::array<char, 256> title{};
    int asked = 0;
    while ((asked = web_js_report_wait(kReportFolder, title.data(),
                                       static_cast<int>(title.size()))) != 0) {
        std::vector<zolm::report::Pupil> pupils;
        std::vector<std::string> messages;
        std::vector<std::string> folders;
        for (const char* part : {"/geraet", "/dateien"}) {
            const std::string folder = std::string(kReportFolder) + part;
            zolm::FilePlace place;
            if (zolm::posix_file_layer().locate(folder, true, place) == 0)
                folders.push_back(folder);
        }
        const zolm::LocalTime now = platform.local_time();
        const zolm::report::ReportContext at{zolm::learning::day_of(now.year, now.month, now.day),
                                             title.data()};
        if (!folders.empty())
            zolm::report::report_read(zolm::posix_file_layer(), folders, at.today, pupils,
                                      messages);
        for (zolm::report::Pupil& pupil : pupils) pupil.source = web_report_sources(pupil);
        if (asked == 2) {
            web_js_sheets_show(pupils.empty() ? "" : zolm::report::sheet_html(pupils, at).c_str());
            continue;
        }
        const std::string html = pupils.empty() ? "" : zolm::report::report_html(pupils, at);
        std::string told;
        for (const std::string& m : messages)
            told += zolm::report::report_printable(web_report_words(m)) + "\n";
        web_js_report_show(html.c_str(), told.c_str());
    }
}

// Run the program on the page until it ends; the page then shows how.
void web_run(const zolm::PracticeOption& practice) {
    zolm::web_page_start();
    zolm::WebPlatform platform;
    zolm::WebFileLayer files;
    zolm::History history;
    history.files = &files;  // each line goes to the page's storage as it is appended
    auto program = std::make_unique<zolm::Program>(platform, files);
    // Storage that refuses would report a write-protected medium on the screen.
    platform.store_run = [&program, &files] {
        if (!files.refused) zolm::program_save_run_so_far(*program);
    };
    program->history = &history;
    program->practice = practice;
    // The first screen reads no file: it is shown while the storage opens
    // and the pupil is chosen, and no key reaches the program before. The
    // rows a teacher narrowed this pupil's rounds to are known then; anything
    // else than a list of rows narrows nothing.
    platform.before_first_key = [&program, &files] {
        files.refused = !zolm::web_storage_open();
        std::array<char, 64> rows{};
        web_js_pupil_rows(rows.data(), static_cast<int>(rows.size()));
        if (const auto scope = zolm::practice_rows_parse(rows.data()))
            program->practice.scope.rows = *scope;
    };
    const zolm::ProgramEnd end = zolm::program_run(*program);
    std::string report = end.report;
    if (const std::string lost = zolm::history_report(history); !lost.empty())
        report += (report.empty() ? "" : " ") + lost;
    web_js_end(end.status, report.c_str(), zolm::web_cells(program->console.screen));
}

}  // namespace

// The page folds pupils' names as zolm-report does: it writes a name into
// the buffer that web_name_buffer makes, then reads web_name_fold's key.
extern "C" EMSCRIPTEN_KEEPALIVE char* web_name_buffer(int size) {
    web_name.assign(static_cast<std::size_t>(std::max(size, 1)), '\0');
    return web_name.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_name_fold() {
    static std::string folded;
    folded = zolm::name_fold(web_name.c_str());
    return folded.c_str();
}

int main(int argc, char** argv) {
    zolm::web_page_names();
    if (argc > 1 && std::string_view(argv[1]) == "--bericht") {
        web_report();
        return 0;
    }
    web_run(web_practice(argc, argv));
    return 0;
}
