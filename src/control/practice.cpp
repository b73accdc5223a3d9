/*
 * Turns option text into checked values and a pupil's history into a practice round. The two
 * parsers reject the whole text at the first fault, never returning a partial result.
 * practice_model must run before practice_round_of, which takes the finished model and hands it on
 * with the calendar day.
 */
#include "control/practice.hpp"

#include "history/history_read.hpp"

namespace zolm {

std::optional<int> practice_tasks_parse(std::string_view text) {
    // Two digits at most keep the value below 100, so the sum cannot overflow; "012" is refused
    // for its length alone.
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

std::optional<std::uint16_t> practice_rows_parse(std::string_view text) {
    std::uint16_t rows = 0;
    std::size_t at = 0;
    const auto row_at = [&text, &at]() -> int {
        if (at >= text.size() || text[at] < '2' || text[at] > '9') return -1;
        return text[at++] - '0';
    };
    // "3-5,9" sets bits 3, 4 and 5, then bit 9: 8 + 16 + 32 + 512 = 568. Empty text or a trailing
    // comma fails at row_at.
    for (;;) {
        const int from = row_at();
        if (from < 0) return std::nullopt;
        int to = from;
        if (at < text.size() && text[at] == '-') {
            ++at;
            to = row_at();
            // A missing or bad upper end is -1, so this one test refuses "6-" as well as "9-6".
            if (to < from) return std::nullopt;
        }
        for (int r = from; r <= to; ++r) rows = static_cast<std::uint16_t>(rows | (1U << r));
        if (at == text.size()) return rows;
        if (text[at++] != ',') return std::nullopt;
    }
}

learning::PupilModel practice_model(FileLayer& files, const std::string& name, History* told) {
    learning::PupilModel model;
    const HistoryRead read = history_read_file(
        files, name, [&model](const HistoryAnswer& a) { learning::model_add(model, a); });
    history_note_read(told, read);
    return model;
}

learning::PracticeRound practice_round_of(const learning::PupilModel& model, const LocalTime& now,
                                          const PracticeOption& option, Random& random) {
    const learning::Day today = learning::day_of(now.year, now.month, now.day);
    return learning::round_compose(model, today, option.tasks, random, option.scope);
}

}  // namespace zolm
