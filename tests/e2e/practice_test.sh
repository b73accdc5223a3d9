#!/usr/bin/env bash
# The practice round of the real program, in a pupil's folder with a
# history: three days of multiplication set 3, every fact right and fast
# but 7 x 8 and 6 x 7 wrong each day, 7 x 8 the slower.
# - zolm --ueben shows "< 3 >   Üben" on row 16 of the main menu; key 3
#   starts a round of 20 facts, each once, 7 x 8 and 6 x 7 (hartnäckig by
#   now) among them; 7 x 8 answered wrong shows the way to it from 7 x 7
#   on row 18 and comes back after six other tasks;
# - every place answered right ends in the run summary of 20 / 20; the
#   round's ZOLM.TXT lists its 20 tasks (20 / 20, N + 6 lines), and the
#   history grows by 21 lines of reihe U;
# - with --no-history as well, the round is built from the history and
#   nothing is appended to it; --runde=10 makes a round of 10; --reihen and
#   --nur-malnehmen narrow it to rows and to multiplication;
# - zeros that a power loss left before the three days are passed over:
#   the round is the same, and zolm says at its end where they are;
# - without --ueben the main menu is as ever, and bad sizes are usage errors.
#
# Usage: practice_test.sh <path-to-zolm>
set -u

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"
export LANG=C.UTF-8
pupil=$work/anna
mkdir -p "$pupil"

# The history: set 3 on three days, 7 x 8 and 6 x 7 wrong and then right.
history() {
    local day a b nr
    echo "lauf;reihe;nr;aufgabe;antwort;richtig;ms"
    for day in 05 06 07; do
        nr=0
        for a in 2 3 4 5 6 7 8 9; do
            for b in 2 3 4 5 6 7 8 9; do
                case "$a$b" in 78 | 87 | 67 | 76) continue ;; esac
                echo "2026-01-${day}T08:00:00;M3;$((++nr));${a}x${b};$((a * b));1;1200"
            done
        done
        echo "2026-01-${day}T08:00:00;M3;$((++nr));7x8;57;0;3000"
        echo "2026-01-${day}T08:00:00;M3;$((++nr));8x7;56;1;5000"
        echo "2026-01-${day}T08:00:00;M3;$((++nr));6x7;43;0;3000"
        echo "2026-01-${day}T08:00:00;M3;$((++nr));7x6;42;1;4000"
    done
}
history >"$pupil/ZOLM-VERLAUF.CSV"
lines_before=$(wc -l <"$pupil/ZOLM-VERLAUF.CSV")

# Start zolm with the arguments "$@" in the pupil's folder.
start() {
    e2e_runner TERM=xterm-256color LANG=C.UTF-8 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" -- "$@"
    e2e_start "round$((++session))" 80 25 "$pupil"
    e2e_wait_cells 5 8 36 "Rechnen im Zahlenraum bis 100"
}
session=0

# The fact of the task "6x4" as "4x6"; a division as it is.
fact_of() {
    [[ $1 == *x* ]] || { echo "$1"; return; }
    local a=${1%x*} b=${1#*x}
    ((a <= b)) && echo "${a}x$b" || echo "${b}x$a"
}

# Answer the $1 places of the round, checking that every fact comes once;
# with $2 "miss", 7 x 8 and 6 x 7 must be among them and the first showing
# of 7 x 8 is answered wrong: the way to it stands on row 18, and it comes
# back after six other tasks.
answer_round() {
    local places=$1 miss=${2:-} solved=0 shown=0 missed_at=0 back_at=0 fact
    local -A seen=()
    while ((solved < places)); do
        e2e_read_task
        ((++shown))
        fact=$(fact_of "$task")
        if [[ -n ${seen[$fact]:-} ]]; then
            [[ $fact == 7x8 && $miss == miss && $shown == "$back_at" ]] ||
                e2e_fail "task $shown: $task was put up before"
        fi
        seen[$fact]=1
        if [[ $miss == miss && $fact == 7x8 && $missed_at == 0 ]]; then
            missed_at=$shown
            # After six other tasks, or after all that are left.
            local left=$((places - solved - 1))
            back_at=$((shown + (left < 6 ? left : 6) + 1))
            tmux_ send-keys -t "$pane" -l "57"
            e2e_wait_cells 18 32 54 "Tipp: 7 x 8 = 7 x 7 + 7"
        else
            tmux_ send-keys -t "$pane" -l "$answer"
            ((++solved))
        fi
        if ((solved < places)); then
            e2e_wait_cells 25 25 30 "$(printf '%3d/%2d' "$solved" "$places")"
            e2e_wait_cells 24 46 55 "weiter mit"
            tmux_ send-keys -t "$pane" Enter
        fi
    done
    [[ $miss != miss || (-n ${seen[7x8]:-} && -n ${seen[6x7]:-}) ]] ||
        e2e_fail "7 x 8 or 6 x 7 was not in the round"
    e2e_wait_text "Gelöste Aufgaben:             $places / $places"
    tmux_ send-keys -t "$pane" Escape
    e2e_wait_cells 16 14 25 "< 3 >   Üben"
    tmux_ send-keys -t "$pane" Escape
    e2e_expect_end 0
}

# --- the menu with the entry, then a round of 20
start --ueben
menu=$(e2e_main_menu | sed '16s/.*/             < 3 >   Üben/')
is_menu() { [[ $(e2e_screen) == "$menu" ]]; }
e2e_until is_menu || {
    diff <(echo "$menu") <(e2e_screen)
    e2e_fail "the main menu with --ueben is not as expected"
}
# The entry in the colours of the label above it: only its key red.
row14=$(e2e_screen_sgr | sed -n 14p)
want=${row14/Ergebnis ansehen/Üben}
want=${want/E/3}
[[ $(e2e_screen_sgr | sed -n 16p) == "$want" ]] ||
    e2e_fail "row 16 is not drawn like row 14: $(e2e_screen_sgr | sed -n 16p | od -c | head -5)"
tmux_ send-keys -t "$pane" 3
e2e_wait_cells 25 25 30 "  0/20"
answer_round 20 miss
[[ ! -s $work/stderr ]] || e2e_fail "the round wrote to stderr: $(cat "$work/stderr")"

results=$pupil/ZOLM.TXT
[[ -f $results ]] || e2e_fail "the round wrote no ZOLM.TXT"
(($(wc -l <"$results") == 26)) || e2e_fail "ZOLM.TXT has $(wc -l <"$results") lines, not 20 + 6"
iconv -f CP437 -t UTF-8 "$results" | grep -qF "Gelöste Aufgaben:             20 / 20" ||
    e2e_fail "ZOLM.TXT does not count 20 / 20: $(iconv -f CP437 -t UTF-8 "$results")"
(($(grep -c ';U;' "$pupil/ZOLM-VERLAUF.CSV") == 21)) || e2e_fail "the history has not 21 lines of the round"
(($(wc -l <"$pupil/ZOLM-VERLAUF.CSV") == lines_before + 21)) || e2e_fail "the history grew by other lines"

# --- --no-history: the same round from the history, nothing appended
cp "$pupil/ZOLM-VERLAUF.CSV" "$work/kept.csv"
start --ueben --no-history --runde=10
tmux_ send-keys -t "$pane" 3
e2e_wait_cells 25 25 30 "  0/10"
answer_round 10
cmp -s "$pupil/ZOLM-VERLAUF.CSV" "$work/kept.csv" || e2e_fail "--no-history appended to the history"

# --- --reihen=8-9 --nur-malnehmen: only facts of the rows of 8 and 9
start --ueben --no-history --runde=10 --reihen=8-9 --nur-malnehmen
tmux_ send-keys -t "$pane" 3
for ((place = 1; place <= 10; ++place)); do
    e2e_read_task
    [[ $task == *x* && ($task == *8* || $task == *9*) ]] || e2e_fail "task $task is not of the rows of 8 and 9"
    tmux_ send-keys -t "$pane" -l "$answer"
    if ((place < 10)); then
        e2e_wait_cells 24 46 55 "weiter mit"
        tmux_ send-keys -t "$pane" Enter
    fi
done
e2e_wait_text "Gelöste Aufgaben:             10 / 10"
tmux_ send-keys -t "$pane" Escape
e2e_wait_cells 16 14 25 "< 3 >   Üben"
tmux_ send-keys -t "$pane" Escape
e2e_expect_end 0

# --- a power loss left zeros over an answer before the three days
{
    history | head -n 1
    printf '2026-01-04T08:00:00;M3;1;2x'
    head -c 4096 /dev/zero
    printf '\n'
    history | tail -n +2
} >"$pupil/ZOLM-VERLAUF.CSV"
start --ueben
tmux_ send-keys -t "$pane" 3
e2e_wait_cells 25 25 30 "  0/20"
answer_round 20
for fact in "7x8|8x7" "6x7|7x6"; do
    grep -Eq ";U;[0-9]+;($fact);" "$pupil/ZOLM-VERLAUF.CSV" ||
        e2e_fail "the round did not ask $fact, which the answers after the zeros get wrong"
done
expected="zolm: Der Verlauf ZOLM-VERLAUF.CSV enthält eine beschädigte Stelle in Zeile 2: 4124 Bytes ab Byte 41 sind keine Zeilen eines Verlaufs (Nullbytes oder Binärdaten, etwa nach einem Stromausfall), übersprungen; die Antworten danach sind gelesen"
[[ $(tr '\n' ' ' <"$work/stderr") == "$expected " ]] || e2e_fail "the note at the end reads '$(<"$work/stderr")'"

# --- without --ueben: the main menu as ever, key 3 ignored
start
tmux_ send-keys -t "$pane" 3
e2e_wait_main_menu
sleep 0.2
e2e_wait_main_menu
tmux_ send-keys -t "$pane" Escape
e2e_expect_end 0

# --- bad sizes and --runde alone: usage errors before the terminal is touched
for args in "--ueben --runde=9" "--ueben --runde=41" "--ueben --runde=" "--ueben --runde=zwanzig" \
    "--runde=20" "--ueben --ueben" "--reihen=6-9" "--ueben --reihen=1" "--ueben --reihen=9-6" \
    "--nur-malnehmen" "--ueben --nur-malnehmen --nur-malnehmen"; do
    status=0
    # shellcheck disable=SC2086
    "$bin" $args </dev/null >"$work/out" 2>"$work/err" || status=$?
    [[ $status == 2 ]] || e2e_fail "'$args' ended with status $status, not 2"
    [[ ! -s $work/out ]] || e2e_fail "'$args' printed on stdout"
    grep -qF -- "--runde=N" "$work/err" || e2e_fail "'$args' did not print the usage: $(cat "$work/err")"
done
echo "PASS: zolm --ueben in a folder with a history: the menu entry, two rounds, ZOLM.TXT and the history"
