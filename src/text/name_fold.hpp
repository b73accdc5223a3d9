// Pupils' names compared as one: the one rule by which zolm-report and the
// page take two spellings for one pupil, and the rule for a name that
// shows nothing.
//
// Two names are one pupil when their folds are equal. The fold is the
// canonical decomposition of the name, its full case folding (Unicode
// CaseFolding, statuses C and F: "ß" and "ẞ" fold to "ss", "İ" to "i" and
// its dot) and the canonical decomposition again, so that a letter and its
// mark typed apart ("u" and U+0308) fold as the letter written as one
// ("ü"), whatever the case. A CJK compatibility ideograph stays itself, as
// file systems that decompose names keep it. Bytes that are no UTF-8 stay
// as they are.
#pragma once

#include <string>
#include <string_view>

namespace zolm {

// The key under which names are one pupil.
std::string name_fold(std::string_view name);

// True when nothing in `name` shows by itself: every character is a mark
// (a combining accent) or a blank (white space, a format character); an
// empty name too.
bool name_unseen(std::string_view name);

// `name` with each mark that stands on no character set on a dotted circle
// (U+25CC) of its own, as character tables show a mark alone, so that a
// name of marks shows them; a letter's marks stay on the letter.
std::string name_marks_shown(std::string_view name);

}  // namespace zolm
