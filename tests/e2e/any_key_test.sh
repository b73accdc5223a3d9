#!/usr/bin/env bash
# A wait for any key ends on any key, Alt+key (which a terminal sends as
# ESC and the key) and Ctrl or Alt with a cursor key included: the info
# pages, the viewer's "... Taste ..." and the message that no results are
# there yet. The menus around them still pass such keys over.
#
# Usage: any_key_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

e2e_runner TERM=xterm-256color LANG=C.UTF-8

# The results file of a run of 32 tasks: 38 lines, two pages in the viewer.
{
    for task in $(seq 1 32); do printf '\xff\xff\xff Aufgabe %d\r\n' "$task"; done
    printf '\r\n'
    for line in $(seq 1 5); do printf '\xff\xff\xff Zeile %d\r\n' "$line"; done
} >"$work/ZOLM.TXT"

e2e_start keys 80 25
e2e_wait_main_menu

# The info pages: Alt+x ends page 1, Ctrl+Up page 2, Alt+F1 page 3, Alt+5
# the last page, which leads back to the main menu.
tmux_ send-keys -t keys 0
e2e_wait_text "Z ahlen"
tmux_ send-keys -t keys M-x
e2e_wait_text "ZOLM ist kein Kuschelprogramm"
tmux_ send-keys -t keys C-Up
e2e_wait_text "ZOLM 100"
tmux_ send-keys -t keys M-F1
e2e_wait_text "Besonderheiten:"
tmux_ send-keys -t keys M-5
e2e_wait_main_menu

# Alt+x in the main menu is passed over; the viewer's page break ends on it.
tmux_ send-keys -t keys M-x E
e2e_wait_text "... Taste ..."
tmux_ send-keys -t keys M-x
e2e_wait_text "Seite 2"
# In the viewer's key loop Alt+x and Ctrl+Up do nothing; ESC goes back.
tmux_ send-keys -t keys M-x C-Up
e2e_wait_text "Zeile 5"
e2e_screen_has "Seite 2" || e2e_fail "Alt+x or Ctrl+Up acted in the viewer's key loop"
tmux_ send-keys -t keys Escape
e2e_wait_main_menu

# No results yet: the message waits for a key, and Alt+x is one.
rm "$work/ZOLM.TXT"
tmux_ send-keys -t keys e
e2e_wait_text "es sind noch keine Ergebnisse vorhanden"
tmux_ send-keys -t keys M-x
e2e_wait_main_menu
tmux_ send-keys -t keys Escape
e2e_expect_end 0

echo "PASS: Alt+key and Ctrl or Alt with a cursor key end the info pages, the viewer's page break and the no-results message, and the menus pass them over"
