// A signal that ends the program during a drill run (Ctrl+C, Ctrl+\, the
// terminal gone, the program told to stop): the run's results are saved as
// ESC would save them, and the program ends with 128 plus the signal.
#include <gtest/gtest.h>

#include <csignal>

#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {
namespace {

struct SignalCase {
    std::string name;
    std::string at;  // "first", "second", "prompt", "summary"
    int signal;
    bool right_before;  // one task answered right before the signal
    bool saved;
};

TEST(DrillSignal, SavesTheRunAsEscWouldAndEndsWithTheSignal) {
    const SignalCase cases[] = {
        {"hang-up in the answer entry", "first", SIGHUP, true, true},
        {"terminate in the answer entry", "first", SIGTERM, true, true},
        {"hang-up after a first digit", "second", SIGHUP, true, true},
        {"interrupt in the answer entry", "first", SIGINT, true, true},
        {"quit in the answer entry", "first", SIGQUIT, true, true},
        {"hang-up before any right answer", "first", SIGHUP, false, false},
        {"hang-up at the after-task prompt", "prompt", SIGHUP, true, true},
        {"interrupt at the after-task prompt", "prompt", SIGINT, true, true},
        {"interrupt before any right answer", "first", SIGINT, false, false},
        {"hang-up at the summary", "summary", SIGHUP, true, true},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FaultFileLayer layer;
        Harness h(&layer);
        h.write_file("ZOLM.TXT", "old\r\n");
        // Division set 2: every answer has one digit, except in "second",
        // which uses multiplication set 2, where every answer has two.
        h.keys(c.at == "second" ? std::initializer_list<Key>{key_char('1'), key_char('2')}
                                : std::initializer_list<Key>{key_char('2'), key_char('2')});
        int answers = 0;
        const ScriptedKey signal{{}, 1.0, c.signal};
        pupil_install(h, {.answer = [&](const DrillState& d) -> Keys {
                              if (c.at == "summary") return answer_right(d, 1.0);
                              if (answers++ == 0)
                                  return c.right_before ? answer_right(d, 2.0)
                                                        : answer_wrong(d, 2.0);
                              if (c.at == "first") return Keys{signal};
                              if (c.at == "second") return Keys{{key_char('1'), 1.0}, signal};
                              return Keys{{kKeyEsc}};
                          },
                          .prompt = [&](const DrillState&) -> Keys {
                              if (c.at == "prompt") return Keys{signal};
                              return Keys{{kKeyEnter}};
                          },
                          .summary = [&](const DrillState&) { return Keys{signal}; }});
        EXPECT_TRUE(h.run());
        EXPECT_EQ(h.end.status, 128 + c.signal);
        const std::string file = h.file("ZOLM.TXT");
        if (!c.saved) {
            EXPECT_EQ(file, "old\r\n");
            continue;
        }
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 38);
        // Written once: at the summary the run had already saved itself.
        EXPECT_EQ(layer.count(FileCall::create_new), 1);
        if (c.at == "prompt") {
            EXPECT_EQ(h.text(25, 1, 9), std::string(9, ' '));  // the last time blanked
        }
    }
}

}  // namespace
}  // namespace zolm::test
