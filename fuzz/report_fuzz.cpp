// Feeds arbitrary bytes to zolm-report's readers as a file in memory: the
// history reader and the results file reader, each into a pupil that both
// outputs then show. Beyond not crashing, it checks that every answer
// handed on is one a history can hold, that the reading counts no more
// answers than lines, that the outputs carry none of the bytes that steer
// a terminal, and that a huge file costs only a few reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness/fault_file_layer.hpp"
#include "history/history_read.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "report/report_pupil_files.hpp"

namespace {

// True when `a` is an answer a history line can give.
bool answer_fits(const zolm::HistoryAnswer& a) {
    const bool times = a.operation == zolm::Operation::times;
    if (a.ms > 99000 || a.typed > 99 || a.nr < 1) return false;
    if (times) return a.first >= 2 && a.first <= 9 && a.second >= 2 && a.second <= 9;
    return a.second >= 2 && a.second <= 9 && a.first % a.second == 0 && a.first / a.second >= 2 &&
           a.first / a.second <= 9;
}

// True when `text` holds an escape or a C1 control in UTF-8.
bool steers(std::string_view text) {
    return text.find('\x1b') != std::string_view::npos ||
           text.find("\xc2\x9b") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zolm;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    test::MemoryFiles memory;
    memory.put("ZOLM-VERLAUF.CSV", bytes);
    memory.put("ZOLM.TXT", bytes);
    test::FaultFileLayer layer(memory);

    std::vector<report::Pupil> pupils(2);
    pupils[0].name = bytes.substr(0, 16);
    pupils[0].source = bytes.substr(0, 40);
    std::vector<std::string> messages;
    long answers = 0;
    const HistoryRead read =
        history_read_file(layer, "ZOLM-VERLAUF.CSV", [&](const HistoryAnswer& a) {
            if (!answer_fits(a)) std::abort();
            ++answers;
            report::pupil_add(pupils[0], a);
        });
    if (read.answers != answers || answers > read.lines) std::abort();
    if (read.damaged.count + read.cut.count + answers > read.lines) std::abort();
    if (layer.count(test::FileCall::read) > static_cast<long long>(size / 65536) + 2) std::abort();
    report::history_read(layer, "ZOLM-VERLAUF.CSV", pupils[0], messages);
    report::results_read(layer, "ZOLM.TXT", pupils[1], messages);
    if (layer.count(test::FileCall::open_read) != layer.count(test::FileCall::close)) std::abort();

    const std::string text =
        report::report_text(pupils, false, {learning::day_of(2026, 3, 9), "Klasse"});
    if (steers(text)) std::abort();
    for (const std::string& m : messages)
        if (steers(report::report_printable(m))) std::abort();
    const std::string page = report::report_html(pupils, {learning::day_of(2026, 3, 9), "Klasse"});
    if (page.find("<script") != std::string::npos) std::abort();
    return 0;
}
