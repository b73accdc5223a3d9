// The Unicode tables of the name fold, written by tools/make_name_fold.py
// into name_fold_table.cpp; every table is sorted by code point, and a code
// point takes 21 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace zolm::name_fold_table {

// The canonical decompositions: code << 42 | first << 21 | second, second 0
// for a decomposition into one code point.
extern const std::uint64_t kDecompositions[];
extern const std::size_t kDecompositionCount;

// The full case foldings into one code point, in runs: `count` code points
// from `first` on, `step` apart, each folding to itself plus `delta`.
struct FoldingRun {
    char32_t first;
    std::uint8_t count;
    std::uint8_t step;
    std::int32_t delta;
};
extern const FoldingRun kFoldings[];
extern const std::size_t kFoldingCount;

// The full case foldings into two or three code points (0 after the last).
struct LongFolding {
    char32_t code;
    char32_t folded[3];
};
extern const LongFolding kFoldingsLong[];
extern const std::size_t kFoldingLongCount;

// The canonical combining classes other than 0, in runs:
// first << 14 | (length - 1) << 8 | class.
extern const std::uint32_t kClassRuns[];
extern const std::size_t kClassRunCount;

// The code points that show nothing by themselves, in runs:
// first << 9 | (length - 1) << 1 | mark (1 for a mark, 0 for a blank).
extern const std::uint32_t kUnseenRuns[];
extern const std::size_t kUnseenRunCount;

}  // namespace zolm::name_fold_table
