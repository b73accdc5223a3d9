#!/usr/bin/env bash
# What a pupil can press by accident throws nothing away: Alt+key (which a
# terminal sends as ESC and the key) is ignored like any other unlisted key
# in the main menu and in the answer entry, and Ctrl+C in a run saves the
# run before the program ends with 130. A file size limit makes the save
# fail with its report instead of killing the program. Too few free
# descriptors are said as such, in German, before the terminal is touched.
#
# Usage: accidents_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

e2e_runner TERM=xterm-256color LANG=C.UTF-8

# The answer to the task in the task box.
task_answer() {
    local task
    task=$(e2e_cells 8 32 38)
    [[ $task =~ ^\ ?([0-9]+)\ x\ \ ?([0-9]+)$ ]] || e2e_fail "no task in the box: '$task'"
    echo $((BASH_REMATCH[1] * BASH_REMATCH[2]))
}

answer_box_empty() { [[ $(e2e_cells 15 32 36) == "     " ]]; }
answer_waited() { [[ $(e2e_cells 25 47 54) == "eingeben" ]]; }

e2e_start alt 80 25
e2e_wait_main_menu
# Alt+x and Alt+ESC in the main menu: still there, and 1 opens the sub-menu.
tmux_ send-keys -t alt M-x M-Escape 1
e2e_wait_row 14 "             <ESC>                 zurück"
tmux_ send-keys -t alt 1
e2e_until answer_waited || e2e_fail "the first task was not put up"
# Alt+5 in the answer entry: the run goes on, the box stays empty, and the
# right answer after it is taken as the answer.
answer=$(task_answer)
tmux_ send-keys -t alt M-5
tmux_ send-keys -t alt -l "$answer"
e2e_wait_text "richtig"
answer_box_empty && e2e_fail "the answer did not reach the answer box"
# Ctrl+C at the after-task prompt saves the run with its one right answer.
tmux_ send-keys -t alt C-c
e2e_expect_end 130
[[ -f $work/ZOLM.TXT ]] || e2e_fail "Ctrl+C in the run did not save it"
[[ $(wc -l <"$work/ZOLM.TXT") == 38 ]] || e2e_fail "the saved file does not hold the run of 32 tasks"
grep -qaF "  1 / 32" "$work/ZOLM.TXT" || e2e_fail "the saved file does not count the right answer"
tmux_ kill-session -t alt

# A file size limit: the save fails with report 61, the terminal comes
# back, and the old results file stays whole, with no new file beside it.
# The report goes to the terminal, as the limit holds for a file too.
printf 'old results\r\n' >"$work/ZOLM.TXT"
E2E_LIMIT="-f 0" E2E_STDERR=pane e2e_runner TERM=xterm-256color LANG=C.UTF-8
e2e_start limit 80 25
e2e_wait_main_menu
tmux_ send-keys -t limit 2 1
e2e_until answer_waited || e2e_fail "the first task was not put up"
answer=$(e2e_cells 8 32 38)
[[ $answer =~ ^\ ?([0-9]+)\ :\ \ ?([0-9]+)$ ]] || e2e_fail "no division in the box: '$answer'"
tmux_ send-keys -t limit -l "$((BASH_REMATCH[1] / BASH_REMATCH[2]))"
e2e_wait_text "richtig"
tmux_ send-keys -t limit Escape
e2e_expect_end 1
e2e_wait_text "Nicht abgefangener Fehler: Nr.: 61"
[[ $(cat "$work/ZOLM.TXT") == $'old results\r' ]] || e2e_fail "the old results file did not stay"
[[ -z $(find "$work" -maxdepth 1 -name '.ZOLM.TXT.*') ]] || e2e_fail "a new file was left beside it"
tmux_ kill-session -t limit

# Too few descriptors: status 2 and a German message that says so.
E2E_LIMIT="-n 8" e2e_runner TERM=xterm-256color LANG=C.UTF-8
e2e_start descriptors 80 25
e2e_expect_end 2
grep -qF "zolm: Zu wenige freie Dateideskriptoren" "$work/stderr" ||
    e2e_fail "no message about too few descriptors: '$(cat "$work/stderr")'"

echo "PASS: Alt keys are ignored in the menu and the answer entry, Ctrl+C in a run saves it, a file size limit keeps the old results, too few descriptors are named"
