/*
 * Folds a pupil's answers into one record per fact and reads every judgement from those records:
 * box, band, due day, weakest facts and class totals. model_add is the way in; it counts each
 * answer on a table fact, but passes only a fact's first answer in a run to note_try, which moves
 * the box and the error history. The answers must come oldest first, since "latest" means last
 * added and the list of daily counts is searched as sorted by day. What depends on the calendar,
 * such as being due or a lapsed "gesichert", is not stored but worked out from the day the caller
 * gives.
 */
#include "learning/pupil_model.hpp"

#include <algorithm>
#include <bit>

namespace zolm::learning {

namespace {

// Where a band ranks among the weak: "unsicher" first, "sicher" last.
int weakness_class(Band band) {
    switch (band) {
    case Band::unsure: return 0;
    case Band::very_slow: return 1;
    case Band::slow: return 2;
    case Band::almost_secure: return 3;
    case Band::not_practised: return 4;
    case Band::secure: return 5;
    }
    // Reached only by a value that no case names; it ranks with the strongest.
    return 5;
}

// Count a wrong answer typed, keeping the values by count, the one met
// first ahead between equals.
void note_wrong_typed(FactRecord& r, std::uint8_t typed) {
    auto& kept = r.wrong_typed;
    // A count of 0 marks a free slot, and the used slots stand in front of the free ones.
    std::size_t i = 0;
    while (i < kept.size() && kept[i].count > 0 && kept[i].typed != typed) ++i;
    // With all slots taken by other values, a new value is only counted in the rest; it never
    // displaces a kept one.
    if (i == kept.size()) {
        ++r.wrong_typed_other;
        return;
    }
    kept[i].typed = typed;
    ++kept[i].count;
    // Strictly greater, so a tie keeps the earlier value ahead: with counts 2, 2, 1 the third
    // value stays put at 2 and moves to the front at 3.
    for (; i > 0 && kept[i].count > kept[i - 1].count; --i) std::swap(kept[i], kept[i - 1]);
}

// Keep a right answer's time as the latest.
void note_right_ms(FactRecord& r, std::uint32_t ms) {
    // A ring: once it is full, right_next points at the oldest time, which the next one
    // overwrites.
    r.right_ms[r.right_next] = ms;
    r.right_next = static_cast<std::uint8_t>((r.right_next + 1) % r.right_ms.size());
    if (r.right_kept < r.right_ms.size()) ++r.right_kept;
}

// Move the box by one try.
void move_box(FactRecord& r, const HistoryAnswer& a, Day day) {
    // A right try between the two limits leaves the box as it is. raised_day survives a miss, so a
    // fact raised and then missed on one day stays in box 0 until another day.
    if (!a.right) {
        r.box = 0;
    } else if (a.ms <= kRules.box_up_ms) {
        if (r.raised_day != day && r.box + 1 < kBoxes) {
            ++r.box;
            r.raised_day = day;
        }
    } else if (a.ms > kRules.box_down_ms && r.box > 0) {
        --r.box;
    }
}

// Keep the day's first try: a new day goes in front of the kept ones.
void note_try_day(FactRecord& r, Day day, bool right) {
    // Later tries of the same day change nothing here, even when the first was wrong and they are
    // right.
    if (r.try_days_kept > 0 && r.try_days[0] == day) return;
    for (std::size_t i = r.try_days.size() - 1; i > 0; --i) r.try_days[i] = r.try_days[i - 1];
    r.try_days[0] = day;
    // Bit i belongs to try_days[i], so the bits must shift whenever the days do.
    r.try_days_wrong = static_cast<std::uint8_t>((r.try_days_wrong << 1) | (right ? 0 : 1));
    if (r.try_days_kept < r.try_days.size()) ++r.try_days_kept;
}

// Judge one try of `r`, of an answer on `day`.
void note_try(PupilModel& m, FactRecord& r, const HistoryAnswer& a, Day day) {
    // A new day opens with the count so far, and the last line of this function brings it up to
    // date. Opening one only for a later day keeps the list sorted, as model_gesichert_on needs.
    if (m.gesichert_days.empty() || m.gesichert_days.back().day < day)
        m.gesichert_days.push_back({day, m.gesichert});

    // Must be read before the box and the recent tries change: it serves fact_band, as the state
    // before this try, and the running count below.
    const bool was = fact_gesichert(r);
    r.gesichert_before = was;
    r.prior_run = r.last_run;
    r.last_run = a.run;
    ++r.tries;
    // The fade comes before the additions, so a miss counts in full at first: from 0, a first miss
    // gives 2, a right try then 1.6, and a second miss on the same day 2.28.
    r.persistence *= kRules.persistence_fade;
    if (!a.right) {
        ++r.wrong_tries;
        r.persistence += 1;
        if (r.wrong_day != day) {
            ++r.wrong_days;
            r.persistence += 1;
            r.wrong_day = day;
        }
    }
    note_try_day(r, day, a.right);
    move_box(r, a, day);
    // The latest try is bit 0, a set bit means wrong, and the cast drops tries older than the
    // latest eight.
    r.recent = static_cast<std::uint8_t>((r.recent << 1) | (a.right ? 0 : 1));
    if (r.recent_kept < 8) ++r.recent_kept;
    r.last_day = day;
    if (m.last_day == kNoDay || day > m.last_day) m.last_day = day;

    // Adds 1, 0 or -1, so the total stays right without going through all facts again.
    m.gesichert += static_cast<int>(fact_gesichert(r)) - static_cast<int>(was);
    m.gesichert_days.back().gesichert = m.gesichert;
}

// The day of the run `run`, reckoned anew only when the run changes.
Day model_run_day(PupilModel& m, std::int64_t run) {
    if (run != m.day_run) {
        m.day_run = run;
        m.run_day = day_of_run(run);
    }
    return m.run_day;
}

}  // namespace

Day day_of(int year, int month, int day) {
    // Days from the civil calendar, with March as the year's first month.
    const int y = year - (month <= 2 ? 1 : 0);
    // An era is 400 years, or 146097 days. The shift by 399 makes the division round down for
    // negative years too.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Days before the month, counted from March: March gives 2 / 5 = 0, April 155 / 5 = 31. The
    // leap day falls at the year's end, so it shifts no month.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset makes 1 January 1970 day 0.
    return era * 146097 + doe - 719468;
}

Day day_of_run(std::int64_t run) {
    // Dropping the last six digits leaves the date as year, month and day digits.
    const auto date = static_cast<int>(run / 1000000);
    return day_of(date / 10000, date / 100 % 100, date % 100);
}

// The inverse of day_of, giving the date as the number yyyymmdd.
std::int32_t day_date(Day day) {
    const int z = day + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes out the leap days passed within the era, so that the division by 365 cannot run into
    // the next year early.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next civil year.
    const int month = mp < 10 ? mp + 3 : mp - 9;
    const int year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return year * 10000 + month * 100 + d;
}

void model_add(PupilModel& m, const HistoryAnswer& a) {
    ++m.answers;
    const int id = fact_id_of(a);
    if (id < 0) {
        // An answer outside the table counts in the two totals only; it does not touch the day's
        // answers or any fact.
        ++m.skipped;
        return;
    }
    (a.operation == Operation::times ? m.met_times : m.met_divide) = true;
    const Day day = model_run_day(m, a.run);
    if (a.set_kind == 'U' && (m.last_practice_day == kNoDay || day > m.last_practice_day))
        m.last_practice_day = day;
    auto& days = m.answer_days;
    // The newest day is in front and the oldest drops out. The front slot is cleared because the
    // shift leaves a copy of the previous day in it.
    if (days[0].answers > 0 && days[0].day != day) {
        for (std::size_t i = days.size() - 1; i > 0; --i) days[i] = days[i - 1];
        days[0] = {};
    }
    days[0].day = day;
    ++days[0].answers;
    FactRecord& r = m.facts[static_cast<std::size_t>(id)];
    ++r.answers;
    // Times and typed values are kept for repeats too, so a task right on its return within a
    // round enters the median without moving the box.
    if (a.right) note_right_ms(r, a.ms);
    if (!a.right) note_wrong_typed(r, a.typed);
    // Interleaved runs (two programs in one folder) are told apart by the
    // latest two runs that tried the fact.
    const bool repeat = r.tries > 0 && (a.run == r.last_run || a.run == r.prior_run);
    // With runs A, B, A the second A matches prior_run and is no new try; last_run alone would
    // miss that.
    if (!repeat) note_try(m, r, a, day);
}

std::uint32_t model_daily_answers(const PupilModel& m, Day today) {
    // The larger of today's answers and the average of the earlier kept days: after days of 30 and
    // 50, a day with 10 so far still gives 40, and one with 60 gives 60.
    std::uint32_t today_answers = 0;
    std::uint32_t sum = 0;
    std::uint32_t days = 0;
    for (const DayAnswers& d : m.answer_days) {
        if (d.answers == 0) continue;
        if (d.day >= today) {
            today_answers += d.answers;
        } else {
            sum += d.answers;
            ++days;
        }
    }
    return std::max(today_answers, days == 0 ? 0 : sum / days);
}

PupilModel model_of(std::span<const HistoryAnswer> answers) {
    PupilModel m;
    for (const HistoryAnswer& a : answers) model_add(m, a);
    return m;
}

const FactRecord& model_fact(const PupilModel& m, const Fact& f) {
    return m.facts[static_cast<std::size_t>(fact_id(f))];
}

int fact_recent_wrong(const FactRecord& r) {
    // With fewer tries than the rule looks at, only those made count. With three kept, recent bits
    // 0101 are masked by 111 and give 2.
    const int kept = std::min<int>(r.recent_kept, kRules.recent_tries);
    return std::popcount(static_cast<unsigned>(r.recent & ((1U << kept) - 1)));
}

bool fact_gesichert(const FactRecord& r) {
    // A miss empties the box, so a fact is gesichert again at the earliest after fast right tries
    // on three different days.
    return r.box >= kRules.gesichert_box && fact_recent_wrong(r) == 0;
}

bool fact_gesichert_on(const FactRecord& r, Day today) {
    // Lapses once the fact is overdue by more than its own interval: in box 3, last tried on day
    // 100, it is due on day 107 and holds through day 114.
    return fact_gesichert(r) && today - fact_due_day(r) <= kRules.due_days[r.box];
}

int model_gesichert_count(const PupilModel& m, Day today, Operation op) {
    // Relies on the numbering, multiplication 0 to 35 and division 36 to 99. Unlike m.gesichert,
    // this count leaves out lapsed facts.
    const int from = op == Operation::times ? 0 : kTimesFacts;
    const int to = op == Operation::times ? kTimesFacts : kFacts;
    int count = 0;
    for (int id = from; id < to; ++id)
        count += static_cast<int>(fact_gesichert_on(m.facts[static_cast<std::size_t>(id)], today));
    return count;
}

bool fact_hartnaeckig(const FactRecord& r) {
    int days = 0;
    int wrong = 0;
    for (std::size_t i = 0; i < r.try_days_kept; ++i) {
        // The window runs back from the fact's latest try day, not from today, so time alone does
        // not end "hartnäckig".
        if (r.try_days[0] - r.try_days[i] >= kRules.stubborn_window_days) break;
        ++days;
        wrong += (r.try_days_wrong >> i) & 1;
    }
    // Three wrong days of five qualify (6 > 5), three of six do not (6 > 6).
    return wrong >= kRules.stubborn_days && wrong * 2 > days;
}

std::uint32_t fact_median(const FactRecord& r) {
    const auto& ms = r.right_ms;
    switch (r.right_kept) {
    case 0: return 0;
    case 1: return ms[0];
    case 2: return (ms[0] + ms[1]) / 2;
    // The middle of three without sorting: 1800, 2600, 2100 gives max(1800, min(2600, 2100)) =
    // 2100. The 0 above stands for no right answer, not for a fast one.
    default: return std::max(std::min(ms[0], ms[1]), std::min(std::max(ms[0], ms[1]), ms[2]));
    }
}

Band fact_band(const FactRecord& r) {
    if (r.tries == 0) return Band::not_practised;
    const bool latest_wrong = (r.recent & 1) != 0;
    // A single miss of a fact that was gesichert just before does not make it unsure; it keeps the
    // band of its times, and fact_slip reports the miss.
    if (fact_recent_wrong(r) >= 2 || (latest_wrong && !r.gesichert_before)) return Band::unsure;
    if (r.right_kept == 0) return Band::unsure;
    return band_of_median(fact_median(r));
}

bool fact_slip(const FactRecord& r) {
    const Band band = fact_band(r);
    return band != Band::unsure && band != Band::not_practised && fact_recent_wrong(r) > 0;
}

Day fact_due_day(const FactRecord& r) {
    // An untried fact has no due day, which is why fact_due tests the tries before it compares.
    if (r.tries == 0) return kNoDay;
    return r.last_day + kRules.due_days[r.box];
}

bool fact_due(const FactRecord& r, Day today) { return r.tries > 0 && fact_due_day(r) <= today; }

std::vector<WrongTyped> fact_wrong_typed(const FactRecord& r) {
    std::vector<WrongTyped> typed;
    for (const WrongTyped& w : r.wrong_typed)
        if (w.count > 0) typed.push_back(w);
    return typed;
}

int model_gesichert_on(const PupilModel& m, Day day) {
    // Finds the first entry after the day; the one before it still holds. With entries for days 10
    // and 14, day 12 gets the count of day 10 and day 9 gets 0.
    const auto after = std::upper_bound(m.gesichert_days.begin(), m.gesichert_days.end(), day,
                                        [](Day d, const DayCount& c) { return d < c.day; });
    return after == m.gesichert_days.begin() ? 0 : std::prev(after)->gesichert;
}

std::vector<Fact> model_due(const PupilModel& m, Day today) {
    std::vector<Fact> facts;
    for (int id = 0; id < kFacts; ++id)
        if (fact_due(m.facts[static_cast<std::size_t>(id)], today)) facts.push_back(fact_of_id(id));
    // Earliest due day first, whatever the box; the ease of the facts settles equal days.
    std::sort(facts.begin(), facts.end(), [&m](const Fact& x, const Fact& y) {
        const Day dx = fact_due_day(model_fact(m, x));
        const Day dy = fact_due_day(model_fact(m, y));
        if (dx != dy) return dx < dy;
        return fact_easier(x, y);
    });
    return facts;
}

std::vector<Fact> model_hartnaeckig(const PupilModel& m) {
    std::vector<Fact> facts;
    for (int id = 0; id < kFacts; ++id)
        if (fact_hartnaeckig(m.facts[static_cast<std::size_t>(id)]))
            facts.push_back(fact_of_id(id));
    return facts;
}

namespace {

// How well the pupil can lean on a fact: 2 gesichert on the model's latest
// day, or answered right and fast of late without a slip; 1 answered right
// within 3 s of late without a slip; 0 not at all.
int fact_known(const PupilModel& m, const Fact& f) {
    const FactRecord& r = model_fact(m, f);
    const Band band = fact_band(r);
    // fact_way is given no day, so the model's latest day stands in for today.
    if (fact_gesichert_on(r, m.last_day) || (band == Band::secure && !fact_slip(r))) return 2;
    return band == Band::almost_secure && !fact_slip(r) ? 1 : 0;
}

// "a x b" for a way's terms, the factors in the order given.
std::string times_text(int a, int b) { return std::to_string(a) + " x " + std::to_string(b); }

// A way to the multiplication fact a x b (a <= b) from a neighbour: one row
// or one column nearer, the larger factor changed first; from a neighbour
// the pupil knows well, else from ten times the factor (every child of
// this age knows the row of ten), else from one the pupil nearly knows.
std::optional<std::string> times_way(const PupilModel& m, int a, int b) {
    struct Neighbour {
        int x, y;   // the neighbour x * y, as written
        char sign;  // what makes a x b of it
        int step;
    };
    // For 6 x 7 these are 6 x 6 + 6, 5 x 7 + 7, 6 x 8 - 6 and 7 x 7 - 7.
    const Neighbour neighbours[] = {
        {a, b - 1, '+', a}, {a - 1, b, '+', b}, {a, b + 1, '-', a}, {a + 1, b, '-', b}};
    const auto way = [a, b](const Neighbour& n) {
        return times_text(a, b) + " = " + times_text(n.x, n.y) + " " + n.sign + " " +
               std::to_string(n.step);
    };
    const auto known = [&m](const Neighbour& n) {
        // Neighbours outside the table have no record to look up, so they count as not known; the
        // row of ten is handled below.
        if (n.x < 2 || n.y < 2 || n.x > 9 || n.y > 9) return 0;
        // Records are kept with the smaller factor first, but a neighbour may be written the other
        // way round: 6 x 6 has 7 x 6, looked up as 6 x 7.
        return fact_known(m, {Operation::times, static_cast<std::uint8_t>(std::min(n.x, n.y)),
                              static_cast<std::uint8_t>(std::max(n.x, n.y))});
    };
    for (const Neighbour& n : neighbours)
        if (known(n) == 2) return way(n);
    // For example 7 x 9 = 7 x 10 - 7, used only when no neighbour ranks 2.
    if (b == 9) return way({a, 10, '-', a});
    for (const Neighbour& n : neighbours)
        if (known(n) == 1) return way(n);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> fact_way(const PupilModel& m, const Fact& f) {
    if (f.operation == Operation::times) return times_way(m, f.a, f.b);
    // A division through its multiplication: the divisor's row.
    const std::string product = std::to_string(f.a * f.b);
    // Does not consult the model, so a division always has a way: divisor 6 and quotient 4 give
    // "24 : 6 = 4, denn 4 x 6 = 24".
    return product + " : " + std::to_string(f.a) + " = " + std::to_string(f.b) + ", denn " +
           times_text(f.b, f.a) + " = " + product;
}

FactView fact_view(const PupilModel& m, const Fact& f) {
    const FactRecord& r = model_fact(m, f);
    return {f, fact_band(r), fact_slip(r), r.box, fact_median(r), r.persistence};
}

bool fact_weaker(const FactView& x, const FactView& y) {
    const int cx = weakness_class(x.band);
    const int cy = weakness_class(y.band);
    if (cx != cy) return cx < cy;
    // Among unsure facts the persistence of the errors outweighs the time; in the other bands the
    // slower median comes first and persistence only breaks ties.
    if (x.band == Band::unsure && x.persistence != y.persistence)
        return x.persistence > y.persistence;
    if (x.median_ms != y.median_ms) return x.median_ms > y.median_ms;
    if (x.persistence != y.persistence) return x.persistence > y.persistence;
    return fact_easier(x.fact, y.fact);
}

std::vector<FactView> model_weakest(const PupilModel& m) {
    std::vector<FactView> weak;
    for (int id = 0; id < kFacts; ++id) {
        const FactView v = fact_view(m, fact_of_id(id));
        // Facts in the band almost_secure stay in the list, behind the slow ones.
        if (v.band == Band::secure || v.band == Band::not_practised) continue;
        weak.push_back(v);
    }
    std::sort(weak.begin(), weak.end(), fact_weaker);
    return weak;
}

void class_add(ClassTotals& c, const PupilModel& m) {
    for (int id = 0; id < kFacts; ++id) {
        ClassFact& sum = c.facts[static_cast<std::size_t>(id)];
        // Set on each call, so the totals name their facts as soon as one pupil is added.
        sum.fact = fact_of_id(id);
        const FactRecord& r = m.facts[static_cast<std::size_t>(id)];
        const Band band = fact_band(r);
        const bool slow = band == Band::slow || band == Band::very_slow;
        if (band == Band::unsure) {
            ++sum.unsure;
            sum.persistence += r.persistence;
        }
        if (slow) ++sum.slow;
        // A pupil's fact is either unsure or slow, so its median is added once; an unsure fact
        // never answered right adds 0.
        if (slow || band == Band::unsure) sum.weak_ms += fact_median(r);
    }
}

std::vector<ClassFact> class_weakest(const ClassTotals& c) {
    std::vector<ClassFact> facts;
    for (const ClassFact& f : c.facts)
        if (f.unsure > 0 || f.slow > 0) facts.push_back(f);
    std::sort(facts.begin(), facts.end(), [](const ClassFact& x, const ClassFact& y) {
        // The class order starts with the summed persistence, which only pupils unsure of the fact
        // contribute; facts that are merely slow have 0 and follow.
        if (x.persistence != y.persistence) return x.persistence > y.persistence;
        if (x.unsure != y.unsure) return x.unsure > y.unsure;
        if (x.slow != y.slow) return x.slow > y.slow;
        if (x.weak_ms != y.weak_ms) return x.weak_ms > y.weak_ms;
        return fact_easier(x.fact, y.fact);
    });
    return facts;
}

std::vector<ClassFact> class_weakest(std::span<const PupilModel> pupils) {
    ClassTotals c;
    for (const PupilModel& p : pupils) class_add(c, p);
    return class_weakest(c);
}

}  // namespace zolm::learning
