#!/usr/bin/env python3
"""The pictures of the teachers' guide (doc/anleitung/*.png), taken of the
real program: the page zolm.html in headless chromium ("Wer übt?", the main
menu with practice, the report page), zolm-report's page on screen and
printed with the print dialog's defaults (no background graphics), a
practice sheet printed the same way, and zolm-report's text on a terminal.

The class is made up: four pupils' histories over the last two weeks up to
today, each pupil with facts known, slow and missed, so that every mark of
the report shows.

Usage: guide_pictures.py --page build-web/zolm.html --report build/zolm-report --out doc/anleitung
Needs Debian's chromium, chromium-driver, python3-selenium and
poppler-utils (pdftoppm)."""

import argparse
import base64
import datetime
import html
import os
import random
import shutil
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

WAIT_SECONDS = 30
HEADER = "lauf;reihe;nr;aufgabe;antwort;richtig;ms"

# Per pupil: how likely a fact of each row is right at the start, how fast
# a right answer is (seconds), how many school days the pupil practised.
PUPILS = {
    "Anna": {"right": {r: 0.97 for r in range(2, 10)}, "seconds": 1.2, "days": 10},
    "Ben": {"right": {2: 0.95, 3: 0.9, 4: 0.85, 5: 0.95, 6: 0.6, 7: 0.5, 8: 0.55, 9: 0.65},
            "seconds": 2.6, "days": 9},
    "Cem": {"right": {r: 0.85 for r in range(2, 10)}, "seconds": 1.8, "days": 8},
    "Dora": {"right": {2: 0.9, 3: 0.8, 4: 0.7, 5: 0.9, 6: 0.5, 7: 0.4, 8: 0.4, 9: 0.5},
             "seconds": 4.0, "days": 3},
}
# The misconceptions a pupil keeps typing: fact -> wrong answer.
HABITS = {"Ben": {(7, 8): 54, (6, 7): 48}, "Dora": {(6, 9): 56}}


def school_days(count, today):
    """The latest `count` school days (Monday to Friday) up to `today`."""
    days = []
    day = today
    while len(days) < count:
        if day.weekday() < 5:
            days.append(day)
        day -= datetime.timedelta(days=1)
    return sorted(days)


def history(name, today, rng):
    """The history of pupil `name` as text."""
    profile = PUPILS[name]
    habits = HABITS.get(name, {})
    known = {}
    lines = [HEADER]
    for number, day in enumerate(school_days(profile["days"], today)):
        start = datetime.datetime.combine(day, datetime.time(9 + number % 3, 5 + number, 7))
        reihe = "M4" if number % 4 == 0 else ("T3" if number % 4 == 3 else "U")
        nr = 0
        for _ in range(30):
            a, b = rng.randint(2, 9), rng.randint(2, 9)
            divide = reihe == "T3" or (reihe == "U" and rng.random() < 0.25)
            row = max(a, b)
            chance = min(0.99, profile["right"][row] + known.get((min(a, b), row), 0))
            right = rng.random() < chance
            if divide:
                task, result = "%d / %d" % (a * b, a), b
            else:
                task, result = "%dx%d" % (a, b), a * b
            habit = habits.get((min(a, b), max(a, b)))
            typed = result if right else (habit if habit and not divide else result + rng.choice((-1, 1, 2)))
            seconds = max(0.8, rng.gauss(profile["seconds"] * (1.6 if row >= 6 else 1.0), 0.6))
            nr += 1
            lines.append("%s;%s;%d;%s;%d;%d;%d" % (start.strftime("%Y-%m-%dT%H:%M:%S"), reihe, nr,
                                                  task, typed, 1 if right else 0,
                                                  round(seconds * 100) * 10))
            if right:
                known[(min(a, b), row)] = known.get((min(a, b), row), 0) + 0.02
            elif reihe != "U":  # the learning mode asks it again, the factors swapped
                nr += 1
                again = "%d / %d" % (a * b, a) if divide else "%dx%d" % (b, a)
                lines.append("%s;%s;%d;%s;%d;1;%d" % (start.strftime("%Y-%m-%dT%H:%M:%S"), reihe, nr,
                                                     again, result, round(seconds * 120) * 10))
    return "\n".join(lines) + "\n"


def browser(size=(1000, 640)):
    options = webdriver.ChromeOptions()
    profile = tempfile.mkdtemp(prefix="zolm-guide-chromium-")
    for arg in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--window-size=%d,%d" % size,
                "--hide-scrollbars", "--host-resolver-rules=MAP * ~NOTFOUND",
                "--user-data-dir=" + profile]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if shutil.which("chromium"):
        options.binary_location = shutil.which("chromium")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.guide_profile = profile
    return driver


def store(driver, records):
    """Put {(pupil, file): text} into the page's storage, as the page keeps it."""
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        indexedDB.open('zolm').onsuccess = e => {
            const db = e.target.result;
            const t = db.transaction(['files', 'pupils'], 'readwrite');
            for (const [pupil, name, text] of arguments[0]) {
                t.objectStore('pupils').put(pupil, pupil);
                const bytes = new TextEncoder().encode(text);
                t.objectStore('files').put(bytes.buffer, name === 'ZOLM-VERLAUF.CSV' ?
                    [pupil, name, bytes.length] : [pupil, name]);
            }
            t.oncomplete = () => { db.close(); done(); };
        };""", [[p, n, t] for (p, n), t in records.items()])


def page_url(page, query=""):
    return "file://" + os.path.abspath(page) + ("?" + query if query else "")


def shot(driver, out, name):
    path = os.path.join(out, name)
    driver.save_screenshot(path)
    print("wrote", path)


def pictures_of_page(args, histories):
    driver = browser()
    try:
        # "Wer übt?" on a new device, three names added by hand.
        driver.get(page_url(args.page))
        WebDriverWait(driver, WAIT_SECONDS).until(
            lambda d: d.execute_script("return !document.getElementById('pupils').hidden"))
        for name in ("Anna", "Ben", "Cem"):
            driver.execute_script("""
                const input = document.getElementById('pupil-name');
                input.value = arguments[0];
                document.getElementById('pupil-add').requestSubmit();""", name)
            WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                "return [...document.querySelectorAll('#pupil-list .pupil')]"
                ".some(b => b.textContent === arguments[0])", name))
        driver.execute_script("document.getElementById('pupil-name').value = 'Dora'")
        shot(driver, args.out, "wer-uebt.png")

        # The report page with the device's pupils, practice turned on and
        # Ben's rounds narrowed to the rows 6 to 9.
        store(driver, {(name, "ZOLM-VERLAUF.CSV"): text for name, text in histories.items()
                       if name != "Dora"})
        driver.get("about:blank")
        driver.get(page_url(args.page, "bericht"))
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-report-shown').length") >= 1)
        driver.execute_script("""
            const box = document.getElementById('report-practice');
            if (!box.checked) box.click();
            const ben = [...document.querySelectorAll('#report-rows-list li')]
                .find(li => li.textContent.startsWith('Ben:')).querySelector('input');
            ben.value = '6-9';
            ben.dispatchEvent(new Event('change'));
            const title = document.getElementById('report-title');
            title.value = 'Klasse 3b';
            title.dispatchEvent(new Event('change'));""")
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-report-shown').length") >= 2)
        time.sleep(0.5)
        shot(driver, args.out, "bericht-seite.png")

        # A pupil's page: the main menu offers key 3 without ?ueben.
        driver.get("about:blank")
        driver.get(page_url(args.page, "kind=Anna"))
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-first-screen').length > 0"))
        time.sleep(1)
        shot(driver, args.out, "hauptmenue-ueben.png")
    finally:
        driver.quit()
        shutil.rmtree(driver.guide_profile, ignore_errors=True)


def printed_page(driver, pdf_path, number, out, name):
    """Prints the page shown with the dialog's defaults (A4, no background
    graphics) to pdf_path and writes its page `number` as out/name.png."""
    pdf = base64.b64decode(driver.execute_cdp_cmd("Page.printToPDF", {
        "printBackground": False, "paperWidth": 8.27, "paperHeight": 11.69})["data"])
    with open(pdf_path, "wb") as target:
        target.write(pdf)
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", str(number), "-l", str(number),
                    "-singlefile", pdf_path, os.path.join(out, name)], check=True)
    print("wrote", os.path.join(out, name + ".png"))


def pictures_of_report(args, folder):
    page = os.path.join(folder, "3b.html")
    report = os.path.abspath(args.report)
    # Run where the class folder lies, so that the sources read Klasse3b/...
    subprocess.run([report, "--titel", "Klasse 3b", "--html", "3b.html", "Klasse3b"], check=True,
                   cwd=folder, capture_output=True)
    # zolm-report's text on a terminal, as a terminal window shows it.
    text = subprocess.run([report, "Klasse3b/Ben"], check=False, cwd=folder, capture_output=True,
                          text=True, env=dict(os.environ, LANG="C.UTF-8")).stdout
    terminal = os.path.join(folder, "terminal.html")
    with open(terminal, "w", encoding="utf-8") as out:
        out.write("<!DOCTYPE html><meta charset=utf-8><body style='margin:0;background:#000'>"
                  "<pre style='margin:0;padding:8px;color:#ddd;font:14px DejaVu Sans Mono,monospace'>"
                  "$ zolm-report Klasse3b/Ben\n" + html.escape(text) + "</pre>")
    driver = browser()
    try:
        driver.get("file://" + terminal)
        height = driver.execute_script("return document.body.scrollHeight")
        driver.set_window_size(720, min(height + 20, 900))
        shot(driver, args.out, "bericht-terminal.png")
        driver.set_window_size(1000, 640)
        driver.get("file://" + page)
        time.sleep(0.5)
        shot(driver, args.out, "bericht-klasse.png")
        driver.execute_script("""
            const h = [...document.querySelectorAll('h1, h2')].find(e => e.textContent.trim() === 'Ben');
            h.scrollIntoView();""")
        time.sleep(0.3)
        shot(driver, args.out, "bericht-kind.png")
        # The page of Ben (the class overview is page 1; pupils by name).
        printed_page(driver, os.path.join(folder, "3b.pdf"), 3, args.out, "bericht-druck")
    finally:
        driver.quit()
        shutil.rmtree(driver.guide_profile, ignore_errors=True)
    # Ben's practice sheet, printed the same way.
    subprocess.run([report, "--titel", "Klasse 3b", "--uebungsblatt", "blatt.html", "Klasse3b"],
                   check=True, cwd=folder, capture_output=True)
    driver = browser()
    try:
        driver.get("file://" + os.path.join(folder, "blatt.html"))
        printed_page(driver, os.path.join(folder, "blatt.pdf"), 2, args.out, "uebungsblatt")
    finally:
        driver.quit()
        shutil.rmtree(driver.guide_profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True, help="zolm.html of the web build")
    parser.add_argument("--report", required=True, help="zolm-report of the build")
    parser.add_argument("--out", required=True, help="the folder of the pictures")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(25)
    today = datetime.date.today()
    histories = {name: history(name, today, rng) for name in PUPILS}
    folder = tempfile.mkdtemp(prefix="zolm-guide-")
    try:
        for name, text in histories.items():
            os.makedirs(os.path.join(folder, "Klasse3b", name))
            with open(os.path.join(folder, "Klasse3b", name, "ZOLM-VERLAUF.CSV"), "w") as out:
                out.write(text)
        pictures_of_report(args, folder)
        pictures_of_page(args, histories)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
