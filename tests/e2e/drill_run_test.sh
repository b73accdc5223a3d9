#!/usr/bin/env bash
# One complete drill run of the real program in a terminal: multiplication
# set 4 (36 tasks), every task read off the screen and answered right, Enter
# at each after-task prompt, ESC at the summary, ESC in the main menu. The
# clock stands still at 15 June 1993, 10:05:07, so every task time, the
# duration and the MI are 0; the results file is compared byte for byte.
#
# Usage: drill_run_test.sh <path-to-zolm>
set -u

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

faketime_lib=$(e2e_faketime_lib)
if [[ -z $faketime_lib ]]; then
    echo "SKIP: libfaketime is not installed"
    exit 0
fi
# A whole run takes a while under the sanitizers.
E2E_WAIT=10

e2e_runner TERM=xterm-256color LANG=C.UTF-8 TZ=UTC \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    LD_PRELOAD="$faketime_lib" FAKETIME="1993-06-15 10:05:07" \
    FAKETIME_NO_CACHE=1 FAKETIME_DONT_RESET=1
e2e_start drill 80 25

e2e_wait_cells 5 8 36 "Rechnen im Zahlenraum bis 100"
tmux_ send-keys -t drill 1
e2e_wait_cells 12 14 18 "< 4 >"
tmux_ send-keys -t drill 4

# The 36 tasks of the set: a >= b, b slowest. `shown` keeps the form in
# which each was put up, as the factor swap may have exchanged the factors.
declare -A shown
for ((solved = 0; solved < 36; ++solved)); do
    e2e_wait_cells 25 25 30 "$(printf '%3d/%2d' "$solved" 36)"
    e2e_wait_cells 25 47 54 "eingeben"
    task=$(e2e_cells 8 32 38)
    [[ $task =~ ^\ ?([0-9]+)\ x\ \ ?([0-9]+)$ ]] || e2e_fail "no task in the box: '$task'"
    a=${BASH_REMATCH[1]} b=${BASH_REMATCH[2]}
    ((a >= b)) && key="$a,$b" || key="$b,$a"
    [[ -z ${shown[$key]:-} ]] || e2e_fail "task '$task' was put up twice"
    shown[$key]=$task
    tmux_ send-keys -t drill -l "$((a * b))"
    if ((solved < 35)); then
        e2e_wait_cells 24 46 55 "weiter mit"
        e2e_wait_cells 15 40 46 "richtig"
        tmux_ send-keys -t drill Enter
    fi
done
e2e_wait_cells 17 3 9 "Fertig!"
e2e_wait_cells 18 3 39 "Gelöste Aufgaben:             36 / 36"
e2e_wait_cells 19 3 34 "Anzahl Versuche:              36"
e2e_wait_cells 20 3 42 "Gesamtdauer:                   0.00 Sek."
e2e_wait_cells 21 66 72 "   0.00"
tmux_ send-keys -t drill Escape
e2e_wait_cells 19 8 25 "      <ESC>   Ende"
tmux_ send-keys -t drill Escape

e2e_expect_end 0

# The expected results file: code page 437, lines ended by 13 10, every
# non-empty line after three bytes 0xFF.
expected=$work/expected.txt
{
    prefix=$'\xff\xff\xff'
    for ((b = 2; b <= 9; ++b)); do
        for ((a = b; a <= 9; ++a)); do
            printf '%s%s    \r\n' "$prefix" "${shown[$a,$b]}"
        done
    done
    printf '\r\n'
    printf '%s Gel\x94ste Aufgaben:             36 / 36\r\n' "$prefix"
    printf '%s Anzahl Versuche:              36\r\n' "$prefix"
    printf '%s Gesamtdauer:                   0.00 Sekunden\r\n' "$prefix"
    printf '%s Durchschnittl. L\x94sungsdauer:   0.00 Sekunden  =  ZOLM-Index (MI):   0.00\r\n' "$prefix"
    printf '%s 15.06.1993       10:05:07                        ZOLM V 1.0a\r\n' "$prefix"
} >"$expected"

[[ -f $work/ZOLM.TXT ]] || e2e_fail "no ZOLM.TXT was written"
if ! cmp -s "$expected" "$work/ZOLM.TXT"; then
    echo "FAIL: ZOLM.TXT differs from the expected bytes"
    diff <(od -c "$expected") <(od -c "$work/ZOLM.TXT") | head -40
    exit 1
fi
echo "PASS: a complete run of 36 tasks wrote the expected $(wc -c <"$expected")-byte ZOLM.TXT"
