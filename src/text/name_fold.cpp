// The fold works on code points; a byte that is no UTF-8 is carried through
// as kRawByte plus the byte and written back as that byte, so it neither
// joins a character nor takes another's place.
#include "text/name_fold.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grid/cp437.hpp"
#include "text/name_fold_table.hpp"

namespace zolm {

namespace {

namespace table = name_fold_table;

constexpr char32_t kRawByte = 0x110000;
constexpr unsigned kBits = 21;
constexpr std::uint64_t kCodeMask = (std::uint64_t{1} << kBits) - 1;

// The Hangul syllables, decomposed by rule into their two or three jamo.
constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulCount = 11172;
constexpr char32_t kLeadFirst = 0x1100;
constexpr char32_t kVowelFirst = 0x1161;
constexpr char32_t kTrailFirst = 0x11A7;
constexpr char32_t kVowels = 21;
constexpr char32_t kTrails = 28;

// The code points of `text`.
std::vector<char32_t> name_code_points(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t size = utf8_sequence(text.substr(at), code);
        if (size == 0) {
            out.push_back(kRawByte + static_cast<unsigned char>(text[at++]));
            continue;
        }
        out.push_back(code);
        at += size;
    }
    return out;
}

std::string name_utf8(const std::vector<char32_t>& codes) {
    std::string out;
    out.reserve(codes.size());
    for (const char32_t code : codes) {
        if (code >= kRawByte)
            out.push_back(static_cast<char>(code - kRawByte));
        else
            append_utf8(out, code);
    }
    return out;
}

// The entry of `code` in a table of packed entries whose code point stands
// `shift` bits up, or null.
const std::uint64_t* name_entry(const std::uint64_t* entries, std::size_t count, char32_t code,
                                unsigned shift) {
    const std::uint64_t* end = entries + count;
    const std::uint64_t* at = std::lower_bound(
        entries, end, code, [shift](std::uint64_t e, char32_t c) { return (e >> shift) < c; });
    return at != end && (*at >> shift) == code ? at : nullptr;
}

// The run of a table of runs (first << shift | (length - 1) << low | value)
// that holds `code`, or null.
const std::uint32_t* name_run(const std::uint32_t* runs, std::size_t count, char32_t code,
                              unsigned shift, unsigned low) {
    const std::uint32_t* end = runs + count;
    const std::uint32_t* at = std::upper_bound(
        runs, end, code, [shift](char32_t c, std::uint32_t r) { return c < (r >> shift); });
    if (at == runs) return nullptr;
    --at;
    const std::uint32_t length_mask = (std::uint32_t{1} << (shift - low)) - 1;
    return code - (*at >> shift) <= ((*at >> low) & length_mask) ? at : nullptr;
}

// Append the full canonical decomposition of `code`.
void name_decompose(char32_t code, std::vector<char32_t>& out) {
    if (code >= kHangulFirst && code < kHangulFirst + kHangulCount) {
        const char32_t index = code - kHangulFirst;
        out.push_back(kLeadFirst + index / (kVowels * kTrails));
        out.push_back(kVowelFirst + index % (kVowels * kTrails) / kTrails);
        if (index % kTrails != 0) out.push_back(kTrailFirst + index % kTrails);
        return;
    }
    const std::uint64_t* entry =
        code < kRawByte
            ? name_entry(table::kDecompositions, table::kDecompositionCount, code, 2 * kBits)
            : nullptr;
    if (entry == nullptr) {
        out.push_back(code);
        return;
    }
    name_decompose(static_cast<char32_t>((*entry >> kBits) & kCodeMask), out);
    if (const auto second = static_cast<char32_t>(*entry & kCodeMask); second != 0)
        name_decompose(second, out);
}

int name_class(char32_t code) {
    const std::uint32_t* run = name_run(table::kClassRuns, table::kClassRunCount, code, 14, 8);
    return run != nullptr ? static_cast<int>(*run & 0xFF) : 0;
}

// The canonical decomposition of `codes`: each decomposed, then the marks
// of each run of marks in the order of their combining classes.
std::vector<char32_t> name_decomposed(const std::vector<char32_t>& codes) {
    std::vector<char32_t> out;
    out.reserve(codes.size() * 2);
    for (const char32_t code : codes) name_decompose(code, out);
    for (auto at = out.begin(); at != out.end();) {
        if (name_class(*at) == 0) {
            ++at;
            continue;
        }
        auto end = at;
        while (end != out.end() && name_class(*end) != 0) ++end;
        std::stable_sort(at, end,
                         [](char32_t a, char32_t b) { return name_class(a) < name_class(b); });
        at = end;
    }
    return out;
}

// Append the full case folding of `code`.
void name_case_fold(char32_t code, std::vector<char32_t>& out) {
    const table::FoldingRun* runs_end = table::kFoldings + table::kFoldingCount;
    const table::FoldingRun* run =
        std::upper_bound(table::kFoldings, runs_end, code,
                         [](char32_t c, const table::FoldingRun& r) { return c < r.first; });
    if (run != table::kFoldings) {
        --run;
        const char32_t offset = code - run->first;
        if (offset % run->step == 0 && offset / run->step < run->count) {
            out.push_back(static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta));
            return;
        }
    }
    const table::LongFolding* end = table::kFoldingsLong + table::kFoldingLongCount;
    const table::LongFolding* at =
        std::lower_bound(table::kFoldingsLong, end, code,
                         [](const table::LongFolding& f, char32_t c) { return f.code < c; });
    if (at == end || at->code != code) {
        out.push_back(code);
        return;
    }
    for (const char32_t folded : at->folded)
        if (folded != 0) out.push_back(folded);
}

// 1 for a mark, 0 for a blank, -1 for a code point that shows.
int name_unseen_kind(char32_t code) {
    const std::uint32_t* run = name_run(table::kUnseenRuns, table::kUnseenRunCount, code, 9, 1);
    return run != nullptr ? static_cast<int>(*run & 1) : -1;
}

}  // namespace

std::string name_fold(std::string_view name) {
    std::vector<char32_t> folded;
    for (const char32_t code : name_decomposed(name_code_points(name)))
        name_case_fold(code, folded);
    return name_utf8(name_decomposed(folded));
}

bool name_unseen(std::string_view name) {
    const std::vector<char32_t> codes = name_code_points(name);
    return std::all_of(codes.begin(), codes.end(),
                       [](char32_t code) { return name_unseen_kind(code) >= 0; });
}

std::string name_marks_shown(std::string_view name) {
    std::vector<char32_t> shown;
    bool on_letter = false;  // the marks that follow stand on a character that shows
    for (const char32_t code : name_code_points(name)) {
        const int kind = name_unseen_kind(code);
        if (kind == 1 && !on_letter) shown.push_back(0x25CC);
        if (kind != 1) on_letter = kind < 0;
        shown.push_back(code);
    }
    return name_utf8(shown);
}

}  // namespace zolm
