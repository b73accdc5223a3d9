#!/usr/bin/env bash
# The answer history of the real program, and zolm-report on it, as a
# teacher meets them: a class folder with a folder per pupil, the program
# started in a pupil's folder.
# - anna answers a task wrong, then right (the learning mode asks it again),
#   then one more right, and leaves with ESC: ZOLM-VERLAUF.CSV holds the
#   header and three lines that name the tasks as the screen showed them;
# - ben runs with --no-history: ZOLM.TXT only;
# - cem's folder has a directory where the history belongs: the run goes on
#   as always and the program says at its end why the history was not kept;
# - zolm-report on anna and ben: the class overview and both pupils, ben
#   from ZOLM.TXT only; plain text into a pipe, colours on a terminal; an
#   HTML page that loads nothing.
#
# Usage: history_test.sh <path-to-zolm>
set -u

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"
report=$(dirname "$bin")/zolm-report
[[ -x $report ]] || e2e_fail "no zolm-report beside $bin"
export LANG=C.UTF-8
class=$work/klasse
mkdir -p "$class/anna" "$class/ben" "$class/cem"

# Start zolm with the arguments "$@" in the folder of pupil $1.
start_in() {
    local who=$1
    shift
    e2e_runner TERM=xterm-256color LANG=C.UTF-8 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" -- "$@"
    e2e_start "$who" 80 25 "$class/$who"
    e2e_wait_cells 5 8 36 "Rechnen im Zahlenraum bis 100"
}

# A wrong answer of as many digits as the right one.
wrong_of() {
    local last=${1: -1}
    printf '%s%s' "${1%?}" $(((last + 1) % 10 == 0 && ${#1} == 1 ? 1 : (last + 1) % 10))
}

# Leave the run with ESC at the after-task prompt, then the program.
leave() {
    e2e_wait_cells 24 46 55 "weiter mit"
    tmux_ send-keys -t "$pane" Escape
    e2e_wait_main_menu
    tmux_ send-keys -t "$pane" Escape
    e2e_expect_end 0
}

# Pupil $1 answers the first task of multiplication set $2 right and
# leaves; zolm gets the arguments that follow.
one_answer() {
    local who=$1 set=$2
    shift 2
    start_in "$who" "$@"
    tmux_ send-keys -t "$who" 1
    e2e_wait_cells 12 14 18 "< 4 >"
    tmux_ send-keys -t "$who" "$set"
    e2e_read_task
    tmux_ send-keys -t "$who" -l "$answer"
    leave
}

# --- anna: wrong, right, right
start_in anna
tmux_ send-keys -t anna 1
e2e_wait_cells 12 14 18 "< 4 >"
tmux_ send-keys -t anna 1
e2e_read_task
first=$task first_answer=$answer
wrong=$(wrong_of "$answer")
tmux_ send-keys -t anna -l "$wrong"
e2e_wait_cells 24 46 55 "weiter mit"
tmux_ send-keys -t anna Enter
e2e_read_task
[[ $task == "$first" ]] || e2e_fail "the learning mode did not ask $first again but $task"
tmux_ send-keys -t anna -l "$answer"
e2e_wait_cells 25 25 30 "  1/32"
e2e_wait_cells 24 46 55 "weiter mit"
tmux_ send-keys -t anna Enter
e2e_read_task
second=$task second_answer=$answer
tmux_ send-keys -t anna -l "$answer"
e2e_wait_cells 25 25 30 "  2/32"
leave
[[ ! -s $work/stderr ]] || e2e_fail "anna's run wrote to stderr: $(cat "$work/stderr")"

csv=$class/anna/ZOLM-VERLAUF.CSV
[[ -f $csv ]] || e2e_fail "no ZOLM-VERLAUF.CSV in anna's folder"
mapfile -t lines <"$csv"
((${#lines[@]} == 4)) || e2e_fail "expected the header and 3 lines, got: $(cat "$csv")"
[[ ${lines[0]} == "lauf;reihe;nr;aufgabe;antwort;richtig;ms" ]] || e2e_fail "header is '${lines[0]}'"
run_re='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2};M1;'
[[ ${lines[1]} =~ ${run_re}1\;$first\;$wrong\;0\;[0-9]+0$ ]] || e2e_fail "line 2 is '${lines[1]}'"
[[ ${lines[2]} =~ ${run_re}2\;$first\;$first_answer\;1\;[0-9]+0$ ]] || e2e_fail "line 3 is '${lines[2]}'"
[[ ${lines[3]} =~ ${run_re}3\;$second\;$second_answer\;1\;[0-9]+0$ ]] || e2e_fail "line 4 is '${lines[3]}'"
[[ ${lines[1]%%;*} == "${lines[3]%%;*}" ]] || e2e_fail "the lines of one run name different starts"
LC_ALL=C grep -q '[^ -~]' "$csv" && e2e_fail "the history holds bytes that are not ASCII"
[[ $(tail -c 1 "$csv" | od -An -tx1) == " 0a" ]] || e2e_fail "the history does not end with a line end"

# --- ben: --no-history
one_answer ben 3 --no-history
[[ -f $class/ben/ZOLM.TXT ]] || e2e_fail "ben's run wrote no ZOLM.TXT"
[[ ! -e $class/ben/ZOLM-VERLAUF.CSV ]] || e2e_fail "--no-history wrote a history"

# --- cem: the history cannot be kept
mkdir "$class/cem/ZOLM-VERLAUF.CSV"
one_answer cem 1
[[ -f $class/cem/ZOLM.TXT ]] || e2e_fail "cem's run wrote no ZOLM.TXT"
expected="zolm: Der Verlauf ZOLM-VERLAUF.CSV konnte nicht geschrieben werden: es ist ein Verzeichnis (1 Antwort fehlt darin)"
# Broken at a blank where it would pass 79 columns, like every message.
[[ $(tr '\n' ' ' <"$work/stderr") == "$expected " ]] || e2e_fail "cem's stderr reads '$(<"$work/stderr")'"

# --- zolm-report, piped
status=0
"$report" "$class/anna" "$class/ben" >"$work/report.txt" 2>"$work/report.err" || status=$?
[[ $status == 0 ]] || e2e_fail "zolm-report ended with status $status: $(cat "$work/report.err")"
[[ ! -s $work/report.err ]] || e2e_fail "zolm-report wrote to stderr: $(cat "$work/report.err")"
for text in "Klassenübersicht: 2 Kinder" "anna" "ben" "nur letzter Lauf, ohne richtig/falsch" \
    "Als Nächstes üben:" "Legende:"; do
    grep -qF -- "$text" "$work/report.txt" || e2e_fail "the report does not show '$text'"
done
grep -q $'\x1b' "$work/report.txt" && e2e_fail "the piped report holds escape sequences"
while IFS= read -r line; do
    ((${#line} <= 80)) || e2e_fail "a report line is wider than 80 columns: $line"
done <"$work/report.txt"
# anna's first task was answered wrong, so it is "unsicher" in her grid:
# the mark "!" in row a, column b of the first grid (anna's Malnehmen),
# whose cells are six columns wide after the row's four.
a=${first%x*} b=${first#*x}
row=$(grep -m1 -E "^  $a  " "$work/report.txt")
[[ ${row:4+(b-2)*6+1:1} == '!' ]] || e2e_fail "anna's $first is not unsicher in her grid: '$row'"

# --- zolm-report on a terminal: the same, in colour
pane=report
# shellcheck disable=SC2016 # the inner shell expands $0
tmux_ new-session -d -s report -x 80 -y 200 -c "$class" \
    env TERM=xterm-256color LANG=C.UTF-8 sh -c '"$0" anna ben; exec sleep 600' "$report" ||
    e2e_fail "tmux could not start zolm-report"
e2e_wait_text "Klassenübersicht: 2 Kinder"
e2e_wait_text "MI-Trend:"
e2e_screen_sgr | grep -q $'\x1b\\[[0-9;]*4[1-6]m' || e2e_fail "the grids on a terminal have no colours"

# --- the HTML page
"$report" --html "$work/klasse.html" "$class/anna" "$class/ben" >/dev/null 2>&1 ||
    e2e_fail "zolm-report --html failed"
html=$work/klasse.html
grep -qF '<h1>Klassenübersicht</h1>' "$html" || e2e_fail "the page has no class overview"
grep -qF 'page-break-before: always' "$html" || e2e_fail "the page does not put each pupil on a page"
grep -qiE '<script|<link|src=|href=|@import|url\(' "$html" && e2e_fail "the page loads something"
[[ $(grep -o 'http[^"]*' "$html" | sort -u) == "http://www.w3.org/2000/svg" ]] ||
    e2e_fail "the page names addresses other than the SVG namespace"

# The short options are those of zolm.
[[ $("$report" -V) == "zolm-report (ZOLM V 1.0a)" ]] || e2e_fail "zolm-report -V printed '$("$report" -V)'"
"$report" -h | grep -qF "zolm-report [--html DATEI | --uebungsblatt DATEI] [--titel TEXT] PFAD..." || e2e_fail "zolm-report -h prints no usage"

echo "PASS: the history of a run, --no-history, a history that cannot be kept, and zolm-report"
