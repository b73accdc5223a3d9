// The task catalogue: the 164 tasks the program can ask (the multiplication
// block, the special block with a >= b, the division block), and the seven
// task sets that name contiguous runs of it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "drill/drill_state.hpp"

namespace zolm {

enum class SubMenu { multiplication, division };

struct CatalogueRecord {
    std::string text;  // 7 characters: " 2 x  6", "12 :  6"
    int answer;
};

struct TaskSet {
    SubMenu sub_menu;
    char key;
    std::string_view menu_text;  // printed after the red key character
    int first_record;            // from 1
    int count;
    int mode;
    bool learning;  // learning mode: a task answered wrong is asked again at once
    bool swaps;     // the factors of a task are exchanged at random
};

// A task text: the two numbers right-aligned in two characters each around
// the operator 'x' or ':' (" 2 x  6", "12 :  6").
std::string task_text(int first, char op, int second);

// Record `number` (1 to 164) of the catalogue.
const CatalogueRecord& catalogue_record(int number);

// The seven task sets, in menu order.
std::span<const TaskSet> task_sets();

// The task set of `key` in `menu`, or nullptr when the key names none.
const TaskSet* task_set_find(SubMenu menu, char key);

// The code of a task set in the answer history: "M1" to "M4", "T1" to "T3".
std::string task_set_code(const TaskSet& set);

// The practice round's code in the history and its name in words.
inline constexpr std::string_view kPracticeSetCode = "U";
inline constexpr std::string_view kPracticeSetTitle = "Üben";

// A task set's name in words for a history code: "Malnehmen 1", "Teilen 3",
// "Üben" for the practice round; the code itself when it names no set.
std::string task_set_title(std::string_view code);

// Load a task set: task count, mode number, whether it divides, and tasks
// 1 to N; a task set has no plan.
void task_set_load(DrillState& d, const TaskSet& set);

}  // namespace zolm
