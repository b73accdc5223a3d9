/*
 * Composes a round from a pupil's model without changing it. round_compose finds the facts in
 * scope, then either hands over to the placement round or picks targets, queues the other facts
 * and lays both out over a row of places. Facts travel as numbers until put_up makes them tasks.
 * Since put_up draws from the generator, the order of its calls decides which draw a
 * multiplication gets.
 */
#include "learning/practice_round.hpp"

#include <algorithm>
#include <tuple>

namespace zolm::learning {

namespace {

const FactRecord& record(const PupilModel& m, int id) {
    return m.facts[static_cast<std::size_t>(id)];
}

// The numbers of the facts of the operations the round takes facts from.
std::vector<int> round_scope(const PupilModel& m) {
    std::vector<int> ids;
    // Multiplication also stands in when neither operation was met, so the scope is never empty.
    if (m.met_times || !m.met_divide)
        for (int id = 0; id < kTimesFacts; ++id) ids.push_back(id);
    if (m.met_divide)
        for (int id = kTimesFacts; id < kFacts; ++id) ids.push_back(id);
    return ids;
}

// Seen longest ago first; easy first between equals.
bool seen_earlier(const PupilModel& m, int x, int y) {
    const FactRecord& rx = record(m, x);
    const FactRecord& ry = record(m, y);
    if (rx.last_day != ry.last_day) return rx.last_day < ry.last_day;
    if (rx.last_run != ry.last_run) return rx.last_run < ry.last_run;
    return fact_easier(fact_of_id(x), fact_of_id(y));
}

// Untried facts, easy first, then tried ones seen longest ago.
void sort_untried_first(const PupilModel& m, std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end(), [&m](int x, int y) {
        const bool tx = record(m, x).tries > 0;
        const bool ty = record(m, y).tries > 0;
        if (tx != ty) return !tx;
        if (!tx) return fact_easier(fact_of_id(x), fact_of_id(y));
        return seen_earlier(m, x, y);
    });
}

// A fact carrying the slip mark can still count as known, since its band then comes from its
// median.
bool is_known(const FactRecord& r) {
    const Band band = fact_band(r);
    return r.tries > 0 && (band == Band::secure || band == Band::almost_secure);
}

bool may_be_target(const PupilModel& m, int id) {
    const FactRecord& r = record(m, id);
    if (fact_hartnaeckig(r)) return false;
    const Band band = fact_band(r);
    if (band != Band::unsure && band != Band::very_slow && band != Band::slow &&
        band != Band::not_practised)
        return false;
    const Fact f = fact_of_id(id);
    // A division fact whose multiplication fact is in box 0 is no target, but it can still be put
    // up among the other facts.
    return f.operation == Operation::times || model_fact(m, fact_pair(f)).box >= 1;
}

// The known facts in the order they are put up: due for review (longest
// due first), then gesichert ones, then the others, each seen longest ago
// first.
void sort_known(const PupilModel& m, Day today, std::vector<int>& ids) {
    const auto group = [&m, today](int id) {
        const FactRecord& r = record(m, id);
        if (fact_due(r, today)) return 0;
        return fact_gesichert(r) ? 1 : 2;
    };
    // Only due facts are compared by due day; ties there and the other two groups fall through to
    // the time last seen.
    std::sort(ids.begin(), ids.end(), [&](int x, int y) {
        const int gx = group(x);
        const int gy = group(y);
        if (gx != gy) return gx < gy;
        if (gx == 0) {
            const Day dx = fact_due_day(record(m, x));
            const Day dy = fact_due_day(record(m, y));
            if (dx != dy) return dx < dy;
        }
        return seen_earlier(m, x, y);
    });
}

// Put a fact up: a multiplication fact's factors in the order of a draw.
RoundTask put_up(int id, RoundPlace place, bool repeat, Random& random) {
    const Fact f = fact_of_id(id);
    RoundTask t{f, f.a, f.b, place, repeat};
    if (f.operation == Operation::divide) {
        // The largest product, 9 * 9 = 81, fits the eight bits.
        t.first = static_cast<std::uint8_t>(f.a * f.b);
        t.second = f.a;
    } else if (static_cast<int>(random_draw(random) * 2.0F) == 1) {
        std::swap(t.first, t.second);
    }
    return t;
}

PracticeRound placement_round(const PupilModel& m, const std::vector<int>& scope, int count,
                              Random& random) {
    std::vector<int> ids = scope;
    sort_untried_first(m, ids);
    // Cut only when too long: a request for 40 with multiplication alone gives 36 tasks.
    if (ids.size() > static_cast<std::size_t>(count)) ids.resize(static_cast<std::size_t>(count));
    PracticeRound round{true, {}};
    for (const int id : ids)
        round.tasks.push_back(put_up(id, RoundPlace::placement, false, random));
    return round;
}

}  // namespace

// With first = 1 the places are 1, 4 and 10. A second target starts two later and takes 3, 6 and
// 12, so the two never collide.
std::array<int, 3> round_target_places(int first) { return {first, first + 3, first + 9}; }

PracticeRound round_compose(const PupilModel& m, Day today, int tasks, Random& random) {
    const int count = std::clamp(tasks, kRoundTasksMin, kRoundTasksMax);
    const std::vector<int> scope = round_scope(m);
    const auto tried =
        std::count_if(scope.begin(), scope.end(), [&m](int id) { return record(m, id).tries > 0; });
    // Doubling avoids a rounded half: of 36 facts, 17 tried still give a placement round and 18 do
    // not.
    if (static_cast<std::size_t>(tried) * 2 < scope.size())
        return placement_round(m, scope, count, random);

    std::vector<int> candidates;
    for (const int id : scope)
        if (may_be_target(m, id)) candidates.push_back(id);
    // Untried facts rank behind the three weak bands here, so a new fact becomes a target only
    // when too few weak ones are left.
    std::sort(candidates.begin(), candidates.end(), [&m](int x, int y) {
        return fact_weaker(fact_view(m, fact_of_id(x)), fact_view(m, fact_of_id(y)));
    });
    // Two targets take six places, which is 30 % of 20 tasks, the shortest round that gets both.
    const std::size_t wanted = count >= 2 * kTargetSpan ? 2 : 1;
    candidates.resize(std::min(candidates.size(), wanted));

    std::vector<int> known;
    std::vector<int> others;
    // Leaves the chosen targets out, so that a target is not also put up between its own three
    // places. Weak facts that were not chosen end up in `others`.
    for (const int id : scope) {
        if (fact_hartnaeckig(record(m, id))) continue;
        if (std::find(candidates.begin(), candidates.end(), id) != candidates.end()) continue;
        (is_known(record(m, id)) ? known : others).push_back(id);
    }
    sort_known(m, today, known);
    // Tried facts lead here, the reverse of sort_untried_first: as filler, something already met
    // comes before something new.
    std::sort(others.begin(), others.end(), [&m](int x, int y) {
        const bool tx = record(m, x).tries > 0;
        const bool ty = record(m, y).tries > 0;
        if (tx != ty) return tx;
        return tx ? seen_earlier(m, x, y) : fact_easier(fact_of_id(x), fact_of_id(y));
    });
    known.insert(known.end(), others.begin(), others.end());

    // -1 marks a place still free; each target takes its three places.
    std::vector<int> places(static_cast<std::size_t>(count), -1);
    std::vector<bool> repeats(places.size(), false);
    // With ten tasks a target at place 0 ends at place 9, the last one. From eleven tasks on it
    // can start at 1 and end at 10. The minimum of ten tasks keeps these indexes inside the row.
    const int first = count > kTargetSpan ? 1 : 0;
    for (std::size_t t = 0; t < candidates.size(); ++t) {
        const auto shown = round_target_places(first + 2 * static_cast<int>(t));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            places[static_cast<std::size_t>(shown[i])] = candidates[t];
            repeats[static_cast<std::size_t>(shown[i])] = i > 0;
        }
    }
    PracticeRound round;
    std::size_t next_known = 0;
    for (std::size_t p = 0; p < places.size(); ++p) {
        if (places[p] >= 0) {
            round.tasks.push_back(put_up(places[p], RoundPlace::target, repeats[p], random));
            continue;
        }
        // With nothing to fill in, free places are dropped and the round gets shorter. This also
        // keeps the % below from dividing by zero.
        if (known.empty()) continue;
        round.tasks.push_back(put_up(known[next_known], RoundPlace::known, false, random));
        // Starts over at the end of the list: with 5 facts and 14 free places, the first four are
        // put up three times and the fifth twice.
        next_known = (next_known + 1) % known.size();
    }
    return round;
}

}  // namespace zolm::learning
