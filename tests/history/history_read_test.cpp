// Reading the answer history back: a line into its answer and why a line
// is refused, which lines are answers written only in part, and whole
// files streamed through the file layer: what is skipped, what ends the
// reading at once, and that reading goes on after a damaged stretch,
// passing over a sparse file's hole without reading it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "history/history.hpp"
#include "history/history_read.hpp"

namespace zolm::test {
namespace {

// Why `line` is no history line, "" when it is one; a failure must be the
// malformed line's, with a reason.
std::string parse_why(std::string_view line, HistoryAnswer& a) {
    // The caller's answer is filled in on success. When the line is refused, only the returned
    // reason counts, and no test here looks at the answer then.
    const Status parsed = history_parse_line(line, a);
    EXPECT_TRUE(parsed.ok() || parsed.code == kStatusMalformed) << parsed.code;
    // An empty reason and an accepted line must go together, since the callers take "" from this
    // helper as their only sign of success.
    EXPECT_EQ(parsed.ok(), parsed.reason.empty()) << parsed.reason;
    return parsed.reason;
}

const std::string kHeader = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n";
const std::string kGood = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";

TEST(HistoryLine, GoodLinesGiveTheirAnswer) {
    struct Case {
        const char* line;
        char kind;
        int number;
        std::uint32_t nr;
        Operation op;
        int first, second, typed;
        bool right;
        std::uint32_t ms;
    };
    // The rows cover what the format leaves open: a division may be written "24 / 6" or "24:6" and
    // gives the same answer, with the dividend as `first`. "U" and "U0" both give set number 0.
    // The largest values are here too, a nr of nine digits and 99000 ms. A wrong answer is a good
    // line as long as its `richtig` is 0.
    const Case cases[] = {
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3460", 'M', 3, 1, Operation::times, 6, 4, 24, true,
         3460},
        {"2026-12-23T14:05:07;M4;9;4x6;25;0;99000", 'M', 4, 9, Operation::times, 4, 6, 25, false,
         99000},
        {"2026-12-23T14:05:07;T1;2;24 / 6;4;1;0", 'T', 1, 2, Operation::divide, 24, 6, 4, true, 0},
        {"2026-12-23T14:05:07;T1;2;24:6;4;1;0", 'T', 1, 2, Operation::divide, 24, 6, 4, true, 0},
        {"2026-12-23T14:05:07;T3;123456789;81:9;8;0;10", 'T', 3, 123456789, Operation::divide, 81,
         9, 8, false, 10},
        {"2026-12-23T14:05:07;M1;1;9x2;1;0;500", 'M', 1, 1, Operation::times, 9, 2, 1, false, 500},
        {"2026-12-23T14:05:07;U;3;7x8;56;1;2000", 'U', 0, 3, Operation::times, 7, 8, 56, true,
         2000},
        {"2026-12-23T14:05:07;U0;4;56:8;7;1;2000", 'U', 0, 4, Operation::divide, 56, 8, 7, true,
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HistoryAnswer a;
        ASSERT_EQ(parse_why(c.line, a), "");
        // The run is the digits of the `lauf` field read as one number: 2026-12-23T14:05:07
        // becomes 20261223140507, which needs 64 bits.
        EXPECT_EQ(a.run, 20261223140507);
        EXPECT_EQ(a.set_kind, c.kind);
        EXPECT_EQ(a.set_number, c.number);
        EXPECT_EQ(a.nr, c.nr);
        EXPECT_EQ(a.operation, c.op);
        EXPECT_EQ(a.first, c.first);
        EXPECT_EQ(a.second, c.second);
        EXPECT_EQ(a.typed, c.typed);
        EXPECT_EQ(a.right, c.right);
        EXPECT_EQ(a.ms, c.ms);
    }
}

TEST(HistoryLine, BadLinesSayWhichField) {
    // Several rows sit just past a limit that a good line above still meets: a nr of ten digits
    // where nine are taken, 99001 ms where 99000 are. Others are sound field by field but
    // contradict each other, as a division in an M set, or 6x4 answered 25 and marked right. The
    // last row has its foreign letter in the ms field and must still be refused for the character,
    // not for the field.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-23T14:05:07;M3;1;6x4;24;1", "statt 7 Feldern stehen 6"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3460;x", "statt 7 Feldern stehen 8"},
        {"2026-12-23  14:05:07;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23T14:05;M3;1;6x4;24;1;3460;x", "statt 7 Feldern stehen 8"},
        {"23.12.2026T14:05;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"12/23/2026 14:05;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23 14:5;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23 14:05:7;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23 24:05;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"\"2026-12-23 14:05:07;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23 14:05:07;M3;\"1\"\";6x4;24;1;3460", "Feld nr"},
        {"2026-13-23T14:05:07;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23T14:05:07;M5;1;6x4;24;1;3460", "Feld reihe"},
        {"2026-12-23T14:05:07;T4;1;24:6;4;1;3460", "Feld reihe"},
        {"2026-12-23T14:05:07;U1;1;24:6;4;1;3460", "Feld reihe"},
        {"2026-12-23T14:05:07;M3;0;6x4;24;1;3460", "Feld nr"},
        {"2026-12-23T14:05:07;M3;x;6x4;24;1;3460", "Feld nr"},
        {"2026-12-23T14:05:07;M3;1234567890;6x4;24;1;3460", "Feld nr"},
        {"2026-12-23T14:05:07;M3;1;6x1;6;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;10x4;40;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;25:6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;T1;1;24/6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;T1;1;24 /6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;T1;1;24 / 36;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;U;1;10:1;10;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;T1;1;6x4;24;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M1;1;24:6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;6x4;;0;3460", "Feld antwort"},
        {"2026-12-23T14:05:07;M3;1;6x4;124;0;3460", "Feld antwort"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;2;3460", "Feld richtig ist weder"},
        {"2026-12-23T14:05:07;M3;1;6x4;25;1;3460", "Feld richtig passt nicht"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;0;3460", "Feld richtig passt nicht"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;99001", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3.46", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;34\xC3\xA4", "Zeichen"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        HistoryAnswer a;
        const std::string why = parse_why(line, a);
        // The expected text is only a part of the reason, so the wording around it may change
        // without breaking the table.
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
}

// A history a teacher opened in a spreadsheet and saved back as CSV: each
// form it writes the line in is the same answer of the same run, as the
// program writes it.
TEST(HistoryLine, TheFormsSpreadsheetsWriteBackAreTheSameAnswer) {
    // The program's own form of the line is the yardstick, and each form below is compared with
    // what it gives. Its seconds are 00, so the forms that leave the seconds out can name the same
    // run.
    HistoryAnswer own;
    ASSERT_EQ(parse_why("2026-11-09T08:20:00;M1;3;7x3;22;0;2500", own), "");
    // The forms differ in quotes around any of the fields, a blank instead of the T, missing
    // seconds, an hour of one digit, and the day written first. Both 9.11.2026 and 09.11.2026 are
    // the ninth of November.
    const char* forms[] = {
        "\"2026-11-09 08:20:00\";M1;\"3\";7x3;\"22\";\"0\";\"2500\"",  // Calc, not as shown
        "\"2026-11-09T08:20:00\";M1;\"3\";7x3;\"22\";\"0\";\"2500\"",
        "2026-11-09 08:20:00;M1;3;7x3;22;0;2500",
        "2026-11-09 08:20;M1;3;7x3;22;0;2500",  // the seconds not shown
        "2026-11-09T08:20;M1;3;7x3;22;0;2500",
        "2026-11-09 8:20;M1;3;7x3;22;0;2500",
        "09.11.2026 08:20;M1;3;7x3;22;0;2500",  // as German spreadsheets show it
        "9.11.2026 08:20:00;M1;3;7x3;22;0;2500",
        "\"09.11.2026 8:20\";\"M1\";3;\"7x3\";22;0;2500",
    };
    for (const char* line : forms) {
        SCOPED_TRACE(line);
        HistoryAnswer a;
        EXPECT_EQ(parse_why(line, a), "");
        EXPECT_EQ(a.run, own.run);
        EXPECT_EQ(
            std::tie(a.set_kind, a.set_number, a.nr, a.first, a.second, a.typed, a.right, a.ms),
            std::tie(own.set_kind, own.set_number, own.nr, own.first, own.second, own.typed,
                     own.right, own.ms));
        // The quick reading has to turn these forms down, although the full one takes them. A
        // caller that tries the quick one first must therefore fall back on the full one before it
        // calls a line bad.
        EXPECT_FALSE(history_parse_written(line, a)) << "only the program's own form is quick";
    }
    // All forms above mean second 00, so they can't show that written seconds survive. Here
    // 08:20:59 must end the run in 59.
    HistoryAnswer seconds;
    ASSERT_EQ(parse_why("2026-11-09 08:20:59;M1;3;7x3;22;0;2500", seconds), "");
    EXPECT_EQ(seconds.run, 20261109082059);
}

TEST(HistoryLine, AByteOutsideAsciiTextIsFoundAtEveryPlace) {
    // The bytes just outside the printable range and the range's own ends,
    // at every place of a line, so that each of eight bytes read at once
    // and the tail after them are looked at.
    const std::string good = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500";
    const unsigned char outside[] = {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xA0, 0xFF};
    // The line has 37 bytes: four groups of eight and a tail of five. With seven bytes tried at
    // each place, that makes 259 changed lines.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const unsigned char byte : outside) {
            // The line is a std::string with its own length, so the byte 0x00 stays inside it and
            // does not end it early.
            std::string line = good;
            line[at] = static_cast<char>(byte);
            SCOPED_TRACE(testing::Message() << "byte " << int{byte} << " at " << at);
            HistoryAnswer a;
            // The reason must name the character even where the byte replaced a semicolon and left
            // only six fields, so the look at the bytes has to come before the split into fields.
            EXPECT_NE(parse_why(line, a).find("Zeichen"), std::string::npos);
        }
    }
    // The unchanged line is accepted, which shows that the refusals above came from the one byte
    // put in.
    HistoryAnswer a;
    EXPECT_EQ(parse_why(good, a), "");
}

TEST(HistoryLine, TheQuickReadingTakesOnlyWhatTheFullOneTakesTheSameWay) {
    // Good lines of every set and both operations, each changed at every
    // place by every byte a field may hold or end on, by a byte dropped and
    // by a digit added: whatever the quick reading takes, the full one
    // takes as the same answer; and it takes the lines as written.
    const std::string lines[] = {
        "2026-12-23T14:05:07;M1;1;2x2;4;1;1500",   "2026-01-31T23:59:59;M4;64;9x9;81;1;99000",
        "1999-12-01T00:00:00;T3;7;81:9;8;0;0",     "2026-12-23T14:05:07;T1;12;4:2;3;0;10",
        "2026-12-23T14:05:07;U;3;56:8;7;1;2000",   "2026-12-23T14:05:07;U;123456789;7x8;5;0;6",
        "2026-12-23T14:05:07;M2;2;6x7;42;1;12340", "2026-12-23T14:05:07;T2;5;24 / 6;4;1;2500",
        "2026-12-23T14:05:07;U;8;81 / 9;9;1;700",
    };
    // Digits keep many of the changed lines valid with another value, while the separators and set
    // letters shift or break the fields. Both kinds are wanted: the first tests the values, the
    // second the refusals.
    const std::string changes = "0123456789;:xMTU-T /";
    // The check goes one way only. The quick reading may refuse a line that the full one takes,
    // but a line it takes must be taken by the full one with the same values in all ten fields.
    const auto same_way = [](const std::string& line) {
        HistoryAnswer quick;
        if (!history_parse_written(line, quick)) return;
        HistoryAnswer full;
        // A failed ASSERT leaves only this lambda, so the remaining changes are still tried.
        ASSERT_EQ(parse_why(line, full), "") << line;
        EXPECT_EQ(std::tie(quick.run, quick.set_kind, quick.set_number, quick.nr, quick.operation,
                           quick.first, quick.second, quick.typed, quick.right, quick.ms),
                  std::tie(full.run, full.set_kind, full.set_number, full.nr, full.operation,
                           full.first, full.second, full.typed, full.right, full.ms))
            << line;
    };
    for (const std::string& good : lines) {
        HistoryAnswer a;
        // Without this a quick reading that refused everything would pass, since same_way has
        // nothing to compare for a refused line.
        EXPECT_TRUE(history_parse_written(good, a)) << good;
        // The loop runs one place past the last byte, where a byte can be added but none replaced
        // or dropped. A line of 37 bytes with the 20 entries of `changes` gives 740 replacements,
        // 760 insertions and 37 drops.
        for (std::size_t at = 0; at <= good.size(); ++at) {
            for (const char ch : changes) {
                if (at < good.size()) {
                    std::string changed = good;
                    changed[at] = ch;
                    same_way(changed);
                }
                same_way(good.substr(0, at) + ch + good.substr(at));
            }
            // A dropped byte often leaves a good line: 1500 ms without its last digit reads as
            // 150, and both readings must then say 150.
            if (at < good.size()) same_way(good.substr(0, at) + good.substr(at + 1));
        }
    }
}

TEST(HistoryLine, EveryStartOfALineIsCutShortAndNothingElse) {
    for (const std::string line :
         {"2026-12-23T14:05:07;M3;12;6x4;24;1;3460", "2026-12-23T14:05:07;T2;3;24:6;5;0;99000",
          "2026-12-23T14:05:07;T2;3;24 / 6;5;0;99000", "2026-12-23T14:05:07;U;1;7x8;56;1;0"}) {
        // The whole line is left out, and so is the empty start, which the list below expects to
        // be no cut line. Some of these starts look complete: the first line ending in ";34" has
        // seven good fields, yet it is also the start of ";3460" and has to count as cut.
        for (std::size_t size = 1; size < line.size(); ++size) {
            SCOPED_TRACE(line.substr(0, size));
            EXPECT_TRUE(history_line_cut_short(line.substr(0, size)));
        }
    }
    // None of these can grow into a line the program writes: the blank in place of the T, set M5,
    // nr 0, a division in an M set, blanks on one side of the stroke only, a wrong product marked
    // right, 99001 ms. Bytes added later would not mend them, so they are damaged, not cut.
    for (const char* line : {
             "",
             "x",
             "lauf;reihe",
             "2026-12-23 14",
             "2026-12-23T14:05:07;M5",
             "2026-12-23T14:05:07;M3;0;",
             "2026-12-23T14:05:07;M3;1;6y",
             "2026-12-23T14:05:07;M3;1;24:6;",
             "2026-12-23T14:05:07;T3;1;24 /6",
             "2026-12-23T14:05:07;T3;1;24  ",
             "2026-12-23T14:05:07;T3;1;24 / 6 ",
             "2026-12-23T14:05:07;M3;1;6x4;124",
             "2026-12-23T14:05:07;M3;1;6x4;25;1;",
             "2026-12-23T14:05:07;M3;1;6x4;24;1;99001",
             "2026-12-23T14:05:07;M3;1;6x4;24;1;3460;",
             "2026-12-23T14:05:07;M3;1;6x4;2\xC3\xA4",
         }) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(history_line_cut_short(line));
    }
}

// What reading `bytes` as a history met, and the answers it handed on.
struct Reading {
    HistoryRead read;
    // Copies, in the order the reader handed them on. The reader also keeps a count of its own in
    // `read.answers`, and the tests compare the two.
    std::vector<HistoryAnswer> answers;
};

Reading read_bytes(const std::string& bytes) {
    MemoryFiles memory;
    memory.put("h.csv", bytes);
    Reading r;
    // The file exists only in memory, so zeros and broken UTF-8 need no disk. The lambda refers to
    // `r`, which is sound because the reader calls it only while the file is being read.
    r.read = history_read_file(memory, "h.csv",
                               [&r](const HistoryAnswer& a) { r.answers.push_back(a); });
    return r;
}

TEST(HistoryReading, WhatIsSkippedAndWhatEndsTheReading) {
    // The answer breaks off in its fourth field, after the "x" of the task. Followed by a line end
    // it is a cut answer; followed by zeros it becomes part of a damaged stretch.
    const std::string cut = "2026-12-23T14:05:07;M1;2;2x";
    const std::string zeros(4096, '\0');
    // Each count comes with the line where its kind was first met, counted from 1, and 0 when it
    // was not met. `stop_line` is 0 when the reading reached the end of the file.
    struct Case {
        const char* name;
        std::string bytes;
        long answers;
        long damaged, first_damaged;
        long cut, first_cut;
        long stretches, first_stretch;
        long stop_line;
        const char* stop;  // the start of the reason
    };
    const Case cases[] = {
        {"good", kHeader + kGood + kGood, 2, 0, 0, 0, 0, 0, 0, 0, ""},
        {"lines ended by 13 10, with a byte order mark",
         "\xEF\xBB\xBFlauf;reihe;nr;aufgabe;antwort;richtig;ms\r\n" +
             std::string("2026-12-23T14:05:07;M1;1;2x2;4;1;1500\r\n"),
         1, 0, 0, 0, 0, 0, 0, 0, ""},
        {"empty lines", kHeader + "\n" + kGood + "\n", 1, 0, 0, 0, 0, 0, 0, 0, ""},
        {"header only", kHeader, 0, 0, 0, 0, 0, 0, 0, 0, ""},
        {"the header written twice", kHeader + kHeader + kGood + kHeader + kGood, 2, 0, 0, 0, 0, 0,
         0, 0, ""},
        {"a hand-edited line",
         kHeader + kGood + "2026-12-23T14:05:07;M1;2;2x2;vier;1;1500\n" + kGood, 2, 1, 3, 0, 0, 0,
         0, 0, ""},
        {"a hand-edited line with letters beyond ASCII",
         kHeader + kGood + "2026-12-23T14:05:07;M1;2;2x2;vier;1;1500 \xC3\xBC\n" + kGood, 2, 1, 3,
         0, 0, 0, 0, 0, ""},
        {"three bad lines", kHeader + "x\n" + kGood + "y\n" + "z\n", 1, 3, 2, 0, 0, 0, 0, 0, ""},
        {"an answer cut short, the next one after it", kHeader + kGood + cut + "\n" + kGood, 2, 0,
         0, 1, 3, 0, 0, 0, ""},
        {"cut short at the end", kHeader + kGood + cut, 1, 0, 0, 1, 3, 0, 0, 0, ""},
        {"a whole line without its line end", kHeader + kGood + kGood.substr(0, kGood.size() - 1),
         1, 0, 0, 1, 3, 0, 0, 0, ""},
        {"a bad last line without its line end", kHeader + kGood + "x", 1, 1, 3, 0, 0, 0, 0, 0, ""},
        {"a line too long is passed over", kHeader + kGood + std::string(201, 'a') + "\n" + kGood,
         2, 0, 0, 0, 0, 1, 3, 0, ""},
        {"the longest line kept", kHeader + std::string(200, 'a') + "\n" + kGood, 1, 1, 2, 0, 0, 0,
         0, 0, ""},
        {"control bytes are passed over", kHeader + kGood + std::string("\0\0\0\n", 4) + kGood, 2,
         0, 0, 0, 0, 1, 3, 0, ""},
        {"an answer a power loss cut into zeros", kHeader + kGood + cut + zeros + "\n" + kGood, 2,
         0, 0, 0, 0, 1, 3, 0, ""},
        {"bytes that are no UTF-8",
         kHeader + kGood + "2026-12-23T14:05:07;M1;2;2x\xFF\xFE\n" + kGood, 2, 0, 0, 0, 0, 1, 3, 0,
         ""},
        {"a sequence cut short", kHeader + kGood + "x\xC3\n" + kGood, 2, 0, 0, 0, 0, 1, 3, 0, ""},
        {"an overlong form", kHeader + kGood + "x\xC0\xAF\n" + kGood, 2, 0, 0, 0, 0, 1, 3, 0, ""},
        {"a surrogate", kHeader + kGood + "x\xED\xA0\x80\n" + kGood, 2, 0, 0, 0, 0, 1, 3, 0, ""},
        {"past U+10FFFF", kHeader + kGood + "x\xF4\x90\x80\x80\n" + kGood, 2, 0, 0, 0, 0, 1, 3, 0,
         ""},
        {"stretches one after another are one",
         kHeader + kGood + zeros + "\n" + std::string(300, 'a') + "\n\x01\n" + kGood, 2, 0, 0, 0, 0,
         1, 3, 0, ""},
        {"stretches apart are counted", kHeader + zeros + "\n" + kGood + zeros + "\n" + kGood, 2, 0,
         0, 0, 0, 2, 2, 0, ""},
        {"a stretch to the end of the file", kHeader + kGood + std::string(70000, '\0'), 1, 0, 0, 0,
         0, 1, 3, 0, ""},
        {"control bytes in a last line without its line end", kHeader + kGood + "\x01\x02", 1, 0, 0,
         0, 0, 1, 3, 0, ""},
        {"no history",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n",
                     11) +
             kHeader + kGood,
         0, 0, 0, 0, 0, 0, 0, 1, "das ist kein ZOLM-Verlauf"},
        {"zeros", std::string(100000, '\0'), 0, 0, 0, 0, 0, 0, 0, 1, "die Zeile ist zu lang"},
        {"empty", "", 0, 0, 0, 0, 0, 0, 0, 1, "die Datei ist leer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = read_bytes(c.bytes);
        EXPECT_EQ(r.read.answers, c.answers);
        EXPECT_EQ(static_cast<long>(r.answers.size()), c.answers);
        EXPECT_EQ(r.read.damaged.count, c.damaged);
        EXPECT_EQ(r.read.damaged.first_line, c.first_damaged) << r.read.damaged.first_reason;
        EXPECT_EQ(r.read.cut.count, c.cut);
        EXPECT_EQ(r.read.cut.first_line, c.first_cut);
        EXPECT_EQ(r.read.stretches.count, c.stretches);
        EXPECT_EQ(r.read.stretches.first_line, c.first_stretch);
        EXPECT_EQ(r.read.stop_line, c.stop_line);
        // rfind with position 0 tests whether the reason starts with the expected text. An empty
        // text matches every reason, so for the rows that read to the end it is the code below
        // that proves nothing stopped them.
        EXPECT_EQ(r.read.stop.reason.rfind(c.stop, 0), 0U) << r.read.stop.reason;
        EXPECT_EQ(r.read.stop.code, c.stop[0] == '\0' ? 0 : kStatusMalformed);
        // The flag is for a file of no bytes only. A file with just its header has no answers
        // either, but is not empty in this sense.
        EXPECT_EQ(r.read.empty, c.bytes.empty());
    }
}

// `count` answers of the run `run`, numbered from `from`.
std::string answers_of(int from, int count) {
    std::string text;
    for (int nr = from; nr < from + count; ++nr)
        text += "2026-12-23T14:05:07;M3;" + std::to_string(nr) + ";7x8;56;1;1500\n";
    return text;
}

// After a power loss during an append: the answers before and after the
// zeros are all read, the line numbers after them are still right, and
// the stretch is told with its place and length, also where it crosses the
// reader's blocks.
TEST(HistoryReading, AnswersAfterADamagedStretchAreRead) {
    struct Case {
        const char* name;
        std::string stretch;  // its line end included
    };
    // The binary row gives its length, 12, because a plain literal would end at its first zero
    // byte. It is the one stretch of several lines: three line ends, where the others have one.
    const Case cases[] = {
        {"zeros where the last block was", std::string(4096, '\0') + "\n"},
        {"zeros over several blocks", std::string(3 * 65536 + 17, '\0') + "\n"},
        {"the rest of an answer, then zeros",
         "2026-12-23T14:05:07;M3;10" + std::string(900, '\0') + "\n"},
        {"binary data of several lines", std::string("\x7f"
                                                     "ELF\x02\n\xFF\xFF\n\0\0\n",
                                                     12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = kHeader + answers_of(1, 1000);
        // The bad line "x" at the end is a probe: the reader reports its line number, which is
        // right only if the lines inside the stretch and after it were counted.
        const Reading r = read_bytes(before + c.stretch + answers_of(1001, 1000) + "x\n");
        // This must be an ASSERT, because back() below may not be called on an empty vector.
        ASSERT_EQ(r.answers.size(), 2000U);
        EXPECT_EQ(r.answers.back().nr, 2000U);
        EXPECT_EQ(r.read.stretches.count, 1);
        EXPECT_EQ(r.read.stretches.first_line, 1002);
        EXPECT_EQ(r.read.stretches.first_offset, before.size());
        // The length takes in the line end that closes the stretch, so offset plus length is where
        // the next good line begins.
        EXPECT_EQ(r.read.stretches.first_bytes, c.stretch.size());
        EXPECT_EQ(r.read.damaged.count, 1);
        const long stretch_lines =
            static_cast<long>(std::count(c.stretch.begin(), c.stretch.end(), '\n'));
        EXPECT_EQ(r.read.damaged.first_line, 1002 + stretch_lines + 1000) << "the line after them";
        EXPECT_TRUE(r.read.stop.ok()) << r.read.stop.reason;
    }
}

TEST(HistoryReading, LinesAcrossBlockEndsAreReadWhole) {
    // Enough lines that many straddle the reader's blocks.
    std::string bytes = kHeader;
    // The lines are 39 to 42 bytes long, so their ends fall at shifting places in a block.
    // Together they make about 209,000 bytes, more than three times 65536. The ms value changes
    // with each line, from 1000 to 1060, so pieces of two lines joined wrongly would show.
    for (int i = 0; i < 5000; ++i)
        bytes += "2026-12-23T14:05:07;M3;" + std::to_string(i + 1) + ";7x8;56;1;" +
                 std::to_string(1000 + i % 7 * 10) + "\n";
    const Reading r = read_bytes(bytes);
    EXPECT_TRUE(r.read.stop.ok()) << r.read.stop.reason;
    EXPECT_EQ(r.read.damaged.count, 0);
    ASSERT_EQ(r.answers.size(), 5000U);
    EXPECT_EQ(r.answers.back().nr, 5000U);
    // The last line has i = 4999, and 4999 % 7 is 1, so its time is 1010 ms.
    EXPECT_EQ(r.answers.back().ms, 1000U + 4999 % 7 * 10);
}

// The lines of one run share their `lauf`, and the reader reads a field
// the same as the line's before only once: every line still gets the run
// its own field names, whatever came before it.
TEST(HistoryReading, EachLineHasTheRunItsOwnFieldNames) {
    const std::string a = "2026-12-23T14:05:07";
    const auto line = [](const std::string& run, int nr) {
        return run + ";M3;" + std::to_string(nr) + ";7x8;56;1;1500\n";
    };
    std::string interleaved = kHeader;
    std::vector<std::int64_t> interleaved_runs;
    // Odd numbers get the run ending in 08 and even ones that ending in 07. Each line thus differs
    // from the one before in the last byte of its `lauf`, also where a new block begins.
    for (int nr = 1; nr <= 5000; ++nr) {
        interleaved += line(nr % 2 == 0 ? a : "2026-12-23T14:05:08", nr);
        interleaved_runs.push_back(nr % 2 == 0 ? 20261223140507 : 20261223140508);
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::int64_t> runs;  // of the answers, in order
        long damaged, cut;
    };
    // The rows aim at a value remembered from the line before. A change in the first, a middle or
    // the last byte must be noticed. A `lauf` that could not be read must not leave a run behind
    // for the next line, and after a cut answer of a new run the next whole line must get that new
    // run, not the older one.
    const Case cases[] = {
        {"one run", kHeader + line(a, 1) + line(a, 2), {20261223140507, 20261223140507}, 0, 0},
        {"the last byte changes",
         kHeader + line(a, 1) + line("2026-12-23T14:05:08", 2) + line(a, 3),
         {20261223140507, 20261223140508, 20261223140507},
         0,
         0},
        {"the first byte changes",
         kHeader + line(a, 1) + line("1026-12-23T14:05:07", 2) + line(a, 3),
         {20261223140507, 10261223140507, 20261223140507},
         0,
         0},
        {"a byte of the day changes",
         kHeader + line(a, 1) + line("2026-12-24T14:05:07", 2) + line(a, 3),
         {20261223140507, 20261224140507, 20261223140507},
         0,
         0},
        {"a byte of the hour changes",
         kHeader + line(a, 1) + line("2026-12-23T15:05:07", 2) + line(a, 3),
         {20261223140507, 20261223150507, 20261223140507},
         0,
         0},
        {"a damaged line between two lines of one run",
         kHeader + line(a, 1) + a + ";M3;2;7x8;sechs;1;1500\n" + line(a, 3),
         {20261223140507, 20261223140507},
         1,
         0},
        {"a damaged lauf between two lines of one run",
         kHeader + line(a, 1) + line("2026-12-2xT14:05:07", 2) + line(a, 3),
         {20261223140507, 20261223140507},
         1,
         0},
        {"the same run as a spreadsheet writes it, then another",
         kHeader + line(a, 1) + line("2026-12-23 14:05:07", 2) + line("2026-12-23T14:05:09", 3),
         {20261223140507, 20261223140507, 20261223140509},
         0,
         0},
        {"an answer of another run cut short, then that run",
         kHeader + line(a, 1) + "2026-12-23T14:05:08;M3;2;7x\n" + line("2026-12-23T14:05:08", 3),
         {20261223140507, 20261223140508},
         0,
         1},
        {"two runs interleaved",
         kHeader + line(a, 1) + line("2026-12-23T14:05:08", 2) + line(a, 3) +
             line("2026-12-23T14:05:08", 4),
         {20261223140507, 20261223140508, 20261223140507, 20261223140508},
         0,
         0},
        {"two runs interleaved over several blocks", interleaved, interleaved_runs, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = read_bytes(c.bytes);
        std::vector<std::int64_t> runs;
        for (const HistoryAnswer& answer : r.answers) runs.push_back(answer.run);
        // Comparing the whole lists also catches an answer that is missing, doubled or out of
        // order.
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(r.read.damaged.count, c.damaged) << r.read.damaged.first_reason;
        EXPECT_EQ(r.read.cut.count, c.cut);
    }
}

// A sparse file takes no room on the medium for its hole, yet reading the
// hole through would take hours: the reader passes over it, and reads only
// the blocks written around it.
TEST(HistoryReading, AHoleIsPassedOverWithoutReadingIt) {
    // The 20 is made a size_t before the shift, since 20 GiB does not fit into an int.
    constexpr std::size_t kSize = std::size_t{20} << 30;
    constexpr std::size_t kHole = 1 << 20;  // where the medium's blocks end
    const std::string head = kHeader + kGood;
    // The line end at the front closes the damaged line that the zeros make up; without it the
    // answer would be part of that line and be lost with it.
    const std::string tail = "\n" + kGood;
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "an answer after the hole" : "the hole to the end");
        MemoryFiles memory;
        // The bytes are computed when asked for, so the 20 GiB take no memory. From the end of
        // `head` up to kHole there are zeros that have to be read. In the second round the hole
        // ends 4096 bytes before the end of the file, which leaves the 39 bytes of `tail` in the
        // part that is read.
        memory.generate(
            "h.csv", kSize,
            [&](std::size_t at) {
                if (at < head.size()) return head[at];
                if (after && at >= kSize - tail.size()) return tail[at - (kSize - tail.size())];
                return '\0';
            },
            kHole, after ? kSize - 4096 : kSize);
        // The wrapper injects no fault here; it is there to count the reads and closes.
        FaultFileLayer layer(memory);
        long answers = 0;
        const HistoryRead read =
            history_read_file(layer, "h.csv", [&answers](const HistoryAnswer&) { ++answers; });
        EXPECT_EQ(answers, after ? 2 : 1);
        EXPECT_TRUE(read.stop.ok()) << read.stop.reason;
        EXPECT_EQ(read.stretches.count, 1);
        EXPECT_EQ(read.stretches.first_line, 3);
        EXPECT_EQ(read.stretches.first_offset, head.size());
        // The stretch runs from the end of `head` to the end of the file, or up to the last
        // answer. The line end at the front of `tail` belongs to it, so only kGood is taken off,
        // not the whole tail.
        EXPECT_EQ(read.stretches.first_bytes, kSize - head.size() - (after ? kGood.size() : 0));
        // The part before the hole is 16 blocks of 65536 bytes, so the limit is 2 * 16 + 3 = 35
        // reads. Reading the hole through in such blocks would take 327,680.
        EXPECT_LE(layer.count(FileCall::read), 2 * (kHole >> 16) + 3);
        EXPECT_EQ(layer.count(FileCall::close), 1);
    }
}

// TEST_F names its suite after the fixture class, so this empty class gives the test a name of its
// own along with the scratch directory.
class HistorySparseFile : public FileTest {};

// The same on a real medium: a history of 10 GB, all of it a hole but for
// its first answer and its last, costs a few blocks where the file system
// keeps holes.
TEST_F(HistorySparseFile, IsReadAroundItsHole) {
    constexpr off_t kSize = off_t{10} << 30;
    const std::string name = path("h.csv");
    put("h.csv", kHeader + kGood);
    // The file is opened without O_TRUNC, so the header and first answer just put there stay.
    const int fd = ::open(name.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string tail = "\n" + kGood;
    // Writing far past the end makes the file grow to exactly kSize. The gap reads as zeros, and a
    // file system that keeps holes gives it no room.
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kSize - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // st_blocks counts units of 512 bytes. If more than 1 MiB was really allocated, the gap was
    // filled in, and the limit on reads below could not hold, so the test is skipped.
    if (info.st_blocks * 512 > (off_t{1} << 20)) GTEST_SKIP() << "this medium keeps no holes";
    // With no inner layer named, the calls go to the POSIX layer and so to the real file.
    FaultFileLayer layer;
    long answers = 0;
    const HistoryRead read =
        history_read_file(layer, name, [&answers](const HistoryAnswer&) { ++answers; });
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(read.stretches.count, 1);
    EXPECT_EQ(read.stretches.first_offset, kHeader.size() + kGood.size());
    EXPECT_LE(layer.count(FileCall::read), 8);
}

TEST(HistoryReading, AFileThatCannotBeReadSaysWhy) {
    // `error` is the errno put in and `code` the one the reader reports. They differ where the
    // reader gives the errno a meaning of its own.
    struct Case {
        const char* name;
        FileCall call;
        int error;
        long stop_line;
        int code;
        std::string stop;
    };
    const Case cases[] = {
        {"no right to open it", FileCall::open_read, EACCES, 0, EACCES,
         "der Zugriff ist nicht erlaubt"},
        {"not a regular file", FileCall::open_read, EPERM, 0, ENXIO,
         "es ist keine gewöhnliche Datei"},
        {"too many open files", FileCall::open_read, EMFILE, 0, EMFILE, "zu viele offene Dateien"},
        {"the medium fails", FileCall::read, EIO, 1, EIO,
         "kann nicht gelesen werden: Ein-/Ausgabefehler des Datenträgers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles memory;
        memory.put("h.csv", kHeader + kGood);
        FaultFileLayer layer(memory);
        // The fault strikes only the next call of its kind, here the first open or the first read.
        layer.fail_next[c.call] = c.error;
        const HistoryRead read = history_read_file(layer, "h.csv", [](const HistoryAnswer&) {});
        EXPECT_EQ(read.stop.code, c.code);
        EXPECT_EQ(read.stop.reason, c.stop);
        EXPECT_EQ(read.stop_line, c.stop_line);
        EXPECT_EQ(read.answers, 0);
        // A handle that was opened must be closed even if reading fails, and an open that failed
        // has given none to close. The layer counts failed calls too, so a failed open expects 1 -
        // 1 = 0 closes and a failed read expects 1.
        EXPECT_EQ(layer.count(FileCall::close),
                  layer.count(FileCall::open_read) - (c.call == FileCall::open_read ? 1 : 0));
    }
}

}  // namespace
}  // namespace zolm::test
