// Golden rows of the drill screen, shared by the tests that hold a drill
// run's screens cell for cell: the boxes, the rule above the status bar,
// its headers, and a whole screen compared with what is given of it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {

using Rows = std::map<int, std::string>;

inline const std::string kFirstHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │ ZOLM";
inline const std::string kHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │";
inline const std::string kValueRow =
    "         Sek.  │                           │  eingeben  │    ESC      │";

// The rule of half blocks on row 23.
inline std::string rule() {
    std::string r;
    for (int i = 0; i < 80; ++i) r += "▄";
    return r;
}

// A row's foreground: black, red in columns from..to.
inline std::string red(int from, int to) {
    std::string out(80, '0');
    for (int c = from; c <= to; ++c) out[static_cast<std::size_t>(c - 1)] = '4';
    return out;
}

// The boxes with `task` in the task box and `answer` typed.
inline Rows boxes(const std::string& task, const std::string& answer = "") {
    return {{7, golden_row({{30, "┌─────────┐"}})},
            {8, golden_row({{30, "│"}, {32, task}, {40, "│"}})},
            {9, golden_row({{30, "└─────────┘"}})},
            {14, golden_row({{32, "┌─────┐"}})},
            {15, golden_row({{32, "│"}, {35, answer}, {38, "│"}})},
            {16, golden_row({{32, "└─────┘"}})},
            {23, rule()}};
}

// Every row equals `rows` where given and is blank elsewhere, all on light
// grey; the foreground is black but where `fg` says otherwise.
inline void expect_screen(const Harness& h, const Rows& rows, const Rows& fg = {}) {
    for (int r = 1; r <= 25; ++r) {
        const auto it = rows.find(r);
        EXPECT_EQ(h.row(r), it == rows.end() ? golden_row({}) : it->second) << "row " << r;
        const auto colours = fg.find(r);
        EXPECT_EQ(h.fg(r, 1, 80), colours == fg.end() ? std::string(80, '0') : colours->second)
            << "row " << r;
        EXPECT_EQ(h.bg(r, 1, 80), std::string(80, '7')) << "row " << r;
    }
}

}  // namespace zolm::test
