// What the terminal build shows and writes for a script of keys and clock
// steps, for the browser tests to hold the page against. Reads the script
// from standard input, one key a line: the hundredths of a second the clock
// moves before the key arrives, and the key text as hex ("0d" for Enter,
// "0048" for Arrow Up). Prints the grid at every key wait ("screen" and
// three bytes a cell as hex: character, foreground, background), then
// ZOLM.TXT and the answer history ("file NAME" and the bytes as hex, or
// "-" when there is none), the exit status ("end", -1 while the program
// still runs) and the grid as the program left it ("last"). The program
// keeps the answer history, as the terminal program does by default.
//
// --fail create=30,replace=28 makes those file operations fail with those
// errno values, as the page's storage fails when it is refused or full.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness/fault_file_layer.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"

namespace {

using namespace zolm;

// `bytes` as lower-case hex.
std::string reference_hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bytes of a hex text.
std::string reference_unhex(const std::string& hex) {
    std::string out;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        out += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return out;
}

// The key of a script line: one character code, or code 0 and a scan code.
Key reference_key(const std::string& hex) {
    const std::string bytes = reference_unhex(hex);
    if (bytes.size() == 2 && bytes[0] == '\0') return key_extended(bytes[1]);
    return key_char(bytes.empty() ? '\0' : bytes[0]);
}

// The grid as the page hands it over: three bytes a cell, row by row.
std::string reference_cells(const Screen& s) {
    std::string out;
    for (const auto& row : s.cells) {
        for (const Cell& cell : row) {
            out += static_cast<char>(cell.ch);
            out += static_cast<char>(cell.fg);
            out += static_cast<char>(cell.bg);
        }
    }
    return out;
}

}  // namespace

// Make every call named in `faults` ("call=errno,call=errno") fail with that
// errno; false for a name that is no call of the file layer.
bool reference_set_faults(test::FaultFileLayer& layer, const std::string& faults) {
    static const std::pair<const char*, test::FileCall> calls[] = {
        {"inspect", test::FileCall::inspect},
        {"create", test::FileCall::create_new},
        {"replace", test::FileCall::replace},
    };
    std::istringstream items(faults);
    std::string item;
    while (std::getline(items, item, ',')) {
        const auto equals = item.find('=');
        if (equals == std::string::npos) return false;
        const std::string name = item.substr(0, equals);
        bool known = false;
        for (const auto& [call_name, call] : calls) {
            if (name != call_name) continue;
            layer.fail_every[call] = std::stoi(item.substr(equals + 1));
            known = true;
        }
        if (!known) return false;
    }
    return true;
}

int main(int argc, char** argv) {
    test::FaultFileLayer layer;
    if (argc == 3 && std::string(argv[1]) == "--fail") {
        if (!reference_set_faults(layer, argv[2])) {
            std::fprintf(stderr, "zolm_web_reference: bad --fail %s\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: zolm_web_reference [--fail op=errno,...] < script\n");
        return 2;
    }
    test::Harness h(&layer);
    History history;
    h.program->history = &history;
    h.platform.record = true;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        long long hundredths = 0;
        std::string key;
        if (!(fields >> hundredths >> key)) continue;
        h.key(reference_key(key), static_cast<double>(hundredths) / 100);
    }
    // When the script runs out, the page waits on for a key that never
    // comes: what it shows and stores is what the program has at that wait.
    const std::string names[] = {"ZOLM.TXT", std::string(kHistoryFile)};
    std::vector<std::string> files;
    std::size_t screens = 0;
    Screen last;
    h.platform.next = [&](const Screen& s) {
        screens = h.platform.shown.size();
        last = s;
        for (const std::string& name : names) files.push_back(h.file(name));
        return test::script_end();
    };
    const bool ended = h.run();
    if (ended) {
        screens = h.platform.shown.size();
        last = h.program->console.screen;
        for (const std::string& name : names) files.push_back(h.file(name));
    }
    for (std::size_t i = 0; i < screens; ++i)
        std::cout << "screen " << reference_hex(reference_cells(h.platform.shown[i])) << '\n';
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::cout << "file " << names[i] << ' '
                  << (files[i].empty() ? std::string("-") : reference_hex(files[i])) << '\n';
    }
    std::cout << "end " << (ended ? h.end.status : -1) << '\n';
    std::cout << "last " << reference_hex(reference_cells(last)) << '\n';
    return 0;
}
