// The typed text holds 0 to 2 digits; the echo starts in column 35 of
// row 15, inside the answer box (inner columns 33 to 37).
#include "drill/answer_entry.hpp"

#include "grid/console.hpp"
#include "text/numbers.hpp"
#include "control/program.hpp"
#include "drill/drill_key.hpp"
#include "results/results_file.hpp"

namespace zolm {

namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kBackspace = "\b";
constexpr int kEchoRow = 15;
constexpr int kEchoColumn = 35;

// ESC in the entry: save what the run has so far and start over.
[[noreturn]] void answer_abandon(Program& p) {
    results_file_write(p);
    start_over();
}

// The correct answer of the current task as digits without blanks: "12".
std::string answer_correct_text(const Program& p) {
    const int answer = p.drill.tasks[static_cast<std::size_t>(p.drill.current)].answer;
    std::string text = number_to_text(static_cast<float>(answer));
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

}  // namespace

bool answer_is_digit(std::string_view key, char low) {
    return key.size() == 1 && key[0] >= low && key[0] <= '9';
}

std::string answer_entry(Program& p) {
    Console& c = p.console;
    const std::string correct = answer_correct_text(p);
    std::string typed;
    for (;;) {
        // First position.
        std::string key;
        do {
            key = drill_key(p, DrillWait::answer);
            if (key == kEsc) answer_abandon(p);
        } while (!answer_is_digit(key, '1'));
        console_locate(c, kEchoRow, kEchoColumn);
        console_print(c, key);
        typed = key;
        if (typed.size() == correct.size()) break;

        // Second position.
        for (;;) {
            key = drill_key(p, DrillWait::answer);
            if (key == kEsc) answer_abandon(p);
            if (answer_is_digit(key, '0')) {
                typed += key;
                break;
            }
            if (key == kEnter) break;
            if (key == kBackspace) {
                typed.clear();
                console_locate(c, kEchoRow, 32);
                console_print(c, "│     │", true);
                break;
            }
        }
        if (!typed.empty()) break;
    }
    console_locate(c, kEchoRow, kEchoColumn);
    console_print(c, typed, true);
    return typed;
}

}  // namespace zolm
