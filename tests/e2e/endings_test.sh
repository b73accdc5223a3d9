#!/usr/bin/env bash
# Every way out of the program gives the terminal back as it was: SIGTERM,
# SIGHUP, SIGQUIT, Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT) end it with 128
# plus the signal, in the middle of a sub-menu; Ctrl+Z gives it back for
# the time the program is stopped; an unhandled file error (a folder or a
# FIFO named ZOLM.TXT) ends it with status 1 and its report on stderr once
# the terminal is restored; and a terminal type that cannot be used
# ends it with status 2 before anything is drawn.
#
# Usage: endings_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

e2e_runner TERM=xterm-256color LANG=C.UTF-8

# $1: session name; $2: how the signal is sent; $3: the expected status.
signal_case() {
    e2e_start "$1" 80 25
    e2e_wait_main_menu
    tmux_ send-keys -t "$1" 2
    e2e_wait_row 14 "             <ESC>                   zurück"
    case $2 in
        C-*) tmux_ send-keys -t "$1" "$2" ;;
        *) kill "-$2" "$(cat "$work/pid")" ;;
    esac
    e2e_expect_end "$3"
    [[ ! -s $work/stderr ]] || e2e_fail "SIG$2 wrote to stderr: $(cat "$work/stderr")"
    tmux_ kill-session -t "$1"
}

signal_case term TERM 143
signal_case hup HUP 129
signal_case int C-c 130
signal_case quit QUIT 131
signal_case ctrl-backslash "C-\\" 131

# Ctrl+Z in an interactive shell: the terminal is given back while the
# program is stopped, taken again by fg, and the program goes on.
pane=stop
tmux_ new-session -d -s stop -x 80 -y 25 -c "$work" \
    "env -i PATH=$PATH HOME=$work PS1='$ ' bash --norc --noprofile -i" ||
    e2e_fail "tmux could not start a shell"
rm -f "$work/status" "$work/pid" "$work/stty.after"
tmux_ send-keys -t stop "sh $work/run.sh" Enter
e2e_wait_main_menu
tmux_ send-keys -t stop C-z
# Stopped (state T) with the terminal given back. The shell's "Stopped" may
# come before the program has left the alternate screen, so it is not read.
stopped() {
    [[ $(awk '{print $3}' "/proc/$(cat "$work/pid")/stat") == T ]] &&
        [[ $(e2e_pane '#{alternate_on}#{cursor_flag}#{keypad_flag}') == 010 ]]
}
e2e_until stopped || e2e_fail "Ctrl+Z did not stop the program and give the terminal back"
tmux_ send-keys -t stop "fg" Enter
e2e_wait_main_menu
[[ $(e2e_pane '#{alternate_on}#{cursor_flag}#{keypad_flag}') == 101 ]] ||
    e2e_fail "after fg the program did not take the terminal again"
tmux_ send-keys -t stop KP1
e2e_wait_row 12 "             < 4 >   2x2 bis 9x9   (36 Aufgaben / spezial)"
tmux_ send-keys -t stop Escape
e2e_wait_main_menu
tmux_ send-keys -t stop Escape
e2e_expect_end 0
tmux_ kill-session -t stop

# A folder in the place of ZOLM.TXT: the results viewer cannot read it, the
# file error trap reports the error, and the program ends with status 1.
mkdir "$work/ZOLM.TXT"
e2e_start report 80 25
e2e_wait_main_menu
tmux_ send-keys -t report e
e2e_expect_end 1
grep -qF "Nicht abgefangener Fehler: Nr.: 75 ;   bitte melden ..." "$work/stderr" ||
    e2e_fail "no report on stderr: '$(cat "$work/stderr")'"
# Broken at a blank, so that no word is cut where the terminal wraps.
grep -qF "(Pfad-/Datei-Zugriffsfehler)" "$work/stderr" ||
    e2e_fail "the report's message is not whole on one line: '$(cat "$work/stderr")'"
if awk 'length($0) > 79 { found = 1 } END { exit !found }' "$work/stderr"; then
    e2e_fail "a line of the report is longer than 79 columns: '$(cat "$work/stderr")'"
fi
tmux_ kill-session -t report

# The same with stderr on the terminal: the report comes after the
# terminal is restored, so it stays on the normal screen.
E2E_STDERR=pane e2e_runner TERM=xterm-256color LANG=C.UTF-8
e2e_start report-pane 80 25
e2e_wait_main_menu
tmux_ send-keys -t report-pane E
e2e_expect_end 1
e2e_screen | grep -qF "Nicht abgefangener Fehler: Nr.:" ||
    e2e_fail "the report is not on the normal screen after the end"
tmux_ kill-session -t report-pane

# A FIFO in the place of ZOLM.TXT is refused with 75 at once, without
# waiting for a writer that never comes.
rmdir "$work/ZOLM.TXT"
mkfifo "$work/ZOLM.TXT"
e2e_runner TERM=xterm-256color LANG=C.UTF-8
e2e_start fifo 80 25
e2e_wait_main_menu
tmux_ send-keys -t fifo e
e2e_expect_end 1
grep -qF "Nr.: 75 " "$work/stderr" || e2e_fail "a FIFO did not give report 75: '$(cat "$work/stderr")'"
tmux_ kill-session -t fifo
rm -f "$work/ZOLM.TXT"

# Terminals the program cannot use: a message, status 2, the terminal as
# it was.
for type in nosuchterm dumb; do
    e2e_runner TERM=$type LANG=C.UTF-8
    e2e_start "term-$type" 80 25
    e2e_expect_end 2
    grep -qF "Der Terminaltyp '$type'" "$work/stderr" ||
        e2e_fail "TERM=$type gave no German message naming it: $(cat "$work/stderr")"
    [[ $(wc -l <"$work/stderr") == 1 ]] || e2e_fail "TERM=$type gave more than one line: $(cat "$work/stderr")"
    tmux_ kill-session -t "term-$type"
done

echo "PASS: SIGTERM, SIGHUP, SIGQUIT, Ctrl+C, Ctrl+\\, Ctrl+Z, an unhandled error and unusable terminals end the program with the terminal restored"
