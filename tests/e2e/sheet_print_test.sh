#!/bin/bash
# zolm-report --uebungsblatt printed as a browser prints it with the print
# dialog's defaults (A4, no background graphics), through headless
# chromium and selenium: one A4 page per pupil, in the order a German reader
# expects, each starting with its own pupil's heading and naming no other
# pupil, each whole (its last list on the same page) even for a pupil whose
# lists are as long as they get, and black on white, so that a grey print
# loses nothing. Skips (status 77) without chromium, its driver, selenium or
# poppler-utils.
#
#   sheet_print_test.sh <path-to-zolm>   (zolm-report lies beside it)

# shellcheck source=tests/e2e/print_lib.sh
. "$(dirname "$0")/print_lib.sh" "$1"

# Three pupils over three weeks: Zoe and Özlem with some wrong answers and
# slow ones; emil types a wrong answer to nearly every fact, the same one
# each time, so that his lists of hartnäckig facts and wrong answers are as
# long as a sheet lets them be.
"$python" - "$work/klasse" <<'PY'
import os, random, sys
random.seed(7)
for name, wrong in [("Zoe", 0.1), ("Özlem", 0.25), ("emil", 0.9)]:
    folder = os.path.join(sys.argv[1], name)
    os.makedirs(folder)
    with open(os.path.join(folder, "ZOLM-VERLAUF.CSV"), "w") as f:
        f.write("lauf;reihe;nr;aufgabe;antwort;richtig;ms\n")
        for run in range(15):
            start = "2026-03-%02dT09:00:00" % (1 + run)
            for nr, (a, b) in enumerate([(a, b) for a in range(2, 10) for b in range(a, 10)], 1):
                right = random.random() >= wrong
                typed = a * b if right else a * b + 1
                f.write("%s;M3;%d;%dx%d;%d;%d;%d\n" % (start, nr, a, b, typed, right,
                                                       random.randint(10, 60) * 100))
PY

out=$(cd "$work" && "$report" --titel "Klasse 3b" --uebungsblatt blatt.html klasse) ||
    fail "zolm-report did not write the sheets: $out"
[[ $out == "Übungsblätter für 3 Kinder in blatt.html geschrieben." ]] || fail "zolm-report said '$out'"
grep -q 'class="blank inner"' "$work/blatt.html" || fail "no exercise with a missing number"

"$python" "$(dirname "$0")/print_pdf.py" "$work/blatt.html" "$work/blatt.pdf" "$work/profile" ||
    fail "chromium printed no PDF"

pages=$(pdfinfo "$work/blatt.pdf" | sed -n 's/^Pages: *//p')
[[ $pages == 3 ]] || fail "$pages pages instead of 3 (one per pupil)"
pdfinfo "$work/blatt.pdf" | grep -q '^Page size:.*(A4)' || fail "not printed on A4"
names=(emil Özlem Zoe)
for page in 1 2 3; do
    text=$(pdftotext -f "$page" -l "$page" "$work/blatt.pdf" -)
    first=$(sed -n '/./{p;q}' <<<"$text")
    [[ $first == "Übungsblatt für ${names[page - 1]}" ]] ||
        fail "page $page starts with '$first' instead of the sheet of ${names[page - 1]}"
    for other in "${names[@]}"; do
        [[ $other == "${names[page - 1]}" ]] && continue
        ! grep -q "$other" <<<"$text" || fail "page $page names $other"
    done
    grep -q '^Rechne!' <<<"$text" || fail "page $page has no exercises"
done
# emil's sheet holds every list, to its last line, on its one page.
emil=$(pdftotext -f 1 -l 1 "$work/blatt.pdf" -)
[[ $(grep -c '^Achtung: ' <<<"$emil") == 5 ]] || fail "emil's page lacks some of his five wrong answers"
grep -q '^Schwierige Aufgaben' <<<"$emil" || fail "emil's page lacks his hartnäckig facts"

# Black on white: no coloured pixel, so a grey print shows all of it.
pdftoppm -r 30 "$work/blatt.pdf" "$work/page"
"$python" - "$work"/page*.ppm <<'PY' || fail "a sheet prints in colour"
import sys
for name in sys.argv[1:]:
    pixels = open(name, "rb").read().split(maxsplit=4)[4]
    coloured = sum(1 for i in range(0, len(pixels) - 2, 3)
                   if max(pixels[i:i + 3]) - min(pixels[i:i + 3]) > 40)
    if coloured:
        sys.exit(1)
PY
echo "PASS: sheets printed: $pages A4 pages, one per pupil, black on white"
