#include "report/report_format.hpp"

#include <cstdio>
#include <map>

namespace zolm::report {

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
