#include "learning/practice_round.hpp"

#include <algorithm>
#include <array>

namespace zolm::learning {

namespace {

const FactRecord& record(const PupilModel& m, int id) {
    return m.facts[static_cast<std::size_t>(id)];
}

// The facts of the working set, by number: see the top of the header.
std::array<bool, kFacts> working_set(const PupilModel& m, Day today, const RoundScope& scope) {
    std::array<bool, kFacts> in{};
    int size = 0;
    for (int id = 0; id < kFacts; ++id) {
        const bool taken =
            round_scope_has(scope, fact_of_id(id)) && (id < kTimesFacts || record(m, id).tries > 0);
        in[static_cast<std::size_t>(id)] = taken;
        size += taken ? 1 : 0;
    }
    const auto room = static_cast<int>(static_cast<float>(model_daily_answers(m, today)) *
                                       kRules.working_set_days);
    // Families whose multiplication the pupil has answered fast since it
    // was last missed, the surest first.
    std::vector<int> families;
    for (int id = 0; id < kTimesFacts; ++id)
        if (record(m, id).box >= 1) families.push_back(id);
    std::stable_sort(families.begin(), families.end(),
                     [&m](int x, int y) { return record(m, x).box > record(m, y).box; });
    for (const int pair : families) {
        if (size >= room) break;
        const Fact f = fact_of_id(pair);
        for (const Fact& d :
             {Fact{Operation::divide, f.a, f.b}, Fact{Operation::divide, f.b, f.a}}) {
            const auto id = static_cast<std::size_t>(fact_id(d));
            if (in[id] || !round_scope_has(scope, d)) continue;
            in[id] = true;
            ++size;
        }
    }
    return in;
}

// Seen longest ago first.
bool seen_earlier(const FactRecord& x, const FactRecord& y) {
    if (x.last_day != y.last_day) return x.last_day < y.last_day;
    return x.last_run < y.last_run;
}

// How pressing a fact's review is on `today`: days overdue over its
// interval, both one more, so that a fact of box 0 seen yesterday (2)
// comes before one of box 3 overdue by two days (3 / 8).
float overdue_ratio(const FactRecord& r, Day today) {
    const int interval = kRules.due_days[r.box];
    return static_cast<float>(today - fact_due_day(r) + 1) / static_cast<float>(interval + 1);
}

RoundPlace place_of(const PupilModel& m, Day today, const std::array<bool, kFacts>& in, int id) {
    const FactRecord& r = record(m, id);
    if (!in[static_cast<std::size_t>(id)]) return RoundPlace::ahead;
    if (r.tries == 0) return RoundPlace::untried;
    return fact_due(r, today) ? RoundPlace::due : RoundPlace::review;
}

// Each fact's place, and the rank of its place in the need order: a
// hartnäckig fact that is due before all, so that it stays in every round
// while due, even a short one. Made once for a sort's many comparisons.
struct NeedRanks {
    std::array<RoundPlace, kFacts> place{};
    std::array<int, kFacts> rank{};
};

NeedRanks need_ranks(const PupilModel& m, Day today, const std::array<bool, kFacts>& in) {
    NeedRanks n;
    for (int id = 0; id < kFacts; ++id) {
        const auto at = static_cast<std::size_t>(id);
        n.place[at] = place_of(m, today, in, id);
        n.rank[at] = n.place[at] == RoundPlace::due && fact_hartnaeckig(record(m, id))
                         ? -1
                         : static_cast<int>(n.place[at]);
    }
    return n;
}

// True when fact `x` is needed before fact `y`; equals are left as they
// are, for the caller's tie-break.
bool needed_before(const PupilModel& m, Day today, const NeedRanks& n, int x, int y) {
    const int rx = n.rank[static_cast<std::size_t>(x)];
    const int ry = n.rank[static_cast<std::size_t>(y)];
    if (rx != ry) return rx < ry;
    const RoundPlace place = n.place[static_cast<std::size_t>(x)];
    if (place == RoundPlace::due)
        return overdue_ratio(record(m, x), today) > overdue_ratio(record(m, y), today);
    // Facts not due share what time is left evenly.
    if (place == RoundPlace::review) return seen_earlier(record(m, x), record(m, y));
    if (place == RoundPlace::ahead) {
        const Fact fx = fact_pair(fact_of_id(x));
        const Fact fy = fact_pair(fact_of_id(y));
        return model_fact(m, fx).box > model_fact(m, fy).box;
    }
    return false;
}

// The first `count` facts of `scope` by need; `ids` holds every fact in
// the order that breaks ties.
std::vector<int> most_needed(const PupilModel& m, Day today, int count, const RoundScope& scope,
                             std::vector<int> ids) {
    const NeedRanks ranks = need_ranks(m, today, working_set(m, today, scope));
    std::erase_if(ids, [&scope](int id) { return !round_scope_has(scope, fact_of_id(id)); });
    std::stable_sort(ids.begin(), ids.end(),
                     [&](int x, int y) { return needed_before(m, today, ranks, x, y); });
    ids.resize(std::min(ids.size(), static_cast<std::size_t>(count)));
    return ids;
}

// Put `ids` in an order drawn from `random`, each order alike likely.
void shuffle(std::vector<int>& ids, Random& random) {
    for (std::size_t i = ids.size(); i > 1; --i)
        std::swap(ids[i - 1],
                  ids[static_cast<std::size_t>(random_pick(random, static_cast<int>(i)) - 1)]);
}

// Every fact's number, in a random order.
std::vector<int> shuffled_facts(Random& random) {
    std::vector<int> ids(kFacts);
    for (int id = 0; id < kFacts; ++id) ids[static_cast<std::size_t>(id)] = id;
    shuffle(ids, random);
    return ids;
}

// Put a fact up: a multiplication fact's factors in the order of a draw.
RoundTask put_up(const Fact& f, RoundPlace place, Random& random) {
    RoundTask t{f, f.a, f.b, place, {}};
    if (f.operation == Operation::divide) {
        t.first = static_cast<std::uint8_t>(f.a * f.b);
        t.second = f.a;
    } else if (static_cast<int>(random_draw(random) * 2.0F) == 1) {
        std::swap(t.first, t.second);
    }
    return t;
}

}  // namespace

int round_size(int tasks) {
    const int size = std::clamp(tasks, kRules.round_tasks_min, kRules.round_tasks_max);
    return size == 15 || size == 16 ? 17 : size;
}

bool round_scope_has(const RoundScope& scope, const Fact& f) {
    const Fact pair = fact_pair(f);
    const bool in_rows = ((scope.rows >> pair.a) & 1U) != 0 || ((scope.rows >> pair.b) & 1U) != 0;
    return in_rows && (f.operation == Operation::times || scope.divide);
}

PracticeRound round_compose(const PupilModel& m, Day today, int tasks, Random& random,
                            const RoundScope& scope) {
    std::vector<int> ids = most_needed(m, today, round_size(tasks), scope, shuffled_facts(random));
    // The order put up: a draw, so the facts most needed are spread over
    // the round and no two rounds start alike.
    shuffle(ids, random);
    const std::array<bool, kFacts> in = working_set(m, today, scope);
    PracticeRound round;
    for (const int id : ids) {
        round.tasks.push_back(put_up(fact_of_id(id), place_of(m, today, in, id), random));
        if (fact_hartnaeckig(record(m, id)))
            round.tasks.back().way = fact_way(m, fact_of_id(id)).value_or("");
    }
    return round;
}

std::vector<Fact> round_needed(const PupilModel& m, Day today, int tasks, const RoundScope& scope) {
    // Every fact by ease, sorted once: the order is the same for every
    // pupil, and a report asks it of each.
    static const std::vector<int> by_ease = [] {
        std::vector<int> ids(kFacts);
        for (int id = 0; id < kFacts; ++id) ids[static_cast<std::size_t>(id)] = id;
        std::sort(ids.begin(), ids.end(),
                  [](int x, int y) { return fact_easier(fact_of_id(x), fact_of_id(y)); });
        return ids;
    }();
    std::vector<Fact> facts;
    for (const int id : most_needed(m, today, round_size(tasks), scope, by_ease))
        facts.push_back(fact_of_id(id));
    return facts;
}

RoundPlace round_place_of(const PupilModel& m, Day today, const Fact& f, const RoundScope& scope) {
    return place_of(m, today, working_set(m, today, scope), fact_id(f));
}

std::array<RoundPlace, kFacts> round_places(const PupilModel& m, Day today,
                                            const RoundScope& scope) {
    const std::array<bool, kFacts> in = working_set(m, today, scope);
    std::array<RoundPlace, kFacts> places{};
    for (int id = 0; id < kFacts; ++id)
        places[static_cast<std::size_t>(id)] = place_of(m, today, in, id);
    return places;
}

}  // namespace zolm::learning
