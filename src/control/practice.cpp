#include "control/practice.hpp"

#include "history/history_read.hpp"

namespace zolm {

std::optional<int> practice_tasks_parse(std::string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value < learning::kRules.round_tasks_min || value > learning::kRules.round_tasks_max)
        return std::nullopt;
    return value;
}

learning::PupilModel practice_model(FileLayer& files, const std::string& name, History* told) {
    learning::PupilModel model;
    const HistoryRead read = history_read_file(
        files, name, [&model](const HistoryAnswer& a) { learning::model_add(model, a); });
    history_note_read(told, read);
    return model;
}

learning::PracticeRound practice_round_of(const learning::PupilModel& model, const LocalTime& now,
                                          int tasks, Random& random) {
    const learning::Day today = learning::day_of(now.year, now.month, now.day);
    return learning::round_compose(model, today, tasks, random);
}

}  // namespace zolm
