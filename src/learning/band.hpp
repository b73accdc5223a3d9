// The bands a fact is shown in, with their marks, words and time limits:
// the one table of them. The time bands hold a fact by the median time of
// its latest right answers; "unsicher" and "noch nicht geübt" by its tries
// (see learning/pupil_model.hpp). A fact of a time band with one wrong try
// among its latest three carries the slip mark besides.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zolm::learning {

// How well a fact is known, in the order of the legend.
enum class Band : std::uint8_t { secure, almost_secure, slow, very_slow, unsure, not_practised };

struct BandInfo {
    Band band;
    char mark;               // shown in every grid cell, also without colour
    std::string_view name;   // German, as shown
    std::uint32_t up_to_ms;  // time bands: the median's upper limit; 0 for the others
    std::string_view rule;   // German: what puts a fact in a band that is not a time band
};

// clang-format off
inline constexpr std::array<BandInfo, 6> kBands = {{
    {Band::secure,        '+', "sicher",           2000,       ""},
    {Band::almost_secure, 'o', "fast sicher",      3000,       ""},
    {Band::slow,          '~', "langsam",          6000,       ""},
    {Band::very_slow,     '-', "sehr langsam",     UINT32_MAX, ""},
    {Band::unsure,        '!', "unsicher",         0,          "zuletzt falsch oder in 2 der letzten 3 Läufe falsch"},
    {Band::not_practised, '.', "noch nicht geübt", 0,          ""},
}};
// clang-format on

// The mark and word of a single wrong try in a fact that is otherwise
// known, counted apart from the bands.
struct SlipInfo {
    char mark;
    std::string_view name;
    std::string_view rule;
};
inline constexpr SlipInfo kSlip = {'*', "Flüchtigkeitsfehler",
                                   "einmal falsch in den letzten 3 Läufen, sonst gewusst"};

// The table row of `band`.
const BandInfo& band_info(Band band);

// The band of a right answer's median time.
Band band_of_median(std::uint32_t median_ms);

// What the legend says of a band after its mark and word: "bis 2 s",
// "über 6 s" for a time band (a decimal comma where a limit has tenths),
// the rule for "unsicher", nothing for "noch nicht geübt".
std::string band_limit_text(Band band);

// The same for the band `info` of the table `bands` (a table other than
// kBands shows how every legend follows it).
std::string band_limit_text(const BandInfo& info, std::span<const BandInfo> bands);

// The whole legend on one line: "+ sicher bis 2 s, o fast sicher bis 3 s,
// ..., * Flüchtigkeitsfehler: ...".
std::string band_legend();
std::string band_legend(std::span<const BandInfo> bands);

}  // namespace zolm::learning
