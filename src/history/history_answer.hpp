// One answer of the answer history as it is read back: the seven fields of
// a line of ZOLM-VERLAUF.CSV, checked and turned into numbers.
#pragma once

#include <cstdint>

namespace zolm {

// The two operations of the drill.
enum class Operation : std::uint8_t { times, divide };

struct HistoryAnswer {
    std::int64_t run = 0;         // lauf as the number YYYYMMDDhhmmss
    char set_kind = 'M';          // reihe: 'M' Malnehmen, 'T' Teilen, 'U' a practice round
    std::uint8_t set_number = 1;  // 1 to 4 (M), 1 to 3 (T), 0 (U)
    std::uint32_t nr = 1;         // the attempt's number in the run, from 1
    Operation operation = Operation::times;
    std::uint8_t first = 2;   // the task as put up: first x second, or first : second
    std::uint8_t second = 2;  // (product : divisor)
    std::uint8_t typed = 0;   // the number typed
    bool right = false;
    std::uint32_t ms = 0;  // 0 to 99000
};

}  // namespace zolm
