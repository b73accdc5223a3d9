#!/usr/bin/env python3
"""Write the README's benchmark table from a run of the benchmarks.

    tools/bench_table.py [--json FILE] [--readme README.md] [--bench build/zolm_bench]

Runs the benchmark program (or reads its JSON output from FILE) and replaces
the lines between the two bench-table markers in the README with a table of
what was measured, the goal where there is one, and the benchmark behind
each row, so that the figures in the README are always those of one run.
When a benchmark fails it says which and why, leaves the README alone and
exits with status 1.
A benchmark without a row of its own gets a plain one with its time and
counters.
"""

import argparse
import json
import subprocess
import sys

BEGIN = "<!-- bench-table:begin -->"
END = "<!-- bench-table:end -->"


def time_in(b, unit):
    """The benchmark's real time per iteration in `unit`."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return b["real_time"] * scale[b["time_unit"]] / scale[unit]


def calls(b):
    """The nonzero call counters of a file benchmark in the order a save
    makes the calls, bytes apart: "1 create, 2 writes, ..."."""
    order = ["opens", "creates", "truncates", "writes", "syncs", "closes", "replaces", "removes"]
    names = [k for k in order if k in b] + sorted(k for k in b if k in COUNTERS and k not in order)
    parts = []
    for k in names:
        n = int(round(b[k]))
        if k == "bytes" or n == 0:
            continue
        parts.append(f"{n} {k[:-1] if n == 1 and k.endswith('s') else k}")
    return ", ".join(parts)


# Counters are the numbers a benchmark adds beyond its time.
COUNTERS = set()

ROWS = [
    ("Start to the whole main menu on the terminal, against a bare ncursesw program that draws "
     "the same menu (`bench/floor/bare_menu.cpp`), 40 rounds in the same run, the order "
     "rotated", "BM_StartToMainMenu",
     lambda b: f"{b['median_ms']:.1f} ms against {b['bare_ncurses_median_ms']:.1f} ms: "
               f"{b['ratio']:.2f} times ({int(b['first_screen_bytes'])} bytes)",
     "within 1.5 times (the benchmark fails above)"),
    ("Key to screen: \"1\" until the sub-menu is shown", "BM_KeyToScreen",
     lambda b: f"{b['key_1_to_sub_menu_ms']:.2f} ms mean", "under 0.5 ms"),
    ("Key to screen: \"0\" until the first info page is shown", "BM_KeyToScreen",
     lambda b: f"{b['key_0_to_info_ms']:.2f} ms mean", "under 0.5 ms"),
    ("Key to screen: an info page turned", "BM_KeyToScreen",
     lambda b: f"{b['page_turn_ms']:.2f} ms mean", "under 0.5 ms"),
    ("ESC until the main menu is shown", "BM_KeyToScreen",
     lambda b: f"{b['esc_to_main_menu_ms']:.1f} ms: the 50 ms wait that tells a lone ESC "
               f"from a key sequence, then {b['esc_beyond_its_wait_ms']:.2f} ms", "under 0.5 ms beyond the wait"),
    ("Key to screen: a digit of the answer until it or its feedback is shown", "BM_TaskCycle",
     lambda b: f"{b['answer_digit_ms']:.2f} ms mean", "under 0.5 ms"),
    ("Key to screen: Enter until the next task is shown", "BM_TaskCycle",
     lambda b: f"{b['enter_to_next_task_ms']:.2f} ms mean", "under 0.5 ms"),
    ("Bytes per task cycle (the answer typed right, its feedback, Enter, the next task)",
     "BM_TaskCycle", lambda b: f"{b['bytes_per_task_cycle']:.0f} bytes mean", "no more than 316"),
    ("Bytes for one menu switch (main menu to sub-menu)", "BM_BytesPerScreen",
     lambda b: f"{int(b['to_sub_menu_bytes'])} bytes; ncurses' own full repaint after a resize "
               f"{int(b['full_redraw_bytes'])} bytes (it erases in the background colour and sends "
               "only the non-blank cells); a redraw that sends all 2000 cells takes at least 2000 bytes",
     "under a quarter of a full redraw"),
    ("CPU while waiting for a key", "BM_IdleWait",
     lambda b: f"{b['cpu_ms_in_5s']:.0f} ms over 5 s, {int(b['wakeups_in_5s'])} wake-ups "
               "(the wait blocks in `poll`)", "under 0.1 %"),
    ("Peak memory (VmHWM)", "BM_PeakMemory",
     lambda b: f"{b['peak_kB'] / 1024:.2f} MB", "under 4.5 MB"),
    ("Last unsolved task of 64, clock standing still", "BM_DrawLastUnsolvedOf64",
     lambda b: f"{time_in(b, 'us'):.1f} µs, {b['draws_per_find']:.0f} draws on average", ""),
    ("Platform calls for the 813-byte results file", "BM_WriteResultsFile",
     lambda b: calls(b), "one write per 512 bytes"),
    ("Results viewer on a 100 MB file of result lines", "BM_ViewerHundredMegabytesOfLines",
     lambda b: f"{time_in(b, 's'):.2f} s, peak memory grown by {int(b['peak_rss_growth_kb'])} kB",
     "well under a second"),
    ("Results viewer on a 100 MB file that is one line", "BM_ViewerOneHundredMegabyteLine",
     lambda b: f"{time_in(b, 's'):.2f} s, peak memory grown by {int(b['peak_rss_growth_kb'])} kB", ""),
    ("zolm-report on a school year of a class: 30 pupils x 200 runs x 70 answers", "BM_ReportSchoolYear",
     lambda b: f"{time_in(b, 'ms'):.0f} ms for {int(b['lines'])} lines, peak memory grown by "
               f"{int(b['peak_growth_kb'])} kB", "well under a second"),
    ("zolm-report on a million history lines of 30 pupils, one core", "BM_ReportMillionLines",
     lambda b: f"{time_in(b, 's'):.2f} s for {int(b['lines'])} lines, peak memory grown by "
               f"{int(b['peak_growth_kb'])} kB", "under 1 s, memory bounded by pupils x facts"),
    ("zolm-report on a million history lines of one pupil", "BM_ReportMillionLinesOnePupil",
     lambda b: f"{time_in(b, 's'):.2f} s for {int(b['lines'])} lines, peak memory grown by "
               f"{int(b['peak_growth_kb'])} kB", ""),
    ("zolm-report on 10,000 pupils' folders of one small history each, on the terminal",
     "BM_ReportTenThousandPupilsText",
     lambda b: f"{time_in(b, 's'):.2f} s, peak memory {b['peak_mb']:.1f} MB", "under 64 MB"),
    ("zolm-report on 10,000 pupils' folders of one small history each, the page (`--html`)",
     "BM_ReportTenThousandPupilsHtml",
     lambda b: f"{time_in(b, 's'):.2f} s, peak memory {b['peak_mb']:.1f} MB", "under 64 MB"),
]

BASE_KEYS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
             "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
             "time_unit", "label", "error_occurred", "error_message", "aggregate_name"}


def plain_row(b):
    """A row for a benchmark that has none of its own."""
    figures = [f"{b['real_time']:.3g} {b['time_unit']}"]
    figures += [f"{k} {v:.4g}" for k, v in b.items() if k in COUNTERS]
    name = b["name"].split("/")[0]
    return (name, ", ".join(figures), "", name)


def table(run):
    """The table's lines for the benchmarks of `run`."""
    # A name's suffixes (/iterations:20/manual_time) are how it ran.
    benchmarks = {b["name"].split("/")[0]: b for b in run["benchmarks"]}
    for b in run["benchmarks"]:
        COUNTERS.update(k for k in b if k not in BASE_KEYS)
    ctx = run["context"]
    lines = [f"Measured on {ctx['num_cpus']} cores at {ctx['mhz_per_cpu'] / 1000:.1f} GHz "
             f"on {ctx['date'][:10]}, written by `tools/bench_table.py`.", "",
             "| What | Result | Goal | Benchmark |", "|---|---|---|---|"]
    covered = set()
    for what, name, result, goal in ROWS:
        b = benchmarks.get(name)
        if b is None or b.get("error_occurred"):
            continue
        covered.add(name)
        lines.append(f"| {what} | {result(b)} | {goal} | `{name}` |")
    for name, b in benchmarks.items():
        if name not in covered and not b.get("error_occurred"):
            what, result, goal, bench = plain_row(b)
            lines.append(f"| {what} | {result} | {goal} | `{bench}` |")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--json", help="the benchmark program's JSON output, instead of a run")
    parser.add_argument("--readme", default="README.md")
    parser.add_argument("--bench", default="build/zolm_bench")
    args = parser.parse_args()
    if args.json:
        with open(args.json, encoding="utf-8") as f:
            run = json.load(f)
    else:
        out = subprocess.run([args.bench, "--benchmark_format=json"], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        run = json.loads(out)
    # A benchmark that failed (a screen that did not come, a goal it holds
    # missed) fails the run, and the table is left as it was.
    failed = [b for b in run["benchmarks"] if b.get("error_occurred")]
    for b in failed:
        print(f"{b['name']}: {b.get('error_message', 'failed')}", file=sys.stderr)
    if failed:
        sys.exit(f"{len(failed)} benchmark(s) failed; {args.readme} is unchanged")
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    if BEGIN not in readme or END not in readme:
        sys.exit(f"{args.readme} has no {BEGIN} ... {END} markers")
    head, rest = readme.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    body = "\n".join(table(run))
    with open(args.readme, "w", encoding="utf-8") as f:
        f.write(f"{head}{BEGIN}\n{body}\n{END}{tail}")


if __name__ == "__main__":
    main()
