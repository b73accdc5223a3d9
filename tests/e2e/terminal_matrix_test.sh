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

session=
fail() {
    echo "FAIL [$session]: $*"
    echo "--- screen:"
    tmux_ capture-pane -p -t "$session" 2>/dev/null
    exit 1
}

screen() { tmux_ capture-pane -p -t "$session"; }

# Wait until the screen shows every one of the texts given.
wait_for() {
    local i text shown missing
    for ((i = 0; i < 400; ++i)); do
        shown=$(screen)
        missing=
        for text in "$@"; do
            [[ $shown == *"$text"* ]] || { missing=$text; break; }
        done
        [[ -z $missing ]] && return 0
        sleep 0.025
    done
    fail "the screen never showed '$missing'"
}

# The screen must not show any of the texts given.
expect_absent() {
    local text shown
    shown=$(screen)
    for text in "$@"; do
        [[ $shown != *"$text"* ]] || fail "the screen still shows '$text'"
    done
}

main_menu=("Rechnen im Zahlenraum bis 100" "Auswahl:" "Malnehmen" "Teilen" "Ende")
sub_menu=("Rechnen im Zahlenraum bis 100" "2x2 bis 9x5" "2x6 bis 9x9" "(36 Aufgaben / spezial)")

key() { tmux_ send-keys -t "$session" "$@"; }

run_one() {
    local term=$1 locale=$2 i status signal
    session=${term//[^a-z0-9]/_}-${locale//[^A-Za-z0-9]/_}
    mkdir -p "$work/$session"

    tmux_ new-session -d -s "$session" -x 80 -y 25 -c "$work/$session" \
        env TERM="$term" LANG="$locale" LC_ALL="$locale" "$bin" ||
        fail "tmux could not start the program"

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
        LC_ALL=C grep -q '[^ -~]' <<<"$(screen)" && fail "a non-ASCII character under LANG=$locale"
    fi
    key Up
    sleep 0.3
    wait_for "${sub_menu[@]}"
    expect_absent "Auswahl:"
    key Escape
    wait_for "${main_menu[@]}"
    expect_absent "2x2 bis 9x5"

    # Keypad 1, sent the way the keypad sends it in the mode the program
    # set (application mode where the terminal type has one).
    key KP1
    wait_for "${sub_menu[@]}"
    key Escape
    wait_for "${main_menu[@]}"
    key Escape

    # The pane counts as dead once its terminal is closed; the exit status
    # is there only when tmux has reaped the process as well. A SIGCHLD
    # that arrives while tmux's utmp helper has its own handler in place is
    # lost, and the process then stays a zombie: so tmux gets one more.
    for ((i = 0; i < 400; ++i)); do
        status=$(tmux_ display-message -p -t "$session" '#{pane_dead_status}')
        signal=$(tmux_ display-message -p -t "$session" '#{pane_dead_signal}')
        [[ -n $status || -n $signal ]] && break
        if [[ $(tmux_ display-message -p -t "$session" '#{pane_dead}') == 1 ]]; then
            kill -CHLD "$(tmux_ display-message -p '#{pid}')" 2>/dev/null
        fi
        sleep 0.025
    done
    [[ -n $status || -n $signal ]] || fail "ESC in the main menu did not end the program"
    [[ -z $signal ]] || fail "the program was ended by signal $signal"
    [[ $status == 0 ]] || fail "the program ended with status $status"
    [[ ! -e $work/$session/ZOLM.TXT ]] || fail "a results file was written without a drill run"
    tmux_ kill-session -t "$session"
    echo "ok: TERM=$term LANG=$locale"
}

# A dead pane stays so that its exit status can be read.
tmux_ set-option -g remain-on-exit on >/dev/null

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
