// A scripted platform: a list of keys, each with how far the clock moves
// before it arrives, and a clock that stands still otherwise. A harness
// runs the whole program over it in a scratch directory and reads the grid
// back, text and colours, cell by cell.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "platform/platform.hpp"

namespace zolm::test {

// A script ends as the terminal going away ends the program: its waits
// bring the end event of a hang-up from then on.
inline constexpr int kScriptEndSignal = SIGHUP;

// A key of a script, as the keyboard delivers it (platform/key.hpp).
struct ScriptedKey {
    Key key{};
    double advance = 0;  // seconds the clock moves before the key arrives
    int signal = 0;      // when not 0: the wait brings the end event of this signal instead
    bool ahead = false;  // typed before the wait it meets: a wait for a new key leaves it queued
    bool last = false;   // the script's end: no key; this and every later wait bring the end
};

// The end of a script, for `next` to return.
inline ScriptedKey script_end() { return {{}, 0, 0, false, true}; }

struct ScriptedPlatform : Platform {
    std::deque<ScriptedKey> keys;
    // Asked for the next key when `keys` has run out; it may queue more keys
    // itself, or return script_end(). Without it the script ends there.
    std::function<ScriptedKey(const Screen&)> next;
    LocalTime start{1993, 6, 15, 10, 0, 0, 0};
    long long elapsed = 0;  // hundredths since `start`
    int waits = 0;
    long long readings = 0;     // clock readings taken
    int ended = 0;              // the ending signal that a wait brought, once one has
    int waits_after_end = 0;    // waits after that one: a loop that missed the end
    bool ran_out = false;       // the script came to its end
    std::vector<Screen> shown;  // the screen at every key wait, when recording
    bool record = false;
    // The lowest and highest stack address seen at a key wait: starting
    // over must not let call depth pile up.
    std::uintptr_t stack_low = UINTPTR_MAX;
    std::uintptr_t stack_high = 0;

    KeyEvent wait_key(const Screen& screen) override;
    KeyEvent wait_new_key(const Screen& screen) override;
    LocalTime local_time() override;

    // Note a key wait on `screen`, then hand out the key: the first queued
    // one, or with `new_only` the first one not typed ahead. Once a wait
    // has brought the end, every later one brings it again.
    KeyEvent scripted_wait(const Screen& screen, bool new_only);

    // Move the clock forward.
    void advance(double seconds);

    // The clock reading `seconds` from now, without moving the clock.
    float clock_after(double seconds);
};

// The whole program over a scripted platform, in a fresh scratch directory
// that is the current directory while the harness lives.
struct Harness {
    explicit Harness(FileLayer* layer = nullptr);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Queue keys that arrive with no clock movement.
    Harness& keys(std::initializer_list<Key> ks);
    // Queue one key that arrives `advance` seconds after the previous event.
    Harness& key(Key k, double advance = 0);
    // Queue a key that is typed ahead of the wait it meets.
    Harness& typed_ahead(Key k);
    // Queue a signal that arrives `advance` seconds after the previous event.
    Harness& signal(int signo, double advance = 0);

    // Run the program until it ends: true when it ended before the script
    // ran out. A script that runs out ends the program as a hang-up does.
    bool run();

    // Row `row` as UTF-8 glyphs (80 columns).
    std::string row(int row) const;
    // Columns from..to of `row` as UTF-8 glyphs.
    std::string text(int row, int from, int to) const;
    // Foreground colours of columns from..to of `row`, one hex digit each.
    std::string fg(int row, int from, int to) const;
    // Background colours of columns from..to of `row`.
    std::string bg(int row, int from, int to) const;
    // The whole screen as 25 lines of glyphs.
    std::string screen_text() const;
    // The bytes of a file in the scratch directory ("" if missing).
    std::string file(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;

    ScratchFolder scratch{ScratchFolder::Enter::yes, "zolm-test"};
    const std::filesystem::path& dir = scratch.path;
    ScriptedPlatform platform;
    std::unique_ptr<Program> program;
    ProgramEnd end{-1, {}};
};

}  // namespace zolm::test
