# shellcheck shell=bash
# Shared pieces of the end-to-end tests that drive the real program in tmux.
# A test sources this file with the program's path as its first argument:
#
#   . "$(dirname "$0")/lib.sh" "$1"
#
# It gets `bin` (absolute), a scratch folder `work`, a tmux server of its
# own that is killed on exit, and helpers that poll the screen in short
# steps rather than sleeping. A test without tmux skips.

bin=${1:?usage: $0 <path-to-zolm>}
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
fi
if [[ ! -x $bin ]]; then
    echo "FAIL: no program at $bin"
    exit 1
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

socket=zolm-e2e-$$
work=$(mktemp -d)
pane=e2e  # the session (and so the pane) that the helpers look at

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

# A session that holds the server open: a test that kills its last session
# and starts the next must not race the server's own exit.
tmux_ new-session -d -s e2e-keep "sleep 3600" || {
    echo "FAIL: tmux could not start a server"
    exit 1
}

e2e_cleanup() {
    tmux_ kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap e2e_cleanup EXIT

# Fail with a message and the screen as it is.
e2e_fail() {
    echo "FAIL: $*"
    echo "--- screen of $pane:"
    tmux_ capture-pane -p -t "$pane" 2>/dev/null
    exit 1
}

# The screen's text, one line per row, trailing blanks cut.
e2e_screen() { tmux_ capture-pane -p -t "$pane" 2>/dev/null; }

# The screen with its colours as SGR sequences.
e2e_screen_sgr() { tmux_ capture-pane -e -p -t "$pane" 2>/dev/null; }

# Row $1 of the screen.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# Wait until `$@` (a command) succeeds, for at most $E2E_WAIT seconds.
E2E_WAIT=${E2E_WAIT:-5}
e2e_until() {
    local i
    for ((i = 0; i < E2E_WAIT * 50; ++i)); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}

# Columns $2..$3 of row $1, trailing blanks kept.
e2e_cells() {
    local line
    line=$(printf '%-80s' "$(e2e_row "$1")")
    printf '%s' "${line:$(($2 - 1)):$(($3 - $2 + 1))}"
}

e2e_cells_are() { [[ $(e2e_cells "$1" "$2" "$3") == "$4" ]]; }
e2e_row_is() { [[ $(e2e_row "$1") == "$2" ]]; }
e2e_screen_has() { e2e_screen | grep -qF -- "$1"; }
e2e_file_exists() { [[ -s $1 ]]; }

# Wait until row $1 reads $2 exactly (trailing blanks cut).
e2e_wait_row() {
    e2e_until e2e_row_is "$1" "$2" || e2e_fail "row $1 never read '$2' (it reads '$(e2e_row "$1")')"
}

# Wait until columns $2..$3 of row $1 read $4.
e2e_wait_cells() {
    e2e_until e2e_cells_are "$1" "$2" "$3" "$4" ||
        e2e_fail "row $1 columns $2-$3 never read '$4' (they read '$(e2e_cells "$1" "$2" "$3")')"
}

# The shared library of libfaketime as its package installed it, for
# LD_PRELOAD; nothing when it is not installed.
e2e_faketime_lib() { dpkg-query -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$'; }

# Wait until the screen shows $1 somewhere.
e2e_wait_text() {
    e2e_until e2e_screen_has "$1" || e2e_fail "the screen never showed '$1'"
}

# Write a runner for the pane: it notes the terminal settings, runs the
# program with the environment in "$@" (NAME=value words, then after a
# "--" the program's arguments) and with stderr
# into $work/stderr (on the pane when E2E_STDERR=pane), saves the exit
# status and the settings again, then
# keeps the pane open so that its state can be read. The program's pid is
# in $work/pid, since the runner's inner shell becomes the program. Ctrl+C
# and Ctrl+\ reach the runner too; it catches SIGINT and SIGQUIT (rather
# than ignoring them, which the program would inherit) so as to outlive
# the program. With E2E_LIMIT set (such as "-n 8") the program runs under
# that ulimit, set last, as a shell keeps descriptors above 9 for its
# redirections.
e2e_runner() {
    local env_words="" arg_words=""
    local word
    while (($# > 0)) && [[ $1 != -- ]]; do
        env_words+=" $(printf '%q' "$1")"
        shift
    done
    (($# > 0)) && shift
    for word in "$@"; do arg_words+=" $(printf '%q' "$word")"; done
    local errors="2>\"$work/stderr\""
    [[ ${E2E_STDERR:-} == pane ]] && errors=""
    cat >"$work/run.sh" <<EOF
trap : INT QUIT
stty -g >"$work/stty.before"
env$env_words sh -c 'echo \$\$ >"$work/pid"; ${E2E_LIMIT:+ulimit $E2E_LIMIT; }exec "\$0" "\$@"' "$bin"$arg_words $errors
echo \$? >"$work/status.tmp" && mv "$work/status.tmp" "$work/status"
stty -g >"$work/stty.after"
exec sleep 600
EOF
}

# Start a session $1 of $2 x $3 cells that runs the runner, in the folder
# $4 (the scratch folder when not given).
e2e_start() {
    pane=$1
    rm -f "$work/status" "$work/pid" "$work/stderr" "$work/stty.before" "$work/stty.after"
    tmux_ new-session -d -s "$1" -x "$2" -y "$3" -c "${4:-$work}" "sh $work/run.sh" ||
        e2e_fail "tmux could not start the program"
    e2e_until e2e_file_exists "$work/pid" || e2e_fail "the program did not start"
}

# A format of the pane, such as '#{cursor_flag}'.
e2e_pane() { tmux_ display-message -p -t "$pane" "$1"; }

# Wait until the program has ended; then check that it ended with status
# $1 and gave the terminal back as it found it.
e2e_expect_end() {
    e2e_until e2e_file_exists "$work/status" || e2e_fail "the program did not end"
    e2e_until e2e_file_exists "$work/stty.after" || e2e_fail "the runner did not finish"
    local status
    status=$(cat "$work/status")
    [[ $status == "$1" ]] || e2e_fail "the program ended with status $status, not $1; stderr: $(cat "$work/stderr")"
    cmp -s "$work/stty.before" "$work/stty.after" ||
        e2e_fail "the terminal settings differ: $(cat "$work/stty.before") before, $(cat "$work/stty.after") after"
    [[ $(e2e_pane '#{cursor_flag}') == 1 ]] || e2e_fail "the cursor is still hidden"
    [[ $(e2e_pane '#{alternate_on}') == 0 ]] || e2e_fail "the terminal is still in the alternate screen"
    [[ $(e2e_pane '#{keypad_flag}#{keypad_cursor_flag}') == 00 ]] ||
        e2e_fail "the keypad is still in application mode"
}

# The main menu as the screen shows it.
e2e_main_menu() {
    cat <<'EOF'



       ZOLM
       Rechnen im Zahlenraum bis 100


             Auswahl:

             < 0 >   Info
             < 1 >   Malnehmen
             < 2 >   Teilen

             < E >   Ergebnis ansehen




             <ESC>   Ende
EOF
}

# Command substitution drops the empty rows at the bottom of both.
e2e_is_main_menu() { [[ $(e2e_screen) == "$(e2e_main_menu)" ]]; }

# Wait until the screen is the main menu, whole.
e2e_wait_main_menu() {
    e2e_until e2e_is_main_menu || {
        diff <(e2e_main_menu) <(e2e_screen)
        e2e_fail "the screen is not the main menu"
    }
}

# Wait for a multiplication task in the box and set `task` ("6x4", as put
# up) and `answer`.
e2e_read_task() {
    e2e_wait_cells 25 47 54 "eingeben"
    local text
    text=$(e2e_cells 8 32 38)
    [[ $text =~ ^\ ?([0-9]+)\ ([x:])\ \ ?([0-9]+)$ ]] || e2e_fail "no task in the box: '$text'"
    # shellcheck disable=SC2034  # read by the scripts that call this
    task="${BASH_REMATCH[1]}${BASH_REMATCH[2]}${BASH_REMATCH[3]}"
    # shellcheck disable=SC2034
    if [[ ${BASH_REMATCH[2]} == x ]]; then
        answer=$((BASH_REMATCH[1] * BASH_REMATCH[3]))
    else
        answer=$((BASH_REMATCH[1] / BASH_REMATCH[3]))
    fi
}
