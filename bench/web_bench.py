#!/usr/bin/python3
"""Figures of the browser page in headless chromium, printed as a table:

- page open as a pupil (zolm.html?kind=Anna from disk) to the first frame
  after the whole main menu is on the canvas, on a device that knows 30
  pupils with their files, against a bare canvas page that draws the menu,
  loaded in turn with it,
- key to screen: from the key event to the canvas drawn, and to the
  browser's next frame (zolm-test.html, which notes when it draws),
- the report page (zolm.html?bericht) to the class report drawn, for 30
  pupils with a school year each: 156 runs of 64 answers (four runs a
  week for 39 weeks, 9984 answers, about 380 KB of history a pupil),
  against the same report opened as a page of its own,
- the size of zolm.html,
- the main thread's busy time while the program waits for a key,
- answers given over a large stored history (12.5 MB, as a pupil's after
  years of daily practice) against a small one: the main thread's busy
  time per answer and the keys' way to the next frame.

Usage: web_bench.py --page build-web/zolm.html --test-page build-web/zolm-test.html
                    [--readme README.md]

With --readme the table goes between the README's web-bench-table markers.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import web_test  # noqa: E402  (the browser set-up and key events of the tests)


# Notes, in every page the browser opens, the first frame after the page
# marked its first screen drawn ('zolm-first-screen').
FIRST_FRAME = """
new PerformanceObserver(function (list, observer) {
  if (list.getEntriesByName('zolm-first-screen').length === 0) return;
  observer.disconnect();
  requestAnimationFrame(function () { performance.mark('zolm-first-frame'); });
}).observe({type: 'mark'});
"""

# The floor the page is measured against: a bare page that draws the main
# menu on a canvas of the same size from a script in the page, no more.
BARE_MENU_PAGE = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>ZOLM</title></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="720" height="400"></canvas>
<script>
var lines = [[4, 8, "ZOLM"], [5, 8, "Rechnen im Zahlenraum bis 100"], [8, 14, "Auswahl:"],
             [10, 14, "< 0 >   Info"], [11, 14, "< 1 >   Malnehmen"], [12, 14, "< 2 >   Teilen"],
             [14, 14, "< E >   Ergebnis ansehen"], [19, 14, "<ESC>   Ende"]];
var context = document.getElementById("screen").getContext("2d");
context.fillStyle = "#aaa";
context.fillRect(0, 0, 720, 400);
context.font = "16px monospace";
context.textBaseline = "top";
lines.forEach(function (line) {
  context.fillStyle = "#000";
  context.fillText(line[2], (line[1] - 1) * 9, (line[0] - 1) * 16);
});
performance.mark("zolm-first-screen");
</script>
</body></html>
"""


def first_frame(driver, url):
    """Milliseconds from the start of navigation to the first frame after
    the first screen of `url`."""
    driver.get("about:blank")
    driver.get(url)
    web_test.WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "return performance.getEntriesByName('zolm-first-frame').length > 0"))
    return driver.execute_script(
        "return performance.getEntriesByName('zolm-first-frame')[0].startTime")


# Notes, in every page the browser opens, when a report it holds has been
# drawn: the page marks 'zolm-report-shown' once the report's document is
# in its frame, a report opened alone is marked so once it is parsed; the
# mark 'zolm-report-drawn' follows once the browser's next frame has laid
# out and painted it, which for a class's report takes as long as the
# parsing or longer.
REPORT_DRAWN = """
(function () {
  var mark = performance.mark.bind(performance);
  performance.mark = function (name) {
    var made = mark.apply(null, arguments);
    if (name === 'zolm-report-shown') {
      requestAnimationFrame(function () {
        setTimeout(function () { mark('zolm-report-drawn'); }, 0);
      });
    }
    return made;
  };
  if (/bericht\\.html$/.test(location.pathname)) {
    document.addEventListener('DOMContentLoaded', function () { performance.mark('zolm-report-shown'); });
  }
})();
"""


def report_drawn(driver):
    """Milliseconds from the start of navigation to the report drawn."""
    web_test.WebDriverWait(driver, 60).until(lambda d: d.execute_script(
        "return performance.getEntriesByName('zolm-report-drawn').length > 0"))
    return driver.execute_script(
        "return performance.getEntriesByName('zolm-report-drawn')[0].startTime")


README_BEGIN = "<!-- web-bench-table:begin -->"
README_END = "<!-- web-bench-table:end -->"


def bench_open(driver, page, runs):
    """Milliseconds from the start of navigation to the first frame after
    the first screen, opened as one of 30 pupils that each have a results
    file and a history, and the same for the bare menu page, one load after
    the other."""
    url = "file://" + os.path.abspath(page) + "?kind=Anna"
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME})
    driver.get(url)
    web_test.WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "return performance.getEntriesByName('zolm-first-screen').length > 0"))
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        indexedDB.open('zolm').onsuccess = e => {
            const db = e.target.result;
            const t = db.transaction(['files', 'pupils'], 'readwrite');
            const bytes = new Uint8Array(40000).fill(65).buffer;
            for (let i = 0; i < 30; ++i) {
                const name = i ? 'Kind ' + i : 'Anna';
                t.objectStore('pupils').put(name, name);
                t.objectStore('files').put(bytes, [name, 'ZOLM.TXT']);
                t.objectStore('files').put(bytes, [name, 'ZOLM-VERLAUF.CSV', 40000]);
            }
            t.oncomplete = () => { db.close(); done(); };
        };""")
    bare = os.path.join(tempfile.mkdtemp(prefix="zolm-bench-"), "bare.html")
    with open(bare, "w", encoding="utf-8") as f:
        f.write(BARE_MENU_PAGE)
    times, floor = [], []
    for _ in range(runs):
        times.append(first_frame(driver, url))
        floor.append(first_frame(driver, "file://" + bare))
    shutil.rmtree(os.path.dirname(bare), ignore_errors=True)
    return times, floor


def bench_report(driver, page, runs):
    """Milliseconds from the start of navigation to the report of 30
    pupils drawn, each with a school year of answers, and to the same
    report opened as a page of its own drawn."""
    url = "file://" + os.path.abspath(page)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": REPORT_DRAWN})
    driver.get("about:blank")
    driver.get(url + "?kind=Anna")
    web_test.WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "return performance.getEntriesByName('zolm-first-screen').length > 0"))
    history_kb = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        let seed = 7;
        const random = n => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
        const two = n => String(n).padStart(2, '0');
        indexedDB.open('zolm').onsuccess = e => {
            const db = e.target.result;
            const t = db.transaction(['files', 'pupils'], 'readwrite');
            let bytes = 0;
            for (let i = 0; i < 30; ++i) {
                const name = i ? 'Kind ' + i : 'Anna';
                const lines = ['lauf;reihe;nr;aufgabe;antwort;richtig;ms'];
                for (let run = 0; run < 156; ++run) {
                    const day = new Date(2025, 8, 1 + Math.floor(run / 4) * 7 + run % 4);
                    const start = day.getFullYear() + '-' + two(day.getMonth() + 1) + '-' +
                        two(day.getDate()) + 'T' + two(8 + run % 4) + ':00:00';
                    const divide = run % 3 === 2;
                    const set = run % 5 === 4 ? 'U' : divide ? 'T3' : 'M3';
                    for (let nr = 1; nr <= 64; ++nr) {
                        const a = 2 + random(8), b = 2 + random(8);
                        const right = random(100) > 12;
                        const answer = divide ? a : a * b;
                        lines.push(start + ';' + set + ';' + nr + ';' +
                            (divide ? a * b + ' / ' + b : a + 'x' + b) + ';' +
                            (right ? answer : answer + 1) + ';' + (right ? 1 : 0) + ';' +
                            (800 + random(8000)));
                    }
                }
                const history = new TextEncoder().encode(lines.join('\\n') + '\\n');
                bytes += history.length;
                t.objectStore('pupils').put(name, name);
                t.objectStore('files').put(history.buffer, [name, 'ZOLM-VERLAUF.CSV']);
            }
            t.oncomplete = () => { db.close(); done(bytes / 30 / 1024); };
        };""")
    times, static = [], []
    folder = tempfile.mkdtemp(prefix="zolm-bench-")
    report = os.path.join(folder, "bericht.html")
    for _ in range(runs):
        driver.get("about:blank")
        driver.get(url + "?bericht")
        times.append(report_drawn(driver))
        shown = web_test.report_html(driver)
        if shown.count('<section class="pupil">') != 30:
            raise RuntimeError("the report does not show the 30 pupils")
        # The same report as a page of its own.
        with open(report, "w", encoding="utf-8") as f:
            f.write(shown)
        driver.get("about:blank")
        driver.get("file://" + report)
        static.append(report_drawn(driver))
    shutil.rmtree(folder, ignore_errors=True)
    return times, static, history_kb


def bench_keys(driver, test_page, rounds):
    """Milliseconds from key event to canvas drawn, and to the next frame."""
    web_test.ARGS = argparse.Namespace(page=test_page, screenshots=None)
    page = web_test.Page(driver)
    driver.execute_script("""
        window.benchKeys = [];
        window.addEventListener('keydown', e => {
            const at = performance.now();
            const waits = zolmTest.waits;
            requestAnimationFrame(frame => {
                benchKeys.push([at, zolmTest.presentedAt[waits] || null, performance.now()]);
            });
        }, true);""")
    # Into a sub-menu and back: each key draws a whole new screen.
    for _ in range(rounds):
        page.keys("1", "ESC")
    page.wait_for(lambda d: d.execute_script("return benchKeys.length") >= 2 * rounds)
    marks = driver.execute_script("return benchKeys")
    drawn = [p - k for k, p, _ in marks if p is not None]
    framed = [f - k for k, _, f in marks]
    return drawn, framed


HISTORY_LINE = "1993-06-14T09:00:00;M1;1;2x2;4;1;1500\n"


def bench_answers(driver, test_page, megabytes, rounds):
    """Over a stored history of `megabytes` MB: main-thread busy
    milliseconds per answer (typing it, Enter, storing its line, Enter to
    the next task), and the milliseconds from each of those keys to the
    next frame."""
    web_test.ARGS = argparse.Namespace(page=test_page, screenshots=None)
    page = web_test.Page(driver)
    lines = int(megabytes * 1e6) // len(HISTORY_LINE)
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const header = 'lauf;reihe;nr;aufgabe;antwort;richtig;ms\\n', line = arguments[0];
        const bytes = new Uint8Array(header.length + line.length * arguments[1]);
        new TextEncoder().encodeInto(header, bytes);
        const one = new TextEncoder().encode(line);
        for (let i = 0, at = header.length; i < arguments[1]; ++i, at += one.length) bytes.set(one, at);
        indexedDB.open('zolm').onsuccess = e => {
            const db = e.target.result;
            const t = db.transaction('files', 'readwrite');
            t.objectStore('files').put(bytes.buffer, ['Anna', 'ZOLM-VERLAUF.CSV', bytes.length]);
            t.oncomplete = () => { db.close(); done(); };
        };""", HISTORY_LINE, lines)
    page.open()
    page.keys("1", "1")
    driver.execute_script("""
        window.benchKeys = [];
        window.addEventListener('keydown', e => {
            const at = performance.now();
            requestAnimationFrame(() => benchKeys.push(performance.now() - at));
        }, true);""")
    driver.execute_cdp_cmd("Performance.enable", {})

    def busy():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {m["name"]: m["value"] for m in metrics}["TaskDuration"]

    before = busy()
    for _ in range(rounds):
        web_test.drill_answer(page, wrong=True)
    time.sleep(1)  # the last line stored
    spent = (busy() - before) * 1000 / rounds
    stored = page.stored("ZOLM-VERLAUF.CSV")
    if stored != page.file("ZOLM-VERLAUF.CSV"):
        raise SystemExit("the history in storage is not the page's")
    return spent, driver.execute_script("return benchKeys")


def bench_idle(driver, page, seconds):
    """Main-thread busy milliseconds per second while the menu waits for a
    key, from two seconds after its first screen on (or on an empty page,
    for `page` None)."""
    driver.get("about:blank")
    if page:
        driver.get("file://" + os.path.abspath(page) + "?kind=Anna")
        web_test.WebDriverWait(driver, 20).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-first-screen').length > 0"))
    driver.execute_cdp_cmd("Performance.enable", {})
    # Past what the start leaves to do (the storage's first steps), and the
    # garbage of the pages opened before in this tab (their documents and
    # frames) collected now, not in the window measured.
    time.sleep(2)
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})

    def busy():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {m["name"]: m["value"] for m in metrics}

    before = busy()
    time.sleep(seconds)
    after = busy()
    task = (after["TaskDuration"] - before["TaskDuration"]) * 1000 / seconds
    script = (after["ScriptDuration"] - before["ScriptDuration"]) * 1000 / seconds
    return task, script


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--test-page", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--readme", help="write the table into this README instead of printing it")
    args = parser.parse_args()

    driver = web_test.browser()
    driver_version = driver.capabilities.get("browserVersion", "?")
    try:
        # The idle page first, in a browser that has done nothing else yet:
        # the pages and tabs of the other figures leave the browser's thread
        # work of its own for seconds after.
        task, script = bench_idle(driver, args.page, 5)
        blank_task, blank_script = bench_idle(driver, None, 5)
        opened, bare = bench_open(driver, args.page, args.runs)
        reported, static, history_kb = bench_report(driver, args.page, max(3, args.runs // 4))
        drawn, framed = bench_keys(driver, args.test_page, args.runs)
        small_spent, small_keys = bench_answers(driver, args.test_page, 0.004, args.runs)
        large_spent, large_keys = bench_answers(driver, args.test_page, 12.5, args.runs)
    finally:
        web_test.browser_quit(driver)

    size = os.path.getsize(args.page)
    rows = []  # the table's rows, printed or written into the README
    rows.append("| Figure | Goal | Measured |")
    rows.append("|---|---|---|")
    rows.append("| page open as a pupil to the first frame of the main menu (median / max of %d) | "
                "< 200 ms | %.0f / %.0f ms |" % (len(opened), statistics.median(opened), max(opened)))
    rows.append("| a bare canvas page drawing the same menu, to its first frame, loaded in turn "
                "with the page | | %.0f / %.0f ms |" % (statistics.median(bare), max(bare)))
    rows.append("| the page against the bare one (medians) | at most 2 x | %.1f x |"
                % (statistics.median(opened) / statistics.median(bare)))
    rows.append("| report page of 30 pupils with a school year each (%.0f KB of history a pupil), "
                "open to the report drawn (median / max of %d) | < 1 s | %.0f / %.0f ms |"
                % (history_kb, len(reported), statistics.median(reported), max(reported)))
    rows.append("| the same report as a page of its own, open to it drawn, in turn with the page "
                "| | %.0f / %.0f ms |" % (statistics.median(static), max(static)))
    rows.append("| the report page against the report alone (medians) | at most 1.3 x | %.1f x |"
                % (statistics.median(reported) / statistics.median(static)))
    rows.append("| key to screen drawn (median / max of %d) | < 16 ms | %.1f / %.1f ms |"
                % (len(drawn), statistics.median(drawn), max(drawn)))
    rows.append("| key to the next frame (median / max) | < 16 ms | %.1f / %.1f ms |"
                % (statistics.median(framed), max(framed)))
    rows.append("| size of zolm.html | < 520 KB | %.0f KB |" % (size / 1024))
    rows.append("| main thread busy while waiting for a key (tasks / script) | none | "
                "%.2f / %.2f ms per s |" % (task, script))
    rows.append("| the same on an empty page (about:blank), for comparison | | %.2f / %.2f ms per s |"
                % (blank_task, blank_script))
    rows.append("| main thread busy per answer, 4 KB / 12.5 MB history (%d answers) | the same | "
                "%.1f / %.1f ms |" % (args.runs, small_spent, large_spent))
    rows.append("| key to the next frame while answering, 12.5 MB history (median / max of %d) | "
                "< 16 ms | %.1f / %.1f ms |"
                % (len(large_keys), statistics.median(large_keys), max(large_keys)))
    if args.readme:
        readme_write(args.readme, rows, driver_version)
    else:
        sys.stdout.write("\n".join(rows) + "\n")


def readme_write(path, rows, browser):
    """Put the table between the web-bench-table markers of the README."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    begin, end = text.find(README_BEGIN), text.find(README_END)
    if begin < 0 or end < begin:
        sys.exit("web_bench.py: %s has no %s ... %s" % (path, README_BEGIN, README_END))
    table = ("%s\nMeasured with headless chromium %s on %d cores (load average %.0f) on %s, "
             "written by `bench/web_bench.py`.\n\n%s\n"
             % (README_BEGIN, browser, os.cpu_count() or 1, os.getloadavg()[0],
                time.strftime("%Y-%m-%d"), "\n".join(rows)))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:begin] + table + text[end:])


if __name__ == "__main__":
    main()
