#!/usr/bin/env bash
# The program in a real 256-colour terminal: the main menu's text and
# colours, the first info page, the keypad in application mode, the notice
# on a terminal that is too small (keys typed meanwhile are dropped), the
# grid at the top left of a larger one, and ESC ending the program with
# status 0 and the terminal as it was before.
#
# Usage: terminal_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

e2e_runner TERM=tmux-256color LANG=C.UTF-8
e2e_start menu 80 25
e2e_wait_main_menu
[[ $(e2e_pane '#{alternate_on}#{cursor_flag}#{keypad_flag}#{keypad_cursor_flag}') == 1011 ]] ||
    e2e_fail "while running, expected the alternate screen, no cursor and the keypad in application mode"

# Black (xterm 16) on light grey (248) everywhere, each menu key red (124).
sgr=$(e2e_screen_sgr)
esc=$'\e'
[[ $(head -n 1 <<<"$sgr") == "${esc}[38;5;16m${esc}[48;5;248m" ]] ||
    e2e_fail "the screen does not start black on light grey: $(head -n 1 <<<"$sgr" | cat -v)"
for key in 0 1 2 E; do
    grep -qF "< ${esc}[38;5;124m${key}${esc}[38;5;16m >" <<<"$sgr" ||
        e2e_fail "the key $key is not red on light grey"
done
grep -qF "<${esc}[38;5;124mESC${esc}[38;5;16m>   Ende" <<<"$sgr" || e2e_fail "the key ESC is not red"
colours=$(grep -o "${esc}\[[0-9;]*m" <<<"$sgr" | sort -u | tr -d '\033' | tr '\n' ' ')
[[ $colours == "[38;5;124m [38;5;16m [48;5;248m " ]] ||
    e2e_fail "colours other than black, red and light grey: $colours"

# "0": the first info page, umlauts included.
tmux_ send-keys -t menu 0
e2e_wait_row 7 "       M ühe"
e2e_wait_row 2 "       ZOLM"
e2e_wait_row 21 "       in der Datei 'ZOLM.TXT' gespeichert."
e2e_wait_row 24 "$(printf '%69s' '')Taste ..."
# Through the other three pages back to the main menu.
tmux_ send-keys -t menu Space Space Space Space
e2e_wait_main_menu

# The keypad's 1 (ESC O q in application mode) opens the multiplication
# sub-menu; ESC goes back.
tmux_ send-keys -t menu KP1
e2e_wait_row 12 "             < 4 >   2x2 bis 9x9   (36 Aufgaben / spezial)"
tmux_ send-keys -t menu Escape
e2e_wait_main_menu

# One row too few: the notice names the size needed and the size there is.
tmux_ resize-window -t menu -x 80 -y 24
e2e_wait_text "ZOLM braucht ein Terminal mit mindestens 80 x 25 Zeichen; dieses hat 80 x 24."
e2e_wait_text "Bitte vergrößern."
# A key typed now is dropped: it must not open the sub-menu later.
tmux_ send-keys -t menu 1

# A narrow terminal: the notice is wrapped to its width.
tmux_ resize-window -t menu -x 30 -y 10
e2e_wait_text "dieses hat 30 x 10. Bitte"
while IFS= read -r line; do
    ((${#line} <= 30)) || e2e_fail "a notice line is wider than the terminal: '$line'"
done < <(e2e_screen)
notice=$(e2e_screen | tr '\n' ' ' | tr -s ' ')
[[ $notice == *"mindestens 80 x 25 Zeichen; dieses hat 30 x 10. Bitte vergrößern."* ]] ||
    e2e_fail "the wrapped notice reads '$notice'"

# Larger than needed: the grid whole at the top left, the rest blank.
tmux_ resize-window -t menu -x 100 -y 30
e2e_wait_main_menu
tmux_ resize-window -t menu -x 80 -y 25
e2e_wait_main_menu

tmux_ send-keys -t menu Escape
e2e_expect_end 0
[[ ! -s $work/stderr ]] || e2e_fail "the program wrote to stderr: $(cat "$work/stderr")"
echo "PASS: main menu, colours, info page, keypad, size notice and a clean end in tmux"
