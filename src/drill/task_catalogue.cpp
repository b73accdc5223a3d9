/*
 * Generates the fixed list of multiplication and division tasks and copies a chosen run of it into
 * the drill state. A sub-menu and key pick a row of the set table, and that row's first record and
 * count pick the run. The table refers to tasks by position alone, so the generating loops and the
 * first-record numbers must change together. The list is built at the first lookup and shared
 * afterwards.
 */
#include "drill/task_catalogue.hpp"

#include <array>
#include <cstdio>
#include <vector>

namespace zolm {

namespace {

constexpr std::array<TaskSet, 7> kTaskSets = {{
    // clang-format off
    //                                                                     first count mode learning swaps
    {SubMenu::multiplication, '1', " >   2x2 bis 9x5   (32 Aufgaben)",            1, 32, 1, true,  false},
    {SubMenu::multiplication, '2', " >   2x6 bis 9x9   (32 Aufgaben)",           33, 32, 2, true,  false},
    {SubMenu::multiplication, '3', " >   2x2 bis 9x9   (64 Aufgaben)",            1, 64, 3, false, true},
    {SubMenu::multiplication, '4', " >   2x2 bis 9x9   (36 Aufgaben / spezial)", 65, 36, 4, false, true},
    {SubMenu::division,       '1', " >    4:2 bis 45:5   (32 Aufgaben)",        101, 32, 1, true,  false},
    {SubMenu::division,       '2', " >   12:6 bis 81:9   (32 Aufgaben)",        133, 32, 2, true,  false},
    {SubMenu::division,       '3', " >    4:2 bis 81:9   (64 Aufgaben)",        101, 64, 3, false, false},
    // clang-format on
}};

// The catalogue in record order, built once from its three rules.
std::vector<CatalogueRecord> catalogue_build() {
    std::vector<CatalogueRecord> records;
    records.reserve(164);
    // Records 1 to 64. The second factor is the outer loop, so record 33 is 2 x 6, where the
    // second set starts.
    for (int b = 2; b <= 9; ++b)
        for (int a = 2; a <= 9; ++a) records.push_back({task_text(a, 'x', b), a * b});
    // Records 65 to 100: 8 + 7 + ... + 1 = 36 tasks.
    for (int b = 2; b <= 9; ++b)
        for (int a = b; a <= 9; ++a) records.push_back({task_text(a, 'x', b), a * b});
    // Records 101 to 164. Dividing a product keeps answers whole: a = 2, b = 6 gives 12 : 6,
    // record 133.
    for (int b = 2; b <= 9; ++b)
        for (int a = 2; a <= 9; ++a) records.push_back({task_text(a * b, ':', b), a});
    return records;
}

}  // namespace

std::string task_text(int first, char op, int second) {
    char buf[12];  // room for any two-digit pair, sign included
    // The remainders keep each number to two digits, so 100 would print as 0.
    std::snprintf(buf, sizeof buf, "%2d %c %2d", first % 100, op, second % 100);
    return buf;
}

const CatalogueRecord& catalogue_record(int number) {
    static const std::vector<CatalogueRecord> records = catalogue_build();
    // Number 0 wraps to a huge index, so at() throws for it just as for 165.
    return records.at(static_cast<std::size_t>(number - 1));
}

std::span<const TaskSet> task_sets() { return kTaskSets; }

const TaskSet* task_set_find(SubMenu menu, char key) {
    for (const TaskSet& s : kTaskSets)
        if (s.sub_menu == menu && s.key == key) return &s;
    return nullptr;
}

std::string task_set_code(const TaskSet& set) {
    return std::string(1, set.sub_menu == SubMenu::division ? 'T' : 'M') + set.key;
}

std::string task_set_title(std::string_view code) {
    if (code == kPracticeSetCode || code == "U0") return std::string(kPracticeSetTitle);
    for (const TaskSet& s : kTaskSets) {
        if (task_set_code(s) != code) continue;
        return std::string(s.sub_menu == SubMenu::division ? "Teilen " : "Malnehmen ") + s.key;
    }
    return std::string(code);
}

void task_set_load(DrillState& d, const TaskSet& set) {
    d.task_count = set.count;
    d.mode = set.mode;
    d.division = set.sub_menu == SubMenu::division;
    d.learning = set.learning;
    d.swaps = set.swaps;
    d.set_code = task_set_code(set);
    // Drops the places a practice round may have left here.
    d.plan.clear();
    d.round_tasks = 0;
    for (int i = 1; i <= set.count; ++i) {
        const CatalogueRecord& r = catalogue_record(set.first_record + i - 1);
        drill_task(d, i).text = r.text;
        drill_task(d, i).answer = r.answer;
        // round_load fills this field, so a reused task must not keep the old value.
        drill_task(d, i).way.clear();
    }
}

}  // namespace zolm
