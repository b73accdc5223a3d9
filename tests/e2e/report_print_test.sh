#!/bin/bash
# zolm-report's page printed as a browser prints it with the print dialog's
# defaults (A4, no background graphics): headless chromium prints it to PDF
# through selenium, since chromium's own --print-to-pdf always prints
# backgrounds. One A4 page for the class and one per pupil, each starting
# with its own heading, in the order a German reader expects, holding its
# progress, what changed in 7 and 28 days and every run of the last 28 days; the bands' colours on paper, no band mark that
# reads as the sign of its time, no figure broken across lines. The report
# is made on a day three weeks into the runs (faketime). Skips (status 77)
# without chromium, its driver, selenium, poppler-utils or faketime.
#
#   report_print_test.sh <path-to-zolm>   (zolm-report lies beside it)

# shellcheck source=tests/e2e/print_lib.sh
. "$(dirname "$0")/print_lib.sh" "$1" faketime

# Four pupils, 30 runs each over three weeks: every set, practice rounds,
# wrong answers and slow ones, so that every list of a pupil's page is full.
"$python" - "$work/klasse" <<'PY'
import os, random, sys
random.seed(3)
for name in ["Zoe", "Özlem", "emil", "Anna"]:
    folder = os.path.join(sys.argv[1], name)
    os.makedirs(folder)
    with open(os.path.join(folder, "ZOLM-VERLAUF.CSV"), "w") as f:
        f.write("lauf;reihe;nr;aufgabe;antwort;richtig;ms\n")
        for run in range(30):
            divide = run % 3 == 2
            kind = "T%d" % (1 + run % 3) if divide else ("U" if run % 5 == 4 else "M%d" % (1 + run % 4))
            start = "2026-03-%02dT%02d:%02d:00" % (1 + run % 21, 8 + run % 5, run)
            for nr in range(1, 41):
                a, b = random.randint(2, 9), random.randint(2, 9)
                right = random.random() > 0.12
                answer = a if divide else a * b
                typed = answer if right else answer + 1
                task = "%d / %d" % (a * b, b) if divide else "%dx%d" % (a, b)
                ms = random.randint(8, 90) * 100
                f.write("%s;%s;%d;%s;%d;%d;%d\n" % (start, kind, nr, task, typed, right, ms))
PY

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    faketime '2026-03-22 12:00:00' "$report" --titel "Klasse 3b" --html "$work/bericht.html" "$work/klasse" >/dev/null ||
    fail "zolm-report did not write the page"
"$python" "$(dirname "$0")/print_pdf.py" "$work/bericht.html" "$work/bericht.pdf" "$work/profile" ||
    fail "chromium printed no PDF"

pages=$(pdfinfo "$work/bericht.pdf" | sed -n 's/^Pages: *//p')
[[ $pages == 5 ]] || fail "$pages pages instead of 5 (the class and four pupils)"
pdfinfo "$work/bericht.pdf" | grep -q '^Page size:.*(A4)' || fail "not printed on A4"
expected=(Klassenübersicht Anna emil Özlem Zoe)
for page in 1 2 3 4 5; do
    first=$(pdftotext -f "$page" -l "$page" "$work/bericht.pdf" - | sed -n '/./{p;q}')
    [[ $first == "${expected[page - 1]}" ]] ||
        fail "page $page starts with '$first' instead of '${expected[page - 1]}'"
done
# A heading never ends a page: each pupil's page holds its last list too,
# down to the oldest of the 30 runs of the last 28 days.
for page in 2 3 4 5; do
    pdftotext -f "$page" -l "$page" "$work/bericht.pdf" - | grep -q 'Läufe der letzten 28 Tage (30' ||
        fail "page $page does not list the runs of the last 28 days"
    pdftotext -f "$page" -l "$page" "$work/bericht.pdf" - | grep -q '^01.03. 08:00$' ||
        fail "page $page does not hold the whole pupil"
    pdftotext -f "$page" -l "$page" "$work/bericht.pdf" - | grep -q '^Fortschritt (gesichert)$' ||
        fail "page $page shows no progress"
    pdftotext -f "$page" -l "$page" "$work/bericht.pdf" - | grep -q '^Seit 28 Tagen (22.02.2026):' ||
        fail "page $page does not say what changed in 28 days"
done
# A band's mark stands apart from its time: never "-6,3" or "- 6,3" on one
# line, which reads as a negative time.
if pdftotext -layout "$work/bericht.pdf" - | grep -Eq '(^|[[:space:]])-[*]? ?[0-9]+,[0-9]'; then
    fail "a mark reads as the sign of its time"
fi
# No figure broken across lines: no line ends or starts inside "7 x 8", "56 : 7" or "3 von 36".
if pdftotext "$work/bericht.pdf" - | grep -Eq '[0-9] (x|:|von|→)$|^(x|:|von|→) [0-9]'; then
    fail "a figure is broken across lines: $(pdftotext "$work/bericht.pdf" - |
        grep -E '[0-9] (x|:|von|→)$|^(x|:|von|→) [0-9]' | head -3)"
fi

# The bands' colours reach the paper: a pupil's page has far more coloured
# pixels than the trend's lines alone give (about 300).
pdftoppm -r 30 -f 2 -l 2 "$work/bericht.pdf" "$work/page"
"$python" - "$work"/page*.ppm <<'PY' || fail "the bands' colours were not printed"
import sys
data = open(sys.argv[1], "rb").read()
# P6 header: magic, width, height, maximum, then RGB bytes.
fields = data.split(maxsplit=4)
pixels = fields[4]
coloured = sum(1 for i in range(0, len(pixels) - 2, 3)
               if max(pixels[i:i + 3]) - min(pixels[i:i + 3]) > 40)
sys.exit(0 if coloured > 3000 else 1)
PY
echo "PASS: report printed: $pages A4 pages, one per pupil with its runs of 28 days, bands in colour"
