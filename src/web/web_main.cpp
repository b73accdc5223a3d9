// Program entry in the browser: the page's storage, then the program on
// the page, keeping the answer history as the terminal program does. When
// the program ends, the page keeps the screen as the program last drew it
// and says that the program has ended, with its report and what the
// history lost.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "control/practice.hpp"
#include "control/program.hpp"
#include "history/history.hpp"
#include "web/web.hpp"

namespace {

// clang-format off
EM_JS(void, web_js_end, (int status, const char* report, const unsigned char* cells),
      { Module.zolmEnd(status, UTF8ToString(report), cells); });
// clang-format on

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

// Run the program on the page until it ends; the page then shows how.
void web_run(const zolm::PracticeOption& practice) {
    zolm::web_page_start();
    zolm::WebPlatform platform;
    zolm::WebFileLayer files;
    files.refused = !zolm::web_storage_open();
    zolm::History history;
    history.files = &files;  // each line goes to the page's storage as it is appended
    auto program = std::make_unique<zolm::Program>(platform, files);
    program->history = &history;
    program->practice = practice;
    zolm::ProgramEnd end;
    try {
        end = zolm::program_run(*program);
    } catch (const std::exception& e) {
        end = zolm::ProgramEnd{1, std::string("unerwarteter Fehler: ") + e.what()};
    }
    std::string report = end.report;
    if (const std::string lost = zolm::history_report(history); !lost.empty())
        report += (report.empty() ? "" : " ") + lost;
    web_js_end(end.status, report.c_str(), zolm::web_cells(program->console.screen));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        web_run(web_practice(argc, argv));
    } catch (...) {
        // Not even the program could be set up: there is no screen to keep.
        web_js_end(1, "unerwarteter Fehler", nullptr);
    }
    return 0;
}
