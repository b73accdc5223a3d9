// The simulated class: pupils of the memory model in sim_pupils.hpp put
// through the program itself, over the scripted platform, by its keys:
// the menus, the task sets, key 3's practice round as the program puts it
// together, the drill run, and the history ZOLM-VERLAUF.CSV in a scratch
// folder of each pupil's own. Every way of practising gets the same time
// on task a school day: the pupil's answer times and a fixed time to read
// the feedback and press Enter, all of it moving the scripted clock; when
// the day's time is up the pupil leaves the run with ESC at the after-task
// prompt (it is saved) and the program with ESC.
//
// Ten school days (two weeks from a Monday, none at the weekend), a test
// after the last one and a test a week later. A test reads the model's
// chances (recalled right within 3 seconds) rather than drawing answers,
// so that only the pupils' practice is left to chance.
//
// The pupils run in processes side by side, not threads: the harness makes
// a pupil's scratch folder the current directory. Each process takes every
// P-th pupil's fortnight in turn and hands its figures back through a file.
//
//   zolm_sim_class [--pupils N] [--processes P] [--seed S] [--readme README.md] [--commit C]
//                  [--vary h=X|latency=X|work-out=X]... [--keep DIR]
//
// prints the tables in Markdown and a line per setting, and with --readme
// writes the tables into the README between its sim-table markers (C
// names the commit measured). --vary changes the model for both settings,
// to try how far a result holds (see vary_parse); --keep copies every
// pupil's history into DIR (made when it is not there), for zolm-report or
// a closer look.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "drill/drill_state.hpp"
#include "files/file_layer.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/scratch_folder.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"
#include "sim_class/memory_model.hpp"
#include "sim_class/sim_pupils.hpp"

namespace zolm::sim {

namespace {

using test::Keys;

constexpr double kRightFeedbackSeconds = 1.0;  // reading "richtig", Enter
constexpr double kWrongFeedbackSeconds = 2.0;  // reading the right answer, Enter
constexpr double kDay = 24.0 * 3600.0;
constexpr double kFluentSeconds = 3.0;
// School days from Monday 1 March 2027, and the delayed test a week after
// the last.
constexpr std::array<int, 10> kSchoolDays = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11};
constexpr int kDelayDays = 7;
constexpr std::array<int, 3> kMinutes = {2, 4, 6};

enum class Scope { times, both };
// The ways of practising; rounds_times are rounds that a teacher narrowed
// to multiplication (--nur-malnehmen).
enum class Condition { set4, set4_div3, rounds, rounds_times };

const char* condition_name(Condition c) {
    switch (c) {
    case Condition::set4: return "set 4 (`1` `4`) again and again";
    case Condition::set4_div3: return "set 4, then division set 3 (`2` `3`)";
    case Condition::rounds: return "practice rounds (`3`)";
    case Condition::rounds_times: return "practice rounds (`3`), `--nur-malnehmen`";
    }
    return "";
}

bool is_round(Condition c) { return c == Condition::rounds || c == Condition::rounds_times; }

// The fixed set of a scope: the best schedule a teacher would plan.
Condition fixed_of(Scope s) { return s == Scope::times ? Condition::set4 : Condition::set4_div3; }

// The rounds measured against it.
std::vector<Condition> rounds_of(Scope s) {
    if (s == Scope::times) return {Condition::rounds, Condition::rounds_times};
    return {Condition::rounds};
}

// The class settings of the tables: the base class and one that forgets
// faster, both changed by `vary`.
std::vector<ClassSetting> class_settings(const ClassSetting& vary) {
    std::vector<ClassSetting> settings = {vary, vary};
    settings[0].name = "base class";
    settings[1].name = "faster forgetting (a + 0.04)";
    settings[1].decay_shift += 0.04;
    return settings;
}

struct Job {
    int setting = 0;
    Scope scope = Scope::times;
    int minutes = 6;
    Condition condition = Condition::set4;
    int pupil = 0;
};

struct JobResult {
    Job job;
    int kind = 0;
    int gaps = 0;
    double start = 0;  // expected fluent facts of the scope
    double end = 0;
    double delayed = 0;
    double delayed_divide = 0;  // of them divisions
    int weak_facts = 0;         // facts of the scope not fluent at the start (chance under 1/2)
    double weak_delayed = 0;    // their fluent chances at the delayed test, summed
    long first_tries = 0;       // a fact's first answer in a run
    long first_right = 0;
    double seconds = 0;  // on task, all days
    long answers = 0;
    long divide_answers = 0;
    int silent_days = 0;  // days on which key 3 put up no round
};

int scope_facts(Scope s) { return s == Scope::times ? kTimesFacts : kFacts; }

// The fact of a task as the drill shows it: " 6 x  4", "24 :  6".
int fact_of_text(const std::string& text) {
    int first = 0;
    int second = 0;
    char op = 0;
    std::istringstream in(text);
    in >> first >> op >> second;
    if (!in || second == 0) throw std::runtime_error("a task the pupil cannot read: " + text);
    if (op == ':') return sim_fact_id({true, second, first / second});
    return sim_fact_id({false, first, second});
}

// The expected fluent facts of the scope at the pupil's now.
double fluent_facts(const PupilMemory& m, Scope s, std::array<double, kFacts>* each = nullptr) {
    double sum = 0;
    for (int id = 0; id < scope_facts(s); ++id) {
        const double chance = memory_fluent_chance(m, id, kFluentSeconds);
        if (each != nullptr) (*each)[static_cast<std::size_t>(id)] = chance;
        sum += chance;
    }
    return sum;
}

// The keys of the answer `a`, whole `a.seconds` after the task was put
// up, its digits `digit_seconds` apart.
Keys answer_keys(const DrillState& d, const SimAnswer& a, double digit_seconds) {
    Keys keys = a.right ? test::answer_right(d) : test::answer_wrong(d);
    const double first = a.seconds - digit_seconds * static_cast<double>(keys.size() - 1);
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i].advance = i == 0 ? first : digit_seconds;
    return keys;
}

// The name of a job's history kept with --keep: setting, operations,
// minutes, way of practising, pupil.
std::string job_file_name(const Job& j) {
    static const char* const kConditions[] = {"set4", "set4-div3", "rounds", "rounds-times"};
    return "setting" + std::to_string(j.setting) +
           (j.scope == Scope::times ? "-times-" : "-both-") + std::to_string(j.minutes) + "min-" +
           kConditions[static_cast<int>(j.condition)] + "-pupil" + std::to_string(j.pupil) + ".csv";
}

// One pupil's fortnight in one way of practising.
JobResult job_run(const Job& job, const std::vector<ClassSetting>& settings, std::uint64_t seed,
                  const std::string& keep) {
    JobResult out;
    out.job = job;
    SimPupil pupil = pupil_make(job.pupil, settings[static_cast<std::size_t>(job.setting)], seed);
    out.kind = static_cast<int>(pupil.kind);
    out.gaps = pupil.gaps ? 1 : 0;
    PupilMemory& memory = pupil.memory;
    SimRandom answers{seed ^ (0xA5A5A5A5ULL + static_cast<std::uint64_t>(job.pupil) * 104729U)};

    std::array<double, kFacts> at_start{};
    out.start = fluent_facts(memory, job.scope, &at_start);

    test::Harness h;
    const double budget = 60.0 * job.minutes;
    for (std::size_t day = 0; day < kSchoolDays.size(); ++day) {
        test::ScriptedPlatform& platform = h.platform;
        platform.keys.clear();
        platform.start = {2027, 3, 1 + kSchoolDays[day], 10, 0, 0, 0};
        platform.elapsed = 0;
        platform.waits = 0;
        platform.ended = 0;
        platform.waits_after_end = 0;
        platform.ran_out = false;
        h.program = std::make_unique<Program>(platform, posix_file_layer());
        History history;
        h.program->history = &history;
        h.program->practice.offered = is_round(job.condition);
        // A class that learns multiplication only: its teacher may start the
        // rounds with --nur-malnehmen.
        h.program->practice.scope.divide = job.condition != Condition::rounds_times;

        const double session_start = memory.now;
        const auto now = [&] { return static_cast<double>(platform.elapsed) / 100.0; };
        bool last_right = true;
        long answers_at_menu = -1;
        bool day_over = false;
        int runs = 0;
        std::array<bool, kFacts> seen{};
        const auto feedback = [&] {
            return last_right ? kRightFeedbackSeconds : kWrongFeedbackSeconds;
        };

        test::Pupil p;
        p.answer = [&](const DrillState& d) {
            const int id = fact_of_text(drill_task(d, d.current).text);
            if (sim_fact_answer(sim_fact_of(id)) != drill_task(d, d.current).answer)
                throw std::runtime_error("the pupil read a task other than the one put up");
            if (d.attempt_count == 1) seen.fill(false);
            memory.now = session_start + now();
            const SimAnswer a = memory_answer(memory, id, answers);
            if (!seen[static_cast<std::size_t>(id)]) {
                seen[static_cast<std::size_t>(id)] = true;
                ++out.first_tries;
                if (a.right) ++out.first_right;
            }
            ++out.answers;
            if (id >= kTimesFacts) ++out.divide_answers;
            last_right = a.right;
            return answer_keys(d, a, memory.params.digit_seconds);
        };
        p.prompt = [&](const DrillState&) {
            const Key key = now() + feedback() >= budget ? kKeyEsc : kKeyEnter;
            return Keys{{key, feedback()}};
        };
        p.summary = [&](const DrillState&) { return Keys{{kKeyEsc, feedback()}}; };
        p.elsewhere = [&](const DrillState&) {
            // Key 3 that put up no task ends the day: there is nothing the
            // pupil could do but leave.
            if (is_round(job.condition) && !day_over && answers_at_menu == out.answers) {
                ++out.silent_days;
                day_over = true;
            }
            answers_at_menu = out.answers;
            if (day_over || now() >= budget) return Keys{{kKeyEsc}};
            const int run = runs++;
            switch (job.condition) {
            case Condition::set4: return test::typed("14");
            case Condition::set4_div3: return test::typed(run % 2 == 0 ? "14" : "23");
            case Condition::rounds:
            case Condition::rounds_times: return test::typed("3");
            }
            return Keys{{kKeyEsc}};
        };
        test::pupil_install(h, p);
        h.run();
        if (platform.ran_out || h.end.status != 0)
            throw std::runtime_error("the program did not end at the pupil's ESC");
        if (!history.failure.empty())
            throw std::runtime_error("the history was not kept: " + history.failure);

        const double session = now();
        out.seconds += session;
        memory.now = session_start + session;
        const int gap_days =
            day + 1 < kSchoolDays.size() ? kSchoolDays[day + 1] - kSchoolDays[day] : 0;
        if (gap_days > 0) memory_break(memory, gap_days * kDay - session);
    }
    // Every answer is in the history the rounds were put together from.
    const std::string csv = h.file(std::string(kHistoryFile));
    if (std::count(csv.begin(), csv.end(), '\n') != out.answers + 1)
        throw std::runtime_error("the history does not hold every answer");
    if (!keep.empty()) {
        std::ofstream kept(keep + "/" + job_file_name(job), std::ios::binary);
        if (!(kept << csv)) throw std::runtime_error("the history could not be kept in " + keep);
    }
    out.end = fluent_facts(memory, job.scope);
    memory_break(memory, kDelayDays * kDay);
    std::array<double, kFacts> delayed{};
    out.delayed = fluent_facts(memory, job.scope, &delayed);
    for (int id = kTimesFacts; id < scope_facts(job.scope); ++id)
        out.delayed_divide += delayed[static_cast<std::size_t>(id)];
    for (int id = 0; id < scope_facts(job.scope); ++id) {
        if (at_start[static_cast<std::size_t>(id)] >= 0.5) continue;
        ++out.weak_facts;
        out.weak_delayed += delayed[static_cast<std::size_t>(id)];
    }
    return out;
}

// Every job of a class of `pupils`: each setting, scope, day length and
// way of practising, each pupil.
std::vector<Job> jobs_all(int settings, int pupils) {
    std::vector<Job> jobs;
    for (int setting = 0; setting < settings; ++setting)
        for (const Scope scope : {Scope::times, Scope::both})
            for (const int minutes : kMinutes)
                for (int pupil = 0; pupil < pupils; ++pupil) {
                    jobs.push_back({setting, scope, minutes, fixed_of(scope), pupil});
                    for (const Condition c : rounds_of(scope))
                        jobs.push_back({setting, scope, minutes, c, pupil});
                }
    return jobs;
}

// A result as one line of text, and back.
std::string result_line(const JobResult& r) {
    std::ostringstream out;
    out.precision(17);
    out << r.job.setting << ' ' << static_cast<int>(r.job.scope) << ' ' << r.job.minutes << ' '
        << static_cast<int>(r.job.condition) << ' ' << r.job.pupil << ' ' << r.kind << ' ' << r.gaps
        << ' ' << r.start << ' ' << r.end << ' ' << r.delayed << ' ' << r.delayed_divide << ' '
        << r.weak_facts << ' ' << r.weak_delayed << ' ' << r.first_tries << ' ' << r.first_right
        << ' ' << r.seconds << ' ' << r.answers << ' ' << r.divide_answers << ' ' << r.silent_days
        << '\n';
    return out.str();
}

bool result_read(std::istream& in, JobResult& r) {
    int scope = 0;
    int condition = 0;
    in >> r.job.setting >> scope >> r.job.minutes >> condition >> r.job.pupil >> r.kind >> r.gaps >>
        r.start >> r.end >> r.delayed >> r.delayed_divide >> r.weak_facts >> r.weak_delayed >>
        r.first_tries >> r.first_right >> r.seconds >> r.answers >> r.divide_answers >>
        r.silent_days;
    r.job.scope = static_cast<Scope>(scope);
    r.job.condition = static_cast<Condition>(condition);
    return static_cast<bool>(in);
}

// Run the jobs in `processes` processes side by side; every result, or an
// exception when a process failed.
std::vector<JobResult> jobs_run(const std::vector<Job>& jobs,
                                const std::vector<ClassSetting>& settings, int processes,
                                std::uint64_t seed, const std::string& keep) {
    const test::ScratchFolder out_dir(test::ScratchFolder::Enter::no, "zolm-sim");
    if (out_dir.path.empty()) throw std::runtime_error("no folder for the results");
    std::vector<pid_t> children;
    for (int w = 0; w < processes; ++w) {
        const std::string path = (out_dir.path / ("worker-" + std::to_string(w))).string();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            int status = 0;
            try {
                std::ofstream out(path);
                for (std::size_t j = static_cast<std::size_t>(w); j < jobs.size();
                     j += static_cast<std::size_t>(processes))
                    out << result_line(job_run(jobs[j], settings, seed, keep));
                if (!out.flush()) status = 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zolm_sim_class: %s\n", e.what());
                status = 1;
            }
            std::fflush(nullptr);
            _exit(status);
        }
        children.push_back(pid);
    }
    bool failed = false;
    for (const pid_t pid : children) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed = true;
    }
    if (failed) throw std::runtime_error("a pupil's process failed");
    std::vector<JobResult> results;
    for (int w = 0; w < processes; ++w) {
        std::ifstream in(out_dir.path / ("worker-" + std::to_string(w)));
        JobResult r;
        while (result_read(in, r)) results.push_back(r);
    }
    if (results.size() != jobs.size()) throw std::runtime_error("results are missing");
    return results;
}

struct Stat {
    double mean = 0;
    double se = 0;  // standard error of the mean
};

Stat stat_of(const std::vector<double>& xs) {
    Stat s;
    if (xs.empty()) return s;
    for (const double x : xs) s.mean += x;
    s.mean /= static_cast<double>(xs.size());
    if (xs.size() < 2) return s;
    double ss = 0;
    for (const double x : xs) ss += (x - s.mean) * (x - s.mean);
    s.se = std::sqrt(ss / static_cast<double>(xs.size() - 1) / static_cast<double>(xs.size()));
    return s;
}

std::string fixed(double x, int digits = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    return buf;
}

std::string signed_fixed(double x, int digits = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.*f", digits, x);
    return buf;
}

// The results of one cell of the tables: setting, scope, minutes, condition.
using CellKey = std::array<int, 4>;
CellKey cell_of(const Job& j) {
    return {j.setting, static_cast<int>(j.scope), j.minutes, static_cast<int>(j.condition)};
}

// What a row of the tables shows of one cell's pupils.
struct CellFigures {
    Stat start, end, delayed;
    std::array<Stat, kPupilKinds> kind_end, kind_delayed;
    double weak_share = 0;  // of the facts weak at the start, fluent a week later
    Stat delayed_divide;
    double first_right = 0;       // share of first tries right
    double weak_first_right = 0;  // the same for the weak pupils
    double divide = 0;            // share of answers that were divisions
    double minutes = 0;           // on task a day
};

CellFigures cell_figures(const std::vector<JobResult>& rs) {
    std::vector<double> start, end, delayed, delayed_divide;
    std::array<std::vector<double>, kPupilKinds> kind_end, kind_delayed;
    double weak_first = 0, weak_first_right = 0;
    double weak = 0, weak_delayed = 0, first = 0, first_right = 0, seconds = 0, answers = 0,
           divide = 0;
    for (const JobResult& r : rs) {
        start.push_back(r.start);
        end.push_back(r.end);
        delayed.push_back(r.delayed);
        delayed_divide.push_back(r.delayed_divide);
        if (r.kind == static_cast<int>(PupilKind::weak)) {
            weak_first += static_cast<double>(r.first_tries);
            weak_first_right += static_cast<double>(r.first_right);
        }
        kind_end[static_cast<std::size_t>(r.kind)].push_back(r.end);
        kind_delayed[static_cast<std::size_t>(r.kind)].push_back(r.delayed);
        weak += r.weak_facts;
        weak_delayed += r.weak_delayed;
        first += static_cast<double>(r.first_tries);
        first_right += static_cast<double>(r.first_right);
        seconds += r.seconds;
        answers += static_cast<double>(r.answers);
        divide += static_cast<double>(r.divide_answers);
    }
    CellFigures f;
    f.start = stat_of(start);
    f.end = stat_of(end);
    f.delayed = stat_of(delayed);
    for (std::size_t k = 0; k < kPupilKinds; ++k) {
        f.kind_end[k] = stat_of(kind_end[k]);
        f.kind_delayed[k] = stat_of(kind_delayed[k]);
    }
    f.weak_share = weak > 0 ? weak_delayed / weak : 0;
    f.delayed_divide = stat_of(delayed_divide);
    f.first_right = first > 0 ? first_right / first : 0;
    f.weak_first_right = weak_first > 0 ? weak_first_right / weak_first : 0;
    f.divide = answers > 0 ? divide / answers : 0;
    f.minutes = rs.empty() ? 0 : seconds / static_cast<double>(rs.size() * kSchoolDays.size()) / 60;
    return f;
}

// Rounds against the fixed set a week later, pupil by pupil.
struct Difference {
    Stat stat;
    int worse = 0;
    int pupils = 0;
};

Difference difference_of(const std::vector<JobResult>& rounds,
                         const std::vector<JobResult>& fixed_set) {
    Difference d;
    std::vector<double> ds;
    for (std::size_t i = 0; i < rounds.size() && i < fixed_set.size(); ++i) {
        ds.push_back(rounds[i].delayed - fixed_set[i].delayed);
        if (ds.back() < 0) ++d.worse;
    }
    d.stat = stat_of(ds);
    d.pupils = static_cast<int>(ds.size());
    return d;
}

std::string percent(double share) { return fixed(100.0 * share, 0) + " %"; }

struct Summary {
    std::string tables;
    std::string headline;  // a line per setting: rounds against the fixed set a week later
    std::array<double, 2> max_se_of{};       // of a mean a week later, by scope
    std::array<double, 2> max_diff_se_of{};  // of a difference a week later, by scope
};

// The head of a table; with both operations, a column for the divisions.
std::string table_head(Scope scope) {
    const bool both = scope == Scope::both;
    return std::string(
               "| Class | Min. a day | Practice | At the start | All pupils | Strong | Typical | "
               "Weak | ") +
           (both ? "Divisions of them, a week later | " : "") +
           "Rounds against the fixed set, a week later | Weak at the start, fluent a week later | "
           "Right at the first try (weak pupils) | Divisions answered | On task a day |\n" +
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|" + (both ? "---|\n" : "\n");
}

Summary summarise(const std::vector<JobResult>& results, const std::vector<ClassSetting>& settings,
                  int pupils) {
    std::map<CellKey, std::vector<JobResult>> cells;
    for (const JobResult& r : results) cells[cell_of(r.job)].push_back(r);
    for (auto& [key, rs] : cells)
        std::sort(rs.begin(), rs.end(),
                  [](const JobResult& x, const JobResult& y) { return x.job.pupil < y.job.pupil; });
    Summary s;
    std::ostringstream t;
    std::ostringstream head;
    // The difference by setting, scope, minutes and rounds.
    std::map<std::array<int, 4>, std::string> brief;
    for (const Scope scope : {Scope::times, Scope::both}) {
        const auto si = static_cast<std::size_t>(scope);
        const Condition fixed_c = fixed_of(scope);
        t << "\n**"
          << (scope == Scope::times ? "Multiplication only: 36 facts"
                                    : "Both operations: 100 facts")
          << "** (fluent facts at the end of the last day / a week later)\n\n"
          << table_head(scope);
        for (int setting = 0; setting < static_cast<int>(settings.size()); ++setting) {
            const std::string& name = settings[static_cast<std::size_t>(setting)].name;
            for (const int minutes : kMinutes) {
                const int sc = static_cast<int>(scope);
                const std::vector<JobResult>& fixed_rs =
                    cells[{setting, sc, minutes, static_cast<int>(fixed_c)}];
                std::map<Condition, std::string> diffs;
                for (const Condition rc : rounds_of(scope)) {
                    const std::vector<JobResult>& round_rs =
                        cells[{setting, sc, minutes, static_cast<int>(rc)}];
                    const Difference d = difference_of(round_rs, fixed_rs);
                    s.max_diff_se_of[si] = std::max(s.max_diff_se_of[si], d.stat.se);
                    diffs[rc] = signed_fixed(d.stat.mean) + " ± " + fixed(d.stat.se, 2) + " (" +
                                std::to_string(d.worse) + " of " + std::to_string(d.pupils) +
                                " pupils worse)";
                    brief[{setting, sc, minutes, static_cast<int>(rc)}] =
                        signed_fixed(d.stat.mean) + " ± " + fixed(d.stat.se, 2);
                    head << name << ", " << scope_facts(scope) << " facts, " << minutes
                         << " min a day, a week later: " << condition_name(rc) << " "
                         << fixed(cell_figures(round_rs).delayed.mean) << ", fixed set "
                         << fixed(cell_figures(fixed_rs).delayed.mean) << ", " << diffs[rc] << "\n";
                }
                std::vector<Condition> rows = {fixed_c};
                for (const Condition rc : rounds_of(scope)) rows.push_back(rc);
                for (const Condition c : rows) {
                    const CellFigures f =
                        cell_figures(cells[{setting, sc, minutes, static_cast<int>(c)}]);
                    s.max_se_of[si] = std::max(s.max_se_of[si], f.delayed.se);
                    t << "| " << name << " | " << minutes << " | " << condition_name(c) << " | "
                      << fixed(f.start.mean) << " | " << fixed(f.end.mean) << " / "
                      << fixed(f.delayed.mean);
                    for (std::size_t k = 0; k < kPupilKinds; ++k)
                        t << " | " << fixed(f.kind_end[k].mean) << " / "
                          << fixed(f.kind_delayed[k].mean);
                    if (scope == Scope::both) t << " | " << fixed(f.delayed_divide.mean);
                    t << " | " << (is_round(c) ? diffs[c] : "") << " | " << percent(f.weak_share)
                      << " | " << percent(f.first_right) << " (" << percent(f.weak_first_right)
                      << ") | " << percent(f.divide) << " | " << fixed(f.minutes, 2) << " min |\n";
                }
            }
        }
    }
    std::ostringstream intro;
    intro << "Simulated with " << pupils << " pupils in each class setting ("
          << pupils / kPupilKinds
          << " of each kind), the same pupils in every way of practising; each cell is the mean "
             "of the expected fluent facts (right from memory within 3 s) at the end of the last "
             "day / a week later. The noise: the standard error over the pupils of a difference "
             "\"rounds against the fixed set\" is at most "
          << fixed(s.max_diff_se_of[0], 2) << " facts of 36 and " << fixed(s.max_diff_se_of[1], 2)
          << " of 100 here (that of a single mean, which holds the spread between pupils too, at "
             "most "
          << fixed(s.max_se_of[0], 2) << " and " << fixed(s.max_se_of[1], 2) << ").\n";
    long silent = 0;
    for (const JobResult& r : results) silent += r.silent_days;
    if (silent > 0)
        intro << "Key 3 put up no round on " << silent
              << " of the pupils' days; the pupil left then.\n";
    // The yardstick at a glance: rounds against the fixed set a week later.
    std::ostringstream glance;
    glance << "\n| Rounds against the fixed set, fluent facts a week later |";
    for (const int minutes : kMinutes) glance << " " << minutes << " min a day |";
    glance << "\n|---|";
    for (std::size_t i = 0; i < kMinutes.size(); ++i) glance << "---|";
    glance << "\n";
    for (const Scope scope : {Scope::times, Scope::both}) {
        for (const Condition rc : rounds_of(scope)) {
            for (int setting = 0; setting < static_cast<int>(settings.size()); ++setting) {
                glance << "| " << settings[static_cast<std::size_t>(setting)].name << ", "
                       << (scope == Scope::times ? "36 facts, " : "100 facts, ")
                       << (rc == Condition::rounds_times ? "rounds with `--nur-malnehmen`, " : "")
                       << (scope == Scope::times ? "against set 4"
                                                 : "against set 4 and then division set 3")
                       << " |";
                for (const int minutes : kMinutes)
                    glance
                        << " "
                        << brief[{setting, static_cast<int>(scope), minutes, static_cast<int>(rc)}]
                        << " |";
                glance << "\n";
            }
        }
    }
    s.tables = intro.str() + glance.str() + t.str();
    s.headline = head.str();
    return s;
}

}  // namespace

}  // namespace zolm::sim

namespace {

constexpr const char* kBegin = "<!-- sim-table:begin -->";
constexpr const char* kEnd = "<!-- sim-table:end -->";

// Replace what stands between the markers in `path` with `text`.
bool readme_write(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::string readme = all.str();
    const std::size_t begin = readme.find(kBegin);
    const std::size_t end = readme.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
    const std::size_t from = begin + std::string(kBegin).size();
    readme.replace(from, end - from, "\n" + text);
    std::ofstream out(path, std::ios::trunc);
    out << readme;
    return static_cast<bool>(out.flush());
}

}  // namespace

// One --vary: "h=0.05" the psychological time between sessions, "latency=1.2"
// every latency factor times 1.2, "work-out=0.5" every chance of working a
// fact out times 0.5.
bool vary_parse(const std::string& text, zolm::sim::ClassSetting& vary) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str() + eq + 1, &end);
    if (end == text.c_str() + eq + 1 || *end != 0 || !(value > 0)) return false;
    const std::string name = text.substr(0, eq);
    if (name == "h") {
        vary.between_sessions = value;
    } else if (name == "latency") {
        vary.latency_scale = value;
    } else if (name == "work-out") {
        vary.work_out_scale = value;
    } else {
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    using namespace zolm::sim;
    int pupils = 60;
    int processes = 6;
    std::uint64_t seed = 2005;
    std::string readme;
    std::string commit;
    ClassSetting vary;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--pupils" && has_value) {
            pupils = std::atoi(argv[++i]);
        } else if (arg == "--processes" && has_value) {
            processes = std::atoi(argv[++i]);
        } else if (arg == "--seed" && has_value) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--readme" && has_value) {
            readme = argv[++i];
        } else if (arg == "--commit" && has_value) {
            commit = argv[++i];
        } else if (arg == "--vary" && has_value && vary_parse(argv[++i], vary)) {
        } else if (arg == "--keep" && has_value) {
            keep = std::filesystem::absolute(argv[++i]).string();
        } else {
            std::fprintf(
                stderr,
                "usage: zolm_sim_class [--pupils N] [--processes P] [--seed S] [--readme "
                "README.md] [--commit C] [--vary h=X|latency=X|work-out=X]... [--keep DIR]\n");
            return 2;
        }
    }
    if (pupils < 3 || processes < 1) {
        std::fprintf(stderr, "zolm_sim_class: at least 3 pupils and one process\n");
        return 2;
    }
    try {
        if (!keep.empty()) std::filesystem::create_directories(keep);
        const std::vector<ClassSetting> settings = class_settings(vary);
        const std::vector<JobResult> results = jobs_run(
            jobs_all(static_cast<int>(settings.size()), pupils), settings, processes, seed, keep);
        const Summary s = summarise(results, settings, pupils);
        const std::time_t now = std::time(nullptr);
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
        const std::string measured = std::string("Measured on ") + date +
                                     (commit.empty() ? "" : " over commit " + commit) + " (seed " +
                                     std::to_string(seed) + "), written by `make sim-table`. ";
        std::printf("%s%s\n%s", measured.c_str(), s.tables.c_str(), s.headline.c_str());
        std::printf(
            "largest standard error of a mean a week later: %.2f (36 facts), %.2f (100 facts); "
            "of a difference: %.2f, %.2f\n",
            s.max_se_of[0], s.max_se_of[1], s.max_diff_se_of[0], s.max_diff_se_of[1]);
        if (!readme.empty() && !readme_write(readme, measured + s.tables)) {
            std::fprintf(stderr, "zolm_sim_class: no sim-table markers in %s\n", readme.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zolm_sim_class: %s\n", e.what());
        return 1;
    }
    return 0;
}
