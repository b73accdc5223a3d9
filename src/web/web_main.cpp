// Program entry in the browser: the page's storage, then the program on
// the page, keeping the answer history as the terminal program does. When
// the program ends, the page keeps the screen as the program last drew it
// and says that the program has ended, with its report and what the
// history lost.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>

#include "control/program.hpp"
#include "history/history.hpp"
#include "web/web.hpp"

namespace {

// clang-format off
EM_JS(void, web_js_end, (int status, const char* report, const unsigned char* cells),
      { Module.zolmEnd(status, UTF8ToString(report), cells); });
// clang-format on

// Run the program on the page until it ends; the page then shows how.
void web_run() {
    zolm::web_page_start();
    zolm::WebPlatform platform;
    zolm::WebFileLayer files;
    files.refused = !zolm::web_storage_open();
    zolm::History history;
    auto program = std::make_unique<zolm::Program>(platform, files);
    program->history = &history;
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

int main() {
    try {
        web_run();
    } catch (...) {
        // Not even the program could be set up: there is no screen to keep.
        web_js_end(1, "unerwarteter Fehler", nullptr);
    }
    return 0;
}
