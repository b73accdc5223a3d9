/*
 * Turns median times into bands and the band table into German legend text. The lookups walk the
 * table row by row, so a limit changed there changes both the sorting of facts and the wording.
 * The forms without a table argument pass kBands on to those with one.
 */
#include "learning/band.hpp"

namespace zolm::learning {

namespace {

// Milliseconds as seconds with a decimal comma where needed: "2", "2,5".
std::string seconds_text(std::uint32_t ms) {
    std::string text = std::to_string(ms / 1000);
    const std::uint32_t rest = ms % 1000;
    if (rest == 0) return text;
    // Adding 1000 keeps leading zeros: 2050 ms leaves rest 50, "1050" becomes "050", then "05",
    // giving "2,05". As rest is not 0, the trimming loop stops at a digit.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    return text + "," + fraction;
}

}  // namespace

const BandInfo& band_info(Band band) {
    for (const BandInfo& b : kBands)
        if (b.band == band) return b;
    return kBands.back();
}

Band band_of_median(std::uint32_t median_ms) {
    // The first fitting row wins, so the limits must rise down the table. They are inclusive: 2000
    // is "sicher", 2001 "fast sicher". Rows with limit 0 are no time bands and are passed over.
    for (const BandInfo& b : kBands)
        if (b.up_to_ms > 0 && median_ms <= b.up_to_ms) return b.band;
    return Band::very_slow;
}

std::string band_limit_text(Band band) { return band_limit_text(band_info(band), kBands); }

std::string band_limit_text(const BandInfo& info, std::span<const BandInfo> bands) {
    if (info.up_to_ms == 0) return std::string(info.rule);
    if (info.up_to_ms != UINT32_MAX) return "bis " + seconds_text(info.up_to_ms) + " s";
    // The open band starts where the band before it ends.
    std::uint32_t below = 0;
    // Takes the largest finite limit, 6000 in kBands, so the open band reads "über 6 s" wherever
    // its row stands.
    for (const BandInfo& b : bands)
        if (b.up_to_ms != UINT32_MAX && b.up_to_ms > below) below = b.up_to_ms;
    return "über " + seconds_text(below) + " s";
}

std::string band_legend() { return band_legend(kBands); }

std::string band_legend(std::span<const BandInfo> bands) {
    std::string legend;
    for (const BandInfo& b : bands) {
        if (!legend.empty()) legend += ", ";
        legend += std::string(1, b.mark) + " " + std::string(b.name);
        const std::string limit = band_limit_text(b, bands);
        if (limit.empty()) continue;
        legend += b.up_to_ms == 0 ? ": " + limit : " " + limit;
    }
    return legend + ", " + std::string(1, kSlip.mark) + " " + std::string(kSlip.name) + ": " +
           std::string(kSlip.rule);
}

}  // namespace zolm::learning
