#include "report/report_format.hpp"

#include <cstdio>
#include <map>

#include "text/locale_text.hpp"

namespace zolm::report {

namespace {

// The length of the valid UTF-8 sequence at the start of `text` and its
// code point, or 0 when it does not start with one.
std::size_t utf8_sequence(std::string_view text, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t size = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < size) return 0;
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return size;
}

// True for the code points that steer a terminal or the direction of text.
bool steering(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
           code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string report_printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t size = utf8_sequence(text.substr(at), code);
        if (size == 0 || steering(code)) {
            out += '?';
            at += size == 0 ? 1 : size;
            continue;
        }
        out.append(text.substr(at, size));
        at += size;
    }
    return out;
}

std::string report_for_locale(std::string_view text, bool utf8_locale) {
    if (utf8_locale) return std::string(text);
    std::string out = locale_spelled(text, false);
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    return out;
}

std::string format_start(std::int64_t s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", static_cast<int>(s / 1000000 % 100),
                  static_cast<int>(s / 100000000 % 100), static_cast<int>(s / 10000000000 % 10000),
                  static_cast<int>(s / 10000 % 100), static_cast<int>(s / 100 % 100));
    return buf;
}

std::string format_cell_seconds(std::uint32_t ms) {
    char buf[16];
    if (ms < 9950) {
        std::snprintf(buf, sizeof buf, "%.1f", ms / 1000.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.0f", ms / 1000.0);
    }
    return buf;
}

std::string format_mi(double mi) {
    if (mi < 0) return "–";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", mi);
    return buf;
}

std::vector<Trend> pupil_trends(const Pupil& p) {
    std::map<std::string, std::vector<double>> by_set;
    for (const Run& r : p.runs)
        if (run_mi(r) >= 0) by_set[std::string(r.set, 2)].push_back(run_mi(r));
    std::vector<Trend> trends;
    for (const auto& [set, mis] : by_set) {
        if (mis.size() < 2) continue;
        // The earliest and the latest runs, up to three each, not shared.
        const std::size_t take = std::min<std::size_t>(3, mis.size() / 2);
        Trend t;
        t.set = set;
        t.runs = static_cast<int>(mis.size());
        for (std::size_t i = 0; i < take; ++i) {
            t.first += mis[i] / static_cast<double>(take);
            t.last += mis[mis.size() - 1 - i] / static_cast<double>(take);
        }
        t.verdict = t.last < t.first * 0.9   ? "besser"
                    : t.last > t.first * 1.1 ? "schlechter"
                                             : "gleich";
        trends.push_back(t);
    }
    return trends;
}

std::string format_weak(const FactView& f) {
    const std::string name = fact_name(f.fact);
    const std::string band(band_info(f.band).name);
    if (f.band == Band::unsure) return name + " (" + band + ")";
    return name + " (" + band + ", " + format_cell_seconds(f.median) + " s)";
}

std::string format_class_fact(const ClassFact& f, std::size_t pupils) {
    std::string text;
    if (f.unsure > 0) text += "unsicher bei " + std::to_string(f.unsure);
    if (f.slow > 0)
        text += std::string(text.empty() ? "" : ", ") + "langsam bei " + std::to_string(f.slow);
    if (text.empty()) text = "fast sicher";
    return text + " von " + std::to_string(pupils) + (pupils == 1 ? " Kind" : " Kindern");
}

}  // namespace zolm::report
