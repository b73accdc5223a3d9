#!/usr/bin/env bash
# Every byte of a screen cell reaches the terminal as a glyph of one cell,
# never as a control code. A results file holding (almost) every byte 1 to
# 255 is listed by the results viewer; under UTF-8 each byte must show as
# its code page 437 glyph from tests/data/cp437.tsv (255 as a blank), and
# under LANG=C as one printable ASCII character, the ASCII bytes as
# themselves. The bytes that the file channel reads as line ends, item ends
# or the end of the file (0, 10, 13, 26, 34, 44) cannot be in an entry.
#
# Usage: glyphs_test.sh <path-to-zolm>
set -u
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "${1:-}"

table=$(dirname "$0")/../data/cp437.tsv
[[ -f $table ]] || e2e_fail "no glyph table at $table"
declare -A glyph
while IFS=$'\t' read -r byte code _; do
    [[ $byte == \#* ]] && continue
    glyph[$((16#$byte))]=${code#U+}
done <"$table"

# Line k (0 to 7) of the file: "X", the bytes 32k to 32k+31 that an entry
# can hold, "X".
line_bytes() {
    local b
    for ((b = 32 * $1; b < 32 * $1 + 32; ++b)); do
        case $b in 0 | 10 | 13 | 26 | 34 | 44) continue ;; esac
        echo "$b"
    done
}
for ((k = 0; k < 8; ++k)); do
    printf X
    for b in $(line_bytes "$k"); do printf '%b' "\\x$(printf %02x "$b")"; done
    printf 'X\r\n'
done >"$work/ZOLM.TXT"

# The row that line k must show as under UTF-8.
expected_row() {
    local b out=X
    for b in $(line_bytes "$1"); do
        if ((b == 0 || b == 255)); then
            out+=" "
        else
            out+=$(printf '%b' "\\U${glyph[$b]}")
        fi
    done
    printf '%s' "${out}X"
}

e2e_runner TERM=xterm-256color LANG=C.UTF-8
e2e_start utf8 80 25
e2e_wait_main_menu
tmux_ send-keys -t utf8 E
e2e_wait_text "Seite 1"
export LC_ALL=C.UTF-8
for ((k = 0; k < 8; ++k)); do e2e_wait_row $((k + 2)) "$(expected_row "$k")"; done
e2e_wait_row 12 "       < ESC>     : zum Start-Menü"
tmux_ send-keys -t utf8 Escape
e2e_wait_main_menu
tmux_ send-keys -t utf8 Escape
e2e_expect_end 0
tmux_ kill-session -t utf8

e2e_runner TERM=xterm-256color LANG=C LC_ALL=C
e2e_start ascii 80 25
e2e_wait_main_menu
tmux_ send-keys -t ascii E
e2e_wait_text "Seite 1"
e2e_wait_row 12 "       < ESC>     : zum Start-Menu"
for ((k = 0; k < 8; ++k)); do
    row=$(e2e_row $((k + 2)))
    mapfile -t bytes < <(line_bytes "$k")
    if ((k < 7)); then
        [[ ${#row} == $((${#bytes[@]} + 2)) ]] ||
            e2e_fail "row $((k + 2)) has ${#row} cells, not $((${#bytes[@]} + 2)): '$row'"
    fi
    if LC_ALL=C grep -q $'[^\x20-\x7e]' <<<"$row"; then
        e2e_fail "row $((k + 2)) holds a byte that is no printable ASCII: $(od -c <<<"$row" | head -3)"
    fi
    for ((i = 0; i < ${#bytes[@]}; ++i)); do
        b=${bytes[i]}
        ((b > 32 && b < 127)) || continue
        [[ ${row:i+1:1} == "$(printf '%b' "\\x$(printf %02x "$b")")" ]] ||
            e2e_fail "byte $b does not show as itself in row $((k + 2)): '$row'"
    done
done
tmux_ send-keys -t ascii Escape
e2e_wait_main_menu
tmux_ send-keys -t ascii Escape
e2e_expect_end 0
echo "PASS: every byte shows as its code page 437 glyph under UTF-8 and as one ASCII character under LANG=C"
