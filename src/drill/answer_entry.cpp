// The typed text holds 0 to 2 digits; the echo starts in column 35 of
// row 15, inside the answer box (inner columns 33 to 37).
#include "drill/answer_entry.hpp"

#include "drill/drill_screen.hpp"
#include "drill/drill_state.hpp"
#include "platform/console.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

constexpr int kEchoRow = 15;
constexpr int kEchoColumn = 35;

// The correct answer of the current task as digits without blanks: "12".
std::string answer_correct_text(const DrillState& d) {
    const int answer = drill_task(d, d.current).answer;
    std::string text = number_to_text(answer);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// The entry left without an answer: by ESC, or by the end event `e`.
Answer answer_left(const KeyEvent& e) {
    if (event_ends(e)) return {Answer::Kind::end, {}, e.signal};
    return {Answer::Kind::esc, {}, 0};
}

}  // namespace

Answer answer_entry(Console& c, const DrillState& d) {
    const std::string correct = answer_correct_text(d);
    std::string typed;
    for (;;) {
        // First position.
        KeyEvent event;
        do {
            event = console_key(c);
            if (event_ends(event) || event.key == kKeyEsc) return answer_left(event);
        } while (!key_is_digit(event.key, '1'));
        screen_locate(c.screen, kEchoRow, kEchoColumn);
        typed = std::string(1, event.key.ch);
        screen_print(c.screen, typed, false);
        if (typed.size() == correct.size()) break;

        // Second position.
        for (;;) {
            event = console_key(c);
            if (event_ends(event) || event.key == kKeyEsc) return answer_left(event);
            const Key key = event.key;
            if (key_is_digit(key, '0')) {
                typed += key.ch;
                break;
            }
            if (key == kKeyEnter) break;
            if (key == kKeyBackspace) {
                typed.clear();
                drill_screen_clear_answer(c.screen);
                break;
            }
        }
        if (!typed.empty()) break;
    }
    screen_locate(c.screen, kEchoRow, kEchoColumn);
    screen_print(c.screen, typed, true);
    return {Answer::Kind::typed, typed, 0};
}

}  // namespace zolm
