// The drill state: the one record of the current drill run, its counters,
// clock readings and per-task fields. Every time value is a single-precision
// number of seconds, and all arithmetic on time values is done in single
// precision.
//
// Each value has one writer; everything else reads it. Loading a task set
// or a practice round (task_catalogue, practice_tasks) writes the task set
// part, the plan and the tasks' answers and texts; the drill run writes the
// counters, the task choice, the clock readings and answer values, the
// status MI, the text of the task it puts up and each task's solved flag
// and time. Control only sets values back to where they start: the run's
// counters and the tasks' flags and times before each new choice, all of
// it at the program reset.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zolm {

inline constexpr int kMaxTasks = 64;

struct Task {
    std::string text;        // working task text, 7 characters (" 2 x  6")
    int answer = 0;          // correct answer, 2 to 81
    bool solved = false;     // answered right in this run
    float solving_time = 0;  // time of the latest answer to this task
    std::string way;         // a practice round's way to the task, shown after a wrong answer
};

// A place of a practice round: the task put up there, in the form shown.
struct PlannedTask {
    int task = 0;      // task number, 1 to the round's distinct tasks
    std::string text;  // 7 characters, the factors in the round's order
};

struct DrillState {
    // Task set.
    int task_count = 0;     // N: 32, 36 or 64
    int mode = 0;           // 1 to 4; 0 in a practice round
    bool division = false;  // a set of the division sub-menu
    bool learning = false;  // a task answered wrong is asked again at once
    bool swaps = false;     // the factors of a task put up are exchanged at random
    std::string set_code;   // the run's set in the history: "M1" to "T3", "U"

    // A practice round: its places in the order they are put up, empty for
    // a task set. N is then the number of places, and tasks 1 to
    // `round_tasks` are the round's distinct tasks in the order first put up.
    // The drill run moves a place answered wrong further back.
    std::vector<PlannedTask> plan;
    int round_tasks = 0;

    // Counters of the run.
    int solved_count = 0;
    int attempt_count = 0;
    float total_time = 0;

    // Task choice.
    int current = 0;   // task number, 1 to N
    int previous = 0;  // task number, 1 to N
    bool last_answer_right = false;

    // Clock readings and answer values.
    float run_start = 0;
    float task_start = 0;
    float run_end = 0;
    std::string typed_text;
    float typed_value = 0;
    float last_task_time = 0;
    float status_mi = 0;  // carries over from run to run

    std::array<Task, kMaxTasks> tasks{};  // task number n is tasks[n - 1]
};

// Task number `n` (1 to 64) of `d`.
inline Task& drill_task(DrillState& d, int n) {
    return d.tasks.at(static_cast<std::size_t>(n - 1));
}
inline const Task& drill_task(const DrillState& d, int n) {
    return d.tasks.at(static_cast<std::size_t>(n - 1));
}

}  // namespace zolm
