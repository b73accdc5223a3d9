#!/usr/bin/env bash
# The program on plainer terminals. Under LANG=C on an 8-colour terminal
# every glyph has an ASCII stand-in (box lines as + - |, the half block as
# _, umlauts without their dots), not one byte above 127 reaches the screen,
# and the colours are the ANSI ones. On a terminal without colours the light
# background is reversed and the red keys are bold.
#
# Usage: plain_terminal_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

esc=$'\e'

# Fail when the screen shows any byte above 127.
ascii_only() {
    if e2e_screen | LC_ALL=C grep -q $'[\x80-\xff]'; then
        e2e_fail "bytes above 127 on the screen"
    fi
}

e2e_runner TERM=screen LANG=C LC_ALL=C
e2e_start ascii 80 25
e2e_wait_main_menu
sgr=$(e2e_screen_sgr)
grep -qF "< ${esc}[31m0${esc}[30m >   Info" <<<"$sgr" || e2e_fail "the key 0 is not red (SGR 31)"
colours=$(grep -o "${esc}\[[0-9;]*m" <<<"$sgr" | sort -u | tr -d '\033' | tr '\n' ' ')
[[ $colours == "[30m [31m [47m " ]] || e2e_fail "colours other than black, red and light grey: $colours"

# The drill screen's boxes and status bar in ASCII; ESC gives up the run.
tmux_ send-keys -t ascii 1 3
e2e_wait_row 7 "                             +---------+"
e2e_wait_row 9 "                             +---------+"
e2e_wait_row 23 "$(printf '%80s' '' | tr ' ' _)"
e2e_wait_row 24 " Losungsdauer  | Anzahl geloster Aufgaben  |   Losung   | Abbruch mit | ZOLM"
[[ $(e2e_row 8) =~ ^\ {29}\|\ [\ 0-9][0-9]\ x\ \ ?[0-9]+\ \|$ ]] || e2e_fail "no task in the box: '$(e2e_row 8)'"
ascii_only
tmux_ send-keys -t ascii Escape
e2e_wait_main_menu

tmux_ send-keys -t ascii 0
e2e_wait_row 7 "       M uhe"
e2e_wait_row 12 "       ZOLM ermoglicht"
ascii_only

# The notice spells out its umlauts too.
tmux_ resize-window -t ascii -x 80 -y 24
e2e_wait_text "Bitte vergroessern."
ascii_only
tmux_ resize-window -t ascii -x 80 -y 25
e2e_wait_row 7 "       M uhe"
tmux_ send-keys -t ascii Space Space Space Space
e2e_wait_main_menu
tmux_ send-keys -t ascii Escape
e2e_expect_end 0
tmux_ kill-session -t ascii

# No colours at all: reversed for the light grey, bold for the red keys.
e2e_runner TERM=vt100 LANG=C.UTF-8
e2e_start mono 80 25
e2e_wait_main_menu
sgr=$(e2e_screen_sgr)
[[ $(head -n 1 <<<"$sgr") == "${esc}[7m" ]] || e2e_fail "the screen is not reversed: $(head -n 1 <<<"$sgr" | cat -v)"
grep -qF "< ${esc}[1m0" <<<"$sgr" || e2e_fail "the key 0 is not bold"
tmux_ send-keys -t mono Escape
e2e_expect_end 0
echo "PASS: ASCII stand-ins under LANG=C, ANSI colours on 8 colours, attributes without colours"
