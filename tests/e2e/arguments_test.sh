#!/usr/bin/env bash
# The command line: --version and --help print and end with status 0, any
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

run --version
[[ $status == 0 ]] || fail "--version ended with status $status"
[[ $out == "ZOLM V 1.0a" ]] || fail "--version printed '$out'"
[[ -z $err ]] || fail "--version wrote to stderr: $err"

run --help
[[ $status == 0 ]] || fail "--help ended with status $status"
[[ -z $err ]] || fail "--help wrote to stderr: $err"
for text in "zolm [--help | --version]" "Einmaleins" "ZOLM.TXT" "ESC" "Ziffernblock"; do
    grep -qF -- "$text" <<<"$out" || fail "--help does not mention '$text'"
done

# Without UTF-8 the usage spells its umlauts out.
status=0
LANG=C LC_ALL=C "$bin" --help >"$work/out" 2>/dev/null || status=$?
[[ $status == 0 ]] || fail "--help under LANG=C ended with status $status"
grep -qF "Hauptmenue" "$work/out" || fail "--help under LANG=C does not spell out the umlauts"
if LC_ALL=C grep -q $'[\x80-\xff]' "$work/out"; then fail "--help under LANG=C prints non-ASCII bytes"; fi

for args in "--bogus" "-h" "--help --version" "extra"; do
    # shellcheck disable=SC2086
    run $args
    [[ $status == 2 ]] || fail "'$args' ended with status $status, not 2"
    [[ -z $out ]] || fail "'$args' printed on stdout: $out"
    grep -qF "zolm [--help | --version]" <<<"$err" || fail "'$args' did not print the usage on stderr"
done
run --bogus
grep -qF "'--bogus'" <<<"$err" || fail "the message does not name the bad argument: $err"

# No terminal: one line on stderr, status 2.
run
[[ $status == 2 ]] || fail "without a terminal the program ended with status $status, not 2"
[[ -z $out ]] || fail "without a terminal the program printed on stdout: $out"
[[ $(wc -l <"$work/err") == 1 ]] || fail "without a terminal expected one line on stderr, got: $err"
grep -qF "Terminal" <<<"$err" || fail "the message does not say a terminal is needed: $err"

# A terminal on stdin but not on stdout: the same, when a terminal is there.
if command -v script >/dev/null 2>&1; then
    status=0
    script -qec "LANG=C.UTF-8 '$bin' >'$work/out' 2>'$work/err'" /dev/null </dev/null >/dev/null || status=$?
    [[ $status == 2 ]] || fail "with stdout not a terminal the program ended with status $status, not 2"
    [[ ! -s $work/out ]] || fail "with stdout not a terminal the program printed on it"
fi
echo "PASS: --version, --help, bad arguments and a start without a terminal"
