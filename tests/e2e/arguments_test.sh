#!/usr/bin/env bash
# The command line: --version (-V) and --help (-h) print and end with status 0, any
# other argument prints the usage on stderr and ends with status 2, and so
# does a start without a terminal on stdin or stdout, before the terminal
# is touched. None of this needs tmux.
#
# Usage: arguments_test.sh <path-to-zolm>
set -u

bin=${1:?usage: arguments_test.sh <path-to-zolm>}
[[ -x $bin ]] || {
    echo "FAIL: no program at $bin"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Run the program with "$@" and no terminal; sets status, out and err.
run() {
    status=0
    LANG=C.UTF-8 "$bin" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

usage="zolm [-h | --help | -V | --version]"
for option in --version -V; do
    run $option
    [[ $status == 0 ]] || fail "$option ended with status $status"
    [[ $out == "ZOLM V 1.0a" ]] || fail "$option printed '$out'"
    [[ -z $err ]] || fail "$option wrote to stderr: $err"
done

for option in --help -h; do
    run $option
    [[ $status == 0 ]] || fail "$option ended with status $status"
    [[ -z $err ]] || fail "$option wrote to stderr: $err"
    for text in "$usage" "Einmaleins" "ZOLM.TXT" "ESC" "Ziffernblock"; do
        grep -qF -- "$text" <<<"$out" || fail "$option does not mention '$text'"
    done
done

# Without UTF-8 the usage spells its umlauts out, as every other text
# outside the grid does: ä ae, ö oe, ü ue, ß ss.
status=0
LANG=C LC_ALL=C "$bin" --help >"$work/out" 2>/dev/null || status=$?
[[ $status == 0 ]] || fail "--help under LANG=C ended with status $status"
for text in Hauptmenue Ruecktaste waehlen; do
    grep -qF "$text" "$work/out" || fail "--help under LANG=C does not spell out '$text'"
done
if LC_ALL=C grep -q $'[\x80-\xff]' "$work/out"; then fail "--help under LANG=C prints non-ASCII bytes"; fi

for args in "--bogus" "-x" "--help --version" "extra"; do
    # shellcheck disable=SC2086
    run $args
    [[ $status == 2 ]] || fail "'$args' ended with status $status, not 2"
    [[ -z $out ]] || fail "'$args' printed on stdout: $out"
    grep -qF -- "$usage" <<<"$err" || fail "'$args' did not print the usage on stderr"
done
run --bogus
grep -qF "'--bogus'" <<<"$err" || fail "the message does not name the bad argument: $err"

# No terminal: one line on stderr, status 2.
run
[[ $status == 2 ]] || fail "without a terminal the program ended with status $status, not 2"
[[ -z $out ]] || fail "without a terminal the program printed on stdout: $out"
[[ $(wc -l <"$work/err") == 1 ]] || fail "without a terminal expected one line on stderr, got: $err"
grep -qF "Terminal" <<<"$err" || fail "the message does not say a terminal is needed: $err"
status=0
LANG=C LC_ALL=C "$bin" </dev/null >/dev/null 2>"$work/err" || status=$?
grep -qF "muessen" "$work/err" || fail "under LANG=C the message does not spell out its umlauts: $(cat "$work/err")"

# A terminal on stdin but not on stdout: the same, when a terminal is there.
if command -v script >/dev/null 2>&1; then
    status=0
    script -qec "LANG=C.UTF-8 '$bin' >'$work/out' 2>'$work/err'" /dev/null </dev/null >/dev/null || status=$?
    [[ $status == 2 ]] || fail "with stdout not a terminal the program ended with status $status, not 2"
    [[ ! -s $work/out ]] || fail "with stdout not a terminal the program printed on it"
fi
echo "PASS: --version, -V, --help, -h, bad arguments and a start without a terminal"
