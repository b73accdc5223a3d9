// Print the program's own screens as plain text, for the README: the main
// menu, a drill screen after a few answers, and the run summary. The run is
// scripted: every task is answered right after two seconds, one wrong.
#include <cstdio>
#include <string>

#include "harness/drill_pupil.hpp"
#include "harness/scripted_platform.hpp"

namespace {

using namespace zolm;
using namespace zolm::test;

// The screen as 25 lines, each cut after its last non-blank glyph.
std::string screen_lines(const Harness& h) {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        std::string line = h.row(r);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

// The screen at the wait where `stop` first says so.
void show(const char* title, std::initializer_list<Key> keys,
          const std::function<bool(const DrillState&, int)>& stop) {
    Harness h;
    h.keys(keys);
    int answers = 0;
    pupil_install(h, Pupil{.answer =
                               [&](const DrillState& d) {
                                   if (stop(d, answers)) return Keys{script_end()};
                                   ++answers;
                                   return answers == 2 ? answer_wrong(d, 4.5)
                                                       : answer_right(d, 2.25);
                               },
                           .summary = [&](const DrillState&) { return Keys{script_end()}; }});
    h.run();
    std::printf("%s\n```\n%s```\n\n", title, screen_lines(h).c_str());
}

}  // namespace

int main() {
    show("Main menu", {}, [](const DrillState&, int) { return true; });
    show("Drill screen (multiplication 1, the fourth task)", {key_char('1'), key_char('1')},
         [](const DrillState&, int answers) { return answers == 3; });
    show("Run summary (division 1)", {key_char('2'), key_char('1')},
         [](const DrillState&, int) { return false; });
    return 0;
}
