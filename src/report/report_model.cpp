#include "report/report_model.hpp"

#include <algorithm>

namespace zolm::report {

const BandInfo& band_info(Band band) {
    for (const BandInfo& b : kBands)
        if (b.band == band) return b;
    return kBands.back();
}

int fact_index(const Fact& f) { return (f.a - 2) * 8 + (f.b - 2); }

std::string fact_name(const Fact& f) {
    if (f.operation == Operation::times) return std::to_string(f.a) + " x " + std::to_string(f.b);
    return std::to_string(f.a * f.b) + " : " + std::to_string(f.a);
}

void fact_add(FactAnswers& f, std::uint32_t ms, bool right) {
    f.ms[f.next] = ms;
    f.right[f.next] = right;
    f.next = static_cast<std::uint8_t>((f.next + 1) % 3);
    if (f.kept < 3) ++f.kept;
    ++f.asked;
    if (!right) ++f.wrong;
}

std::uint32_t fact_median(const FactAnswers& f) {
    const auto& ms = f.ms;
    switch (f.kept) {
    case 0: return 0;
    case 1: return ms[0];
    case 2: return (ms[0] + ms[1]) / 2;
    default: return std::max(std::min(ms[0], ms[1]), std::min(std::max(ms[0], ms[1]), ms[2]));
    }
}

int fact_recent_wrong(const FactAnswers& f) {
    int wrong = 0;
    for (int i = 0; i < f.kept; ++i)
        if (!f.right[static_cast<std::size_t>(i)]) ++wrong;
    return wrong;
}

Band fact_band(const FactAnswers& f) {
    if (f.kept == 0) return Band::not_practised;
    if (fact_recent_wrong(f) > 0) return Band::unsure;
    const std::uint32_t median = fact_median(f);
    for (const BandInfo& b : kBands)
        if (b.up_to_ms > 0 && median <= b.up_to_ms) return b.band;
    return Band::very_slow;
}

double run_mi(const Run& r) {
    if (r.results_mi >= 0) return r.results_mi;
    if (r.right == 0) return -1;
    return static_cast<double>(r.ms) / 1000.0 / r.right;
}

FactAnswers& pupil_fact(Pupil& p, const Fact& f) {
    auto& table = f.operation == Operation::times ? p.times : p.divide;
    return table[static_cast<std::size_t>(fact_index(f))];
}

const FactAnswers& pupil_fact(const Pupil& p, const Fact& f) {
    const auto& table = f.operation == Operation::times ? p.times : p.divide;
    return table[static_cast<std::size_t>(fact_index(f))];
}

Run& pupil_run(Pupil& p, std::int64_t start, std::string_view set) {
    // Lines of one run follow each other; a run met again a little later
    // (two programs in one folder) is looked for among the latest few.
    const std::size_t look = std::min<std::size_t>(p.runs.size(), 4);
    for (std::size_t i = 0; i < look; ++i) {
        Run& r = p.runs[p.runs.size() - 1 - i];
        if (r.start == start && set == std::string_view(r.set, 2)) return r;
    }
    if (p.runs.size() == kRunsKept) {
        p.runs.pop_front();
        ++p.runs_dropped;
    }
    Run& r = p.runs.emplace_back();
    r.start = start;
    r.set[0] = set[0];
    r.set[1] = set[1];
    return r;
}

std::uint64_t pupil_run_count(const Pupil& p) { return p.runs.size() + p.runs_dropped; }

double pupil_latest_mi(const Pupil& p) {
    for (auto it = p.runs.rbegin(); it != p.runs.rend(); ++it)
        if (run_mi(*it) >= 0) return run_mi(*it);
    return -1;
}

std::vector<Fact> facts_all() {
    std::vector<Fact> facts;
    for (const Operation op : {Operation::times, Operation::divide})
        for (int a = 2; a <= 9; ++a)
            for (int b = op == Operation::times ? a : 2; b <= 9; ++b) facts.push_back({op, a, b});
    return facts;
}

int pupil_secure_cells(const Pupil& p) {
    int cells = 0;
    for (const Fact& f : facts_all()) {
        if (fact_band(pupil_fact(p, f)) != Band::secure) continue;
        cells += f.operation == Operation::times && f.a != f.b ? 2 : 1;
    }
    return cells;
}

std::vector<FactView> pupil_weakest(const Pupil& p) {
    std::vector<FactView> weak;
    for (const Fact& f : facts_all()) {
        const FactAnswers& a = pupil_fact(p, f);
        const Band band = fact_band(a);
        if (band == Band::secure || band == Band::not_practised) continue;
        weak.push_back({f, band, fact_median(a), fact_recent_wrong(a)});
    }
    std::stable_sort(weak.begin(), weak.end(), [](const FactView& x, const FactView& y) {
        const int wx = band_info(x.band).weight;
        const int wy = band_info(y.band).weight;
        if (wx != wy) return wx > wy;
        if (x.recent_wrong != y.recent_wrong) return x.recent_wrong > y.recent_wrong;
        return x.median > y.median;
    });
    return weak;
}

std::vector<ClassFact> class_weakest(const std::vector<Pupil>& pupils) {
    std::vector<ClassFact> facts;
    for (const Fact& f : facts_all()) {
        ClassFact c{f};
        for (const Pupil& p : pupils) {
            const Band band = fact_band(pupil_fact(p, f));
            c.weight += band_info(band).weight;
            if (band == Band::unsure) ++c.unsure;
            if (band == Band::slow || band == Band::very_slow) ++c.slow;
        }
        if (c.weight > 0) facts.push_back(c);
    }
    std::stable_sort(facts.begin(), facts.end(), [](const ClassFact& x, const ClassFact& y) {
        if (x.weight != y.weight) return x.weight > y.weight;
        return x.unsure > y.unsure;
    });
    return facts;
}

}  // namespace zolm::report
