#include "report/report_model.hpp"

#include <algorithm>

namespace zolm::report {

double run_mi(const Run& r) {
    // An MI of 0 counts as given; only a negative value falls through to the totals.
    if (r.results_mi >= 0) return r.results_mi;
    if (r.right == 0) return -1;
    // For example, 90000 ms with 30 right answers give 3.0 seconds.
    return static_cast<double>(r.ms) / 1000.0 / r.right;
}

namespace {

// True when `r` is the run that starts at `start` in `set`.
bool run_is(const Run& r, std::int64_t start, std::string_view set) {
    return r.start == start && !set.empty() && set[0] == r.set[0] &&
           (set.size() > 1 ? set[1] : '\0') == r.set[1];
}

}  // namespace

Run& pupil_run(Pupil& p, std::int64_t start, std::string_view set) {
    // Lines of one run follow each other, so the run of the answer before
    // is nearly always it, tried without going into the deque; a run met
    // again a little later (two programs in one folder) is looked for among
    // the latest few. A run added at the back keeps the others in place.
    if (p.latest_runs == &p.runs && run_is(*p.latest_run, start, set)) return *p.latest_run;
    Run* found = nullptr;
    const auto latest = p.runs.rbegin();
    const auto few = latest + static_cast<std::ptrdiff_t>(std::min<std::size_t>(p.runs.size(), 4));
    for (auto it = latest; it != few && found == nullptr; ++it)
        if (run_is(*it, start, set)) found = &*it;
    if (found == nullptr) {
        if (p.runs.size() == kRunsKept) {
            p.runs.pop_front();
            ++p.runs_dropped;
        }
        found = &p.runs.emplace_back();
        found->start = start;
        set.copy(found->set, sizeof found->set - 1);
    }
    p.latest_run = found;
    p.latest_runs = &p.runs;
    return *found;
}

void pupil_look_back(Pupil& p, Day today) {
    if (today == learning::kNoDay) return;  // no day: nothing kept back
    p.back_next = INT64_MAX;
    for (std::size_t i = 0; i < kDaysBack.size(); ++i) {
        ModelBack& b = p.back[i];
        b.day = today - kDaysBack[i];
        b.after = std::int64_t{learning::day_date(b.day + 1)} * 1000000;
        b.taken = false;
        p.back_next = std::min(p.back_next, b.after);
    }
}

void pupil_model_add(Pupil& p, const HistoryAnswer& a) {
    if (a.run >= p.back_next) {
        p.back_next = INT64_MAX;
        for (ModelBack& b : p.back) {
            if (b.day == learning::kNoDay || b.taken) continue;
            if (a.run >= b.after) {
                b.model = p.model;
                b.taken = true;
            } else {
                p.back_next = std::min(p.back_next, b.after);
            }
        }
    }
    learning::model_add(p.model, a);
}

const learning::PupilModel& pupil_model_back(const Pupil& p, std::size_t i) {
    return p.back[i].taken ? p.back[i].model : p.model;
}

std::uint64_t pupil_run_count(const Pupil& p) { return p.runs.size() + p.runs_dropped; }

double pupil_latest_mi(const Pupil& p) {
    // Latest means last appended; start times are not compared.
    for (auto it = p.runs.rbegin(); it != p.runs.rend(); ++it)
        if (run_mi(*it) >= 0) return run_mi(*it);
    return -1;
}

std::vector<FactView> pupil_slips(const Pupil& p) {
    std::vector<FactView> slips;
    for (int id = 0; id < learning::kFacts; ++id) {
        // A hartnäckig fact's one wrong try of late is no slip: it is listed
        // apart, to be taught.
        const FactView v = learning::fact_view(p.model, learning::fact_of_id(id));
        if (v.slip && !learning::fact_hartnaeckig(learning::model_fact(p.model, v.fact)))
            slips.push_back(v);
    }
    return slips;
}

std::vector<TypedWrong> pupil_typed_wrong(const Pupil& p) {
    std::vector<TypedWrong> typed;
    for (int id = 0; id < learning::kFacts; ++id) {
        const Fact f = learning::fact_of_id(id);
        for (const learning::WrongTyped& w : learning::fact_wrong_typed(model_fact(p.model, f)))
            if (w.count >= 2) typed.push_back({f, w.typed, w.count});
    }
    // Between equal counts, the weaker fact first.
    std::stable_sort(typed.begin(), typed.end(), [&p](const TypedWrong& x, const TypedWrong& y) {
        // Entries equal in count and weakness stay in fact order, since the sort is stable.
        if (x.count != y.count) return x.count > y.count;
        return learning::fact_weaker(learning::fact_view(p.model, x.fact),
                                     learning::fact_view(p.model, y.fact));
    });
    return typed;
}

Day pupil_last_practice(const Pupil& p) { return p.model.last_practice_day; }

bool model_met(const learning::PupilModel& m, Operation op) {
    return op == Operation::times ? m.met_times : m.met_divide;
}

int model_secured(const learning::PupilModel& m, Day day, Operation op) {
    return learning::model_gesichert_count(m, day, op);
}

int operation_facts(Operation op) {
    return op == Operation::times ? learning::kTimesFacts : learning::kDivideFacts;
}

void class_add(ClassFigures& c, const Pupil& p, Day today) {
    ClassRow& row = c.rows.emplace_back();
    row.name = p.name;
    row.results_only = p.results_only;
    row.runs = pupil_run_count(p);
    row.latest_mi = pupil_latest_mi(p);
    for (const Operation op : {Operation::times, Operation::divide})
        if (model_met(p.model, op))
            row.gesichert[op == Operation::times ? 0 : 1] = model_secured(p.model, today, op);
    const std::vector<FactView> weak = learning::model_weakest(p.model);
    for (std::size_t i = 0; i < weak.size() && i < row.weakest.size(); ++i)
        row.weakest[row.weakest_count++] = weak[i].fact;
    row.last_practice = pupil_last_practice(p);
    learning::class_add(c.facts, p.model);
}

}  // namespace zolm::report
