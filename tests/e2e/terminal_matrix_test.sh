#!/usr/bin/env bash
# The real program in tmux under five terminal types (xterm-256color,
# tmux-256color, screen, linux, vt100), each with a UTF-8 and a plain C
# locale. In every one the main menu must be readable; "0" shows the info
# pages and four keys lead back; "1" opens the multiplication sub-menu,
# where Arrow Up does nothing and ESC goes back, and whose "zurück" shows
# its umlaut under UTF-8 and an ASCII stand-in otherwise; keypad 1 in
# application keypad mode opens the sub-menu too; ESC in the main menu
# ends the program with status 0.
#
# Usage: terminal_matrix_test.sh <path-to-zolm>
set -u

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

terminals=(xterm-256color tmux-256color screen linux vt100)
locales=(C.UTF-8 C)

# The tmux server runs in a UTF-8 locale whatever the program gets, so that
# capture-pane shows what the program drew.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# Wait until the screen shows every one of the texts given.
wait_for() {
    local text
    for text in "$@"; do e2e_wait_text "$text"; done
}

main_menu=("Rechnen im Zahlenraum bis 100" "Auswahl:" "Malnehmen" "Teilen" "Ende")
sub_menu=("Rechnen im Zahlenraum bis 100" "2x2 bis 9x5" "2x6 bis 9x9" "(36 Aufgaben / spezial)")

key() { tmux_ send-keys -t "$pane" "$@"; }

run_one() {
    local term=$1 locale=$2 session
    session=${term//[^a-z0-9]/_}-${locale//[^A-Za-z0-9]/_}
    e2e_runner TERM="$term" LANG="$locale" LC_ALL="$locale"
    e2e_start "$session" 80 25

    wait_for "${main_menu[@]}"

    # The info pages: any key moves on, the fourth leads back.
    key 0
    wait_for "Taste ..."
    key x
    wait_for "Kuschelprogramm" "Taste ..."
    key x
    wait_for "These:" "Taste ..."
    key x
    wait_for "Besonderheiten:" "Taste ..."
    key x
    wait_for "${main_menu[@]}"

    # Arrow Up means nothing in the sub-menu; ESC goes back. Under UTF-8
    # the umlaut is shown as it is; otherwise everything on the screen is
    # plain ASCII.
    key 1
    wait_for "${sub_menu[@]}"
    if [[ $locale == *UTF-8 ]]; then
        wait_for "zurück"
    else
        wait_for "zuruck"
        LC_ALL=C grep -q '[^ -~]' <<<"$(e2e_screen)" && e2e_fail "a non-ASCII character under LANG=$locale"
    fi
    # Had Arrow Up done anything, ESC after it would not lead back to the
    # main menu from the sub-menu.
    key Up Escape
    e2e_wait_main_menu

    # Keypad 1, sent the way the keypad sends it in the mode the program
    # set (application mode where the terminal type has one).
    key KP1
    wait_for "${sub_menu[@]}"
    key Escape
    wait_for "${main_menu[@]}"
    key Escape

    e2e_expect_end 0
    [[ ! -e $work/ZOLM.TXT ]] || e2e_fail "a results file was written without a drill run"
    tmux_ kill-session -t "$session"
    echo "ok: TERM=$term LANG=$locale"
}

for term in "${terminals[@]}"; do
    if ! infocmp "$term" >/dev/null 2>&1; then
        echo "SKIP: no terminfo entry for $term"
        continue
    fi
    for locale in "${locales[@]}"; do
        run_one "$term" "$locale"
    done
done
echo "PASS: the menus, info pages and keypad work under every terminal type and locale"
