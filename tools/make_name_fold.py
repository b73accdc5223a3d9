#!/usr/bin/env python3
"""Writes src/text/name_fold_table.cpp, the Unicode tables of the name fold,
from the Unicode data files of Debian's unicode-data package.

    python3 tools/make_name_fold.py [--unicode /usr/share/unicode] [--out FILE]

Tables, each sorted by code point:
- the canonical decompositions (UnicodeData.txt field 5 without a <tag>),
  one or two code points each, but those of the CJK compatibility
  ideographs; Hangul syllables are decomposed by rule;
- the full case foldings (CaseFolding.txt, status C and F): into one code
  point as runs in kFoldings, into two or three in kFoldingsLong;
- the canonical combining classes other than 0, as runs;
- the code points that show nothing alone, as runs: marks (Mn, Mc, Me)
  and blanks (Zs, Zl, Zp, Cf, and the white space of Cc).
"""

import argparse
import os
import re

BITS = 21  # a code point

# The CJK compatibility ideographs, each canonically one other ideograph:
# left as they are, as the file systems that decompose names leave them
# and no input method writes them; they would take half the table.
CJK_COMPATIBILITY = [(0xF900, 0xFAFF), (0x2F800, 0x2FA1F)]


def code_points(field):
    return [int(c, 16) for c in field.split()]


def unicode_data(path):
    """Per code point: (category, combining class, decomposition field),
    with the ranges that UnicodeData.txt gives by their first and last."""
    entries = {}
    first = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            code = int(fields[0], 16)
            entry = (fields[2], int(fields[3]), fields[5])
            if fields[1].endswith(", First>"):
                first = code
                continue
            if fields[1].endswith(", Last>"):
                for c in range(first, code + 1):
                    entries[c] = entry
                continue
            entries[code] = entry
    return entries


def case_foldings(path):
    simple, long = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            code, status, mapping = [x.strip() for x in line.split(";")[:3]]
            if status not in ("C", "F"):
                continue
            to = code_points(mapping)
            (simple if len(to) == 1 else long)[int(code, 16)] = to
    return simple, long


def runs(values):
    """Runs of consecutive code points with the same value: (first, last, value)."""
    out = []
    for code in sorted(values):
        if out and out[-1][1] == code - 1 and out[-1][2] == values[code]:
            out[-1][1] = code
        else:
            out.append([code, code, values[code]])
    return out


def hex_list(numbers, per_line):
    lines = []
    for i in range(0, len(numbers), per_line):
        lines.append("    " + ", ".join(numbers[i:i + per_line]) + ",")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--unicode", default="/usr/share/unicode")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "src", "text",
                                                      "name_fold_table.cpp"))
    args = parser.parse_args()
    data = unicode_data(os.path.join(args.unicode, "UnicodeData.txt"))
    simple, long = case_foldings(os.path.join(args.unicode, "CaseFolding.txt"))
    with open(os.path.join(args.unicode, "CaseFolding.txt"), encoding="utf-8") as f:
        version = re.search(r"CaseFolding-([0-9.]+)\.txt", f.readline()).group(1)

    decompositions = []
    for code in sorted(data):
        field = data[code][2]
        if not field or field.startswith("<"):
            continue
        parts = code_points(field)
        assert 1 <= len(parts) <= 2, hex(code)
        if len(parts) == 1 and any(first <= code <= last for first, last in CJK_COMPATIBILITY):
            continue
        first, second = parts[0], parts[1] if len(parts) == 2 else 0
        decompositions.append("0x%xull" % (code << (2 * BITS) | first << BITS | second))

    # Runs of code points a step of 1 or 2 apart that fold by the same distance.
    fold_runs = []
    for code in sorted(simple):
        delta = simple[code][0] - code
        if fold_runs:
            first, count, step, run_delta = fold_runs[-1]
            gap = code - (first + (count - 1) * step)
            if run_delta == delta and count < 255 and (gap == step or (count == 1 and gap == 2)):
                fold_runs[-1] = [first, count + 1, gap, delta]
                continue
        fold_runs.append([code, 1, 1, delta])
    foldings = ["{0x%x, %d, %d, %d}" % tuple(r) for r in fold_runs]
    foldings_long = []
    for code in sorted(long):
        to = long[code] + [0] * (3 - len(long[code]))
        assert len(to) == 3, hex(code)
        foldings_long.append("{0x%x, {0x%x, 0x%x, 0x%x}}" % (code, to[0], to[1], to[2]))

    classes = runs({code: entry[1] for code, entry in data.items() if entry[1] != 0})
    # first << 14 | (length - 1) << 8 | class, in 32 bits.
    assert all(a < 1 << 17 and b - a < 1 << 6 for a, b, c in classes)
    class_runs = ["0x%x" % (a << 14 | (b - a) << 8 | c) for a, b, c in classes]

    white = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85}
    unseen = {}
    for code, entry in data.items():
        if entry[0] in ("Mn", "Mc", "Me"):
            unseen[code] = 1
        elif entry[0] in ("Zs", "Zl", "Zp", "Cf") or code in white:
            unseen[code] = 0
    # first << 9 | (length - 1) << 1 | mark, in 32 bits.
    unseen = runs(unseen)
    assert all(a < 1 << 23 and b - a < 1 << 8 for a, b, c in unseen)
    unseen_runs = ["0x%x" % (a << 9 | (b - a) << 1 | c) for a, b, c in unseen]

    text = """// Generated by tools/make_name_fold.py from Unicode %(version)s (UnicodeData.txt and
// CaseFolding.txt of Debian's unicode-data package); run it again rather than edit.
// clang-format off
#include "text/name_fold_table.hpp"

namespace zolm::name_fold_table {

const std::uint64_t kDecompositions[] = {
%(decompositions)s
};
const std::size_t kDecompositionCount = std::size(kDecompositions);

const FoldingRun kFoldings[] = {
%(foldings)s
};
const std::size_t kFoldingCount = std::size(kFoldings);

const LongFolding kFoldingsLong[] = {
%(foldings_long)s
};
const std::size_t kFoldingLongCount = std::size(kFoldingsLong);

const std::uint32_t kClassRuns[] = {
%(class_runs)s
};
const std::size_t kClassRunCount = std::size(kClassRuns);

const std::uint32_t kUnseenRuns[] = {
%(unseen_runs)s
};
const std::size_t kUnseenRunCount = std::size(kUnseenRuns);

}  // namespace zolm::name_fold_table
""" % {
        "version": version,
        "decompositions": hex_list(decompositions, 4),
        "foldings": hex_list(foldings, 4),
        "foldings_long": hex_list(foldings_long, 3),
        "class_runs": hex_list(class_runs, 8),
        "unseen_runs": hex_list(unseen_runs, 8),
    }
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
