#include "drill/practice_tasks.hpp"

#include <array>

#include "drill/drill_state.hpp"
#include "drill/task_catalogue.hpp"
#include "learning/practice_round.hpp"

namespace zolm {

void round_load(DrillState& d, const learning::PracticeRound& round) {
    d.mode = 0;
    d.division = false;  // a round's division facts are no set of the sub-menu
    d.learning = false;  // a missed task comes back later in the round
    d.swaps = false;     // the factors stay as the round put them
    d.set_code = std::string(kPracticeSetCode);
    d.plan.clear();
    d.round_tasks = 0;
    std::array<int, learning::kFacts> task_of{};  // by fact number; 0 while not yet listed
    for (const learning::RoundTask& t : round.tasks) {
        const char op = t.fact.operation == Operation::times ? 'x' : ':';
        std::string text = task_text(t.first, op, t.second);
        int& task = task_of.at(static_cast<std::size_t>(learning::fact_id(t.fact)));
        if (task == 0) {
            task = ++d.round_tasks;
            drill_task(d, task).text = text;
            drill_task(d, task).answer = learning::fact_answer(t.fact);
            drill_task(d, task).way = t.way;
        }
        d.plan.push_back({task, std::move(text)});
    }
    d.task_count = static_cast<int>(d.plan.size());
}

}  // namespace zolm
