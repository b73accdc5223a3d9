#!/usr/bin/python3
"""Browser tests of the page: zolm-test.html in headless chromium, driven
by real key and touch events, held cell for cell and byte for byte against
what the terminal build shows and writes for the same keys and clock (the
reference tool runs the core over the same script).

Usage: web_test.py --page build-web/zolm-test.html
                   --reference build/zolm_web_reference [--release-page zolm.html]
                   [--screenshots DIR] [--jobs N] [unittest arguments]

Every test starts a browser of its own, so the tests run side by side, N at
a time (by default one per processor, up to 16); with test names or unittest's own options they
run one after another as unittest runs them.
"""
import argparse
import base64
import concurrent.futures
import datetime
import errno
import functools
import glob
import http.server
import io
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.print_page_options import PrintOptions
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
START = datetime.datetime(1993, 6, 15, 10, 0, 0)  # the reference tool's clock start
COLUMNS, ROWS = 80, 25
WAIT_SECONDS = 20
FILES = ["ZOLM.TXT", "ZOLM-VERLAUF.CSV"]  # the results file and the answer history

# Each key: its key event (key, code, keyCode, text, location) and the key
# text the terminal build gets for it.
KEYS = {
    "ENTER": (("Enter", "Enter", 13, "\r", 0), "0d"),
    "BS": (("Backspace", "Backspace", 8, "", 0), "08"),
    "ESC": (("Escape", "Escape", 27, "", 0), "1b"),
    "UP": (("ArrowUp", "ArrowUp", 38, "", 0), "0048"),
    "F1": (("F1", "F1", 112, "", 0), "003b"),
    "x": (("x", "KeyX", 88, "x", 0), "78"),
    "e": (("e", "KeyE", 69, "e", 0), "65"),
    "E": (("E", "KeyE", 69, "E", 0), "45"),
}
for digit in "0123456789":
    KEYS[digit] = ((digit, "Digit" + digit, 48 + int(digit), digit, 0), "%02x" % ord(digit))
    KEYS["KP" + digit] = ((digit, "Numpad" + digit, 96 + int(digit), digit, 3),
                          "%02x" % ord(digit))


# What the page says of a storage that will not last.
NOTHING_KEPT = "Dieser Browser speichert hier nichts: Ergebnisse gehen beim Schließen verloren."
MAY_BE_DELETED = ("Der Browser sagt nicht zu, die Ergebnisse dauerhaft zu behalten: "
                  "bei knappem Speicherplatz kann er sie löschen.")
NO_PUPILS_HERE = ("Auf diesem Gerät hat noch niemand geübt. "
                  "Die Ergebnisse bleiben auf dem Gerät, auf dem geübt wurde.")


def browser(touch=False, under=None):
    """A fresh headless chromium with a profile of its own (in the folder
    `under` when given). It looks up no host name: the tests use files and
    127.0.0.1 only, and the browser's own lookups at start (for updates and
    sign-in) hold up its first page for one to five seconds where no name
    server answers, the longer the more browsers start at once."""
    options = webdriver.ChromeOptions()
    profile = tempfile.mkdtemp(prefix="zolm-chromium-", dir=under)
    for arg in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--window-size=1280,800",
                "--disable-dev-shm-usage", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "--user-data-dir=" + profile]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    binary = shutil.which("chromium")
    if binary:
        options.binary_location = binary
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.zolm_profile = profile
    if touch:  # the smallest tablet held upright: the keys work under the screen
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 600, "height": 960, "deviceScaleFactor": 2, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 5})
    return driver


def browser_quit(driver):
    driver.quit()
    shutil.rmtree(driver.zolm_profile, ignore_errors=True)


def clock_fields(hundredths):
    """The local time `hundredths` after START, as the page's clock hook takes it."""
    t = START + datetime.timedelta(milliseconds=10 * hundredths)
    return [t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond // 10000]


def grid_text(cells, row):
    """Row `row` (from 1) of a grid in hex, as the code page 437 bytes' ASCII."""
    start = (row - 1) * COLUMNS * 6
    line = cells[start:start + COLUMNS * 6]
    return "".join(chr(int(line[i:i + 2], 16)) if 32 <= int(line[i:i + 2], 16) < 127 else "?"
                   for i in range(0, len(line), 6))


def grid_differences(got, want):
    """The cells where two grids differ, as readable lines."""
    out = []
    for cell in range(ROWS * COLUMNS):
        a, b = got[cell * 6:cell * 6 + 6], want[cell * 6:cell * 6 + 6]
        if a != b:
            out.append("row %d column %d: page %s, terminal %s" % (
                cell // COLUMNS + 1, cell % COLUMNS + 1, a, b))
    return out


def reference_run(script, fail=None):
    """The terminal build's grids, files (name: hex or None), status and
    last grid for `script`."""
    command = [ARGS.reference] + (["--fail", fail] if fail else [])
    text = "".join("%d %s\n" % (advance, KEYS[key][1]) for key, advance in script)
    out = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout
    screens, files, status, last = [], {}, None, None
    for line in out.splitlines():
        kind, _, value = line.partition(" ")
        if kind == "screen":
            screens.append(value)
        elif kind == "file":
            name, _, data = value.partition(" ")
            files[name] = None if data == "-" else data
        elif kind == "end":
            status = int(value)
        elif kind == "last":
            last = value
    return screens, files, status, last


def history_lines(hex_bytes):
    """The lines of a history given as hex, line ends kept."""
    return bytes.fromhex(hex_bytes or "").decode("ascii").splitlines(keepends=True)


def stored_record(driver, pupil, name):
    """`pupil`'s file `name` as the page stores it, as hex, or None: its
    records [pupil, name] and [pupil, name, end] joined in key order, as the
    page reads them. A piece whose `end` is not the file's length up to its
    last byte gives a text that is no file's hex."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const [pupil, name] = arguments[0];
        const request = indexedDB.open('zolm');
        request.onerror = () => done('unreadable');
        request.onsuccess = () => {
            const records = request.result.transaction('files').objectStore('files')
                .openCursor(IDBKeyRange.bound([pupil, name], [pupil, name, []]));
            let hex = '', length = 0, found = false;
            records.onsuccess = () => {
                const cursor = records.result;
                if (!cursor) {
                    done(found ? hex : null);
                    request.result.close();
                    return;
                }
                const bytes = new Uint8Array(cursor.value);
                found = true;
                length += bytes.length;
                if (cursor.key.length === 3 && cursor.key[2] !== length) {
                    done('piece ' + JSON.stringify(cursor.key) + ' ends at ' + length);
                    request.result.close();
                    return;
                }
                hex += Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
                cursor.continue();
            };
        };""", [pupil, name])


def stored_keys(driver):
    """The keys of every record in the page's storage of files."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        indexedDB.open('zolm').onsuccess = e => {
            const r = e.target.result.transaction('files').objectStore('files').getAllKeys();
            r.onsuccess = () => { e.target.result.close(); done(r.result); };
        };""")


class SmallDisk:
    """A tmpfs of a few MB of its own, to fill up and free again."""

    def __init__(self, megabytes):
        self.path = tempfile.mkdtemp(prefix="zolm-small-disk-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm,mode=0700" % megabytes,
                        "tmpfs", self.path], check=True)
        self.filler = os.path.join(self.path, "filler")

    def fill(self):
        """Write a file until the disk has no byte left."""
        block = b"\0" * 65536
        with open(self.filler, "ab", buffering=0) as out:
            while block:
                try:
                    out.write(block)
                except OSError as error:
                    if error.errno != errno.ENOSPC:
                        raise
                    block = block[:len(block) // 2]

    def free(self):
        os.remove(self.filler)

    def remove(self):
        subprocess.run(["umount", "-l", self.path], check=True)
        os.rmdir(self.path)


def page_url(path, pupil=None, query="", hash_part=""):
    """The address of the page at `path` opened as `pupil` (None: no pupil
    named), with the test clock from START."""
    search = "&".join(([] if pupil is None else ["kind=" + urllib.parse.quote(pupil)]) +
                      ([query] if query else []))
    return ("file://" + os.path.abspath(path) + ("?" + search if search else "") + "#clock=" +
            ",".join(str(f) for f in clock_fields(0)) + hash_part)


class Page:
    """The test page in a browser, opened as one pupil: keys in, grids and
    files out. Each page is a tab of its own; the driver is switched to it
    for every call. The page starts with empty storage unless `clear` is
    False."""

    def __init__(self, driver, hash_part="", new_tab=False, unheard=False, pupil="Anna",
                 clear=True, chosen=False, query=""):
        self.driver = driver
        self.pupil = pupil
        self.script = []   # (key, advance in hundredths)
        self.elapsed = 0
        self.url = page_url(ARGS.page, pupil, query=query, hash_part=hash_part)
        if new_tab:
            driver.switch_to.new_window("tab")
            if unheard:  # a tab that hears nothing of the others
                driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                       {"source": "delete window.BroadcastChannel;"})
            driver.get(self.url)
        self.tab = driver.current_window_handle
        driver.zolm_tab = self.tab
        if chosen or new_tab:
            # Opened as the pupil chosen on "Wer übt?" in this tab, or in a
            # tab of its own. The first screen is drawn before the storage is
            # open: the files are in the page's folder once it is.
            self.waits = 1
            self.wait_for(lambda d: d.execute_script(
                "return typeof zolmTest !== 'undefined' && zolmTest.waits >= 1 && zolmTest.opened"))
        else:
            self.open(clear=clear)

    def here(self):
        """Switch the driver to this page's tab."""
        if getattr(self.driver, "zolm_tab", None) != self.tab:
            self.driver.switch_to.window(self.tab)
            self.driver.zolm_tab = self.tab

    def open(self, clear=False):
        """Load the page anew (with empty storage when `clear`) and wait for
        its first key wait and its storage opened."""
        self.here()
        if self.driver.current_url == self.url:
            self.driver.refresh()
        else:
            self.driver.get(self.url)
        if clear:
            self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const r = indexedDB.deleteDatabase('zolm');
                r.onsuccess = r.onerror = r.onblocked = () => done();""")
            self.driver.get("about:blank")
            self.driver.get(self.url)
        self.waits = 1
        self.wait_for(lambda d: d.execute_script(
            "return zolmTest.waits >= 1 && zolmTest.opened"))

    def wait_for(self, condition):
        self.here()
        WebDriverWait(self.driver, WAIT_SECONDS).until(condition)

    def js(self, code, *args):
        self.here()
        return self.driver.execute_script(code, *args)

    def status(self):
        return self.js("return document.getElementById('status').textContent")

    def stored(self, name, pupil=None):
        """The record of this page's pupil's file `name` (or that of
        `pupil`) in the page's storage as hex, or None."""
        return stored_record(self.driver, self.pupil if pupil is None else pupil, name)

    def use_up_storage(self):
        """Store records in a database of the page's own origin until the
        full disk refuses one; the browser then closes the page's storage
        as well. True when one was refused."""
        self.here()
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const request = indexedDB.open('zolm-filler', 1);
            request.onupgradeneeded = () => request.result.createObjectStore('s');
            request.onerror = () => done(true);
            request.onsuccess = () => {
                const db = request.result;
                db.onclose = () => done(true);
                let n = 0;
                const next = () => {
                    if (++n > 4000) return done(false);
                    let t;
                    try {
                        t = db.transaction('s', 'readwrite');
                    } catch (e) {
                        return done(true);
                    }
                    t.objectStore('s').put(new Uint8Array(16), n);
                    t.oncomplete = next;
                    t.onerror = t.onabort = () => done(true);
                };
                next();
            };""")

    def key_event(self, key):
        """Send `key` as the browser's own key events."""
        self.here()
        name, code, key_code, text, location = KEYS[key][0]
        event = {"key": name, "code": code, "windowsVirtualKeyCode": key_code,
                 "nativeVirtualKeyCode": key_code, "location": location}
        down = dict(event, type="keyDown" if text else "rawKeyDown")
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def press(self, key, advance=0):
        """Move the clock by `advance` hundredths, send `key`, wait for the next key wait."""
        self.elapsed += advance
        self.js("zolmTest.clock = arguments[0]", clock_fields(self.elapsed))
        self.script.append((key, advance))
        self.key_event(key)
        self.wait_for_key_taken()

    def wait_for_key_taken(self):
        """Wait until the program has taken one more key and waits again, or has ended."""
        self.waits += 1
        self.wait_for(lambda d: d.execute_script(
            "return zolmTest.waits >= arguments[0] || zolmTest.ended !== null", self.waits))

    def keys(self, *keys):
        for key in keys:
            self.press(key)

    def screen(self):
        return self.js("return zolmTest.screens[zolmTest.screens.length - 1]")

    def screens(self):
        return self.js("return zolmTest.screens")

    def file(self, name="ZOLM.TXT"):
        return self.js("return zolmTest.file(arguments[0])", name)

    def row(self, row):
        return grid_text(self.screen(), row)

    def screenshot(self, name):
        self.here()
        if ARGS.screenshots:
            os.makedirs(ARGS.screenshots, exist_ok=True)
            self.driver.save_screenshot(os.path.join(ARGS.screenshots, name))


def drill_task(page):
    """The task on the drill screen: its two numbers and sign."""
    match = re.search(r"(\d+) ([x:]) +(\d+)", page.row(8))
    return int(match.group(1)), match.group(2), int(match.group(3))


def drill_answer(page, wrong=False, keypad=False, correct_once=False, seconds=2.0):
    """Type the answer to the task shown (or a wrong one), then Enter if
    the run goes on; True when the run summary is up."""
    a, sign, b = drill_task(page)
    answer = a * b if sign == "x" else a // b
    if wrong:
        answer = answer + 1 if answer < 99 else answer - 1
    digits = [("KP" if keypad else "") + d for d in str(answer)]
    if correct_once:
        page.press(digits[0], 150)
        page.press("BS", 40)
        page.press(digits[0], 60)
    else:
        page.press(digits[0], int(seconds * 100))
    for d in digits[1:]:
        page.press(d, 35)
    if "Fertig!" in page.row(17):
        return True
    page.press("ENTER", 50)
    return False


def live_and_other_texts(driver):
    """The texts of the page's accessibility tree: those inside a polite
    live region, and the others."""
    nodes = {n["nodeId"]: n for n in driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]}
    live, other = [], []

    def walk(node_id, inside):
        node = nodes.get(node_id)
        if node is None:
            return
        props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        inside = inside or props.get("live") == "polite"
        if not node.get("ignored") and node.get("role", {}).get("value") == "StaticText":
            (live if inside else other).append(node.get("name", {}).get("value"))
        for child in node.get("childIds", []):
            walk(child, inside)

    roots = [n for n in nodes.values() if "parentId" not in n]
    for root in roots:
        walk(root["nodeId"], False)
    return live, other


def tab_key(driver, key="Tab", back=False):
    """Press a key the browser keeps for the page (Tab, Shift+Tab, the
    arrows, Enter, Escape) as its own key events: the browser moves the
    focus as it does for a real key."""
    codes = {"Tab": 9, "Enter": 13, "Escape": 27, "ArrowLeft": 37, "ArrowUp": 38,
             "ArrowRight": 39, "ArrowDown": 40, "Home": 36, "End": 35}
    event = {"key": key, "code": key, "windowsVirtualKeyCode": codes[key],
             "nativeVirtualKeyCode": codes[key], "modifiers": 8 if back else 0}
    down = dict(event, type="rawKeyDown")
    if key == "Enter":
        down = dict(event, type="keyDown", text="\r", unmodifiedText="\r")
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))


def focused(driver):
    """What has the keyboard's focus, as a person reads it: a button's
    label, a field's id, "body" or the canvas's id."""
    return driver.execute_script("""
        const e = document.activeElement;
        if (!e || e === document.body) return 'body';
        if (e.tagName === 'BUTTON') return e.getAttribute('aria-label') || e.textContent;
        return e.id;""")


def focus_ring(driver):
    """The ring around what has the focus: [style, width in px, its contrast
    with the colour around it, whether it lies inside the window]."""
    return driver.execute_script("""
        const e = document.activeElement;
        const s = getComputedStyle(e);
        const rgb = c => (c.match(/[\\d.]+/g) || [0, 0, 0]).slice(0, 3).map(Number);
        const light = c => {
            const [r, g, b] = rgb(c).map(v => v / 255).map(
                v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4));
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        let around = e.parentElement, back = 'rgb(0, 0, 0)';
        for (; around; around = around.parentElement) {
            const b = getComputedStyle(around).backgroundColor;
            if (!/rgba\\(.*, 0\\)$/.test(b) && b !== 'transparent') { back = b; break; }
        }
        const [a, b] = [light(s.outlineColor), light(back)];
        const r = e.getBoundingClientRect(), reach = parseFloat(s.outlineWidth) +
            parseFloat(s.outlineOffset);
        return [s.outlineStyle, parseFloat(s.outlineWidth),
                (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05),
                r.left - reach >= 0 && r.top - reach >= 0 && r.right + reach <= innerWidth &&
                r.bottom + reach <= innerHeight];""")


def ax_nodes(driver):
    """The page's accessibility tree as chromium gives it to screen readers."""
    return driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]


def ax_node(driver, element_id):
    """The accessibility node of the element with `element_id`: its role,
    name, description and properties."""
    backend = driver.execute_cdp_cmd("DOM.describeNode", {
        "objectId": driver.execute_cdp_cmd("Runtime.evaluate", {
            "expression": "document.getElementById(%r)" % element_id})["result"]["objectId"]})
    node = [n for n in ax_nodes(driver)
            if n.get("backendDOMNodeId") == backend["node"]["backendNodeId"]][0]
    return {"role": node["role"]["value"], "name": node.get("name", {}).get("value"),
            "description": node.get("description", {}).get("value"),
            **{p["name"]: p["value"].get("value") for p in node.get("properties", [])}}


# Records every line of the screen reader's live region as it is written.
LISTEN = """
    window.zolmSaid = [];
    new MutationObserver(changes => {
        for (const change of changes) zolmSaid.push(change.target.textContent);
    }).observe(document.getElementById('reader'), { childList: true, subtree: true });"""


def said(page):
    """The lines the live region announced since the last call (LISTEN)."""
    return page.js("const lines = zolmSaid; zolmSaid = []; return lines")


def chooser(driver, clear=True, query=""):
    """Open "Wer übt?" (with empty storage when `clear`) and wait for it."""
    url = page_url(ARGS.page, None, query)
    driver.get("about:blank")  # the same address again would only move to its fragment
    driver.get(url)
    if clear:
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const r = indexedDB.deleteDatabase('zolm');
            r.onsuccess = r.onerror = r.onblocked = () => done();""")
        driver.get("about:blank")
        driver.get(url)
    wait_for_chooser(driver)


def wait_for_chooser(driver):
    WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
        "return !document.getElementById('pupils').hidden"))


def chooser_names(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#pupil-list .pupil')].map(b => b.textContent)")


def add_pupil(driver, name):
    """Type `name` on "Wer übt?" and add it; the note the page gives."""
    before = chooser_names(driver)
    field = driver.find_element("id", "pupil-name")
    field.clear()
    field.send_keys(name)
    driver.find_element("css selector", "#pupil-add button").click()
    WebDriverWait(driver, WAIT_SECONDS).until(lambda d: chooser_names(d) != before or
                                              d.execute_script(
        "return document.getElementById('pupils-note').textContent !== ''"))
    return driver.execute_script("return document.getElementById('pupils-note').textContent")


def choose_pupil(driver, label):
    """Press the button of the pupil shown as `label` on "Wer übt?"."""
    driver.execute_script("""
        [...document.querySelectorAll('#pupil-list .pupil')]
            .find(b => b.textContent === arguments[0]).click();""", label)


def screenshot(driver, name):
    if ARGS.screenshots:
        os.makedirs(ARGS.screenshots, exist_ok=True)
        driver.save_screenshot(os.path.join(ARGS.screenshots, name))


def allow_downloads(driver):
    """A new folder for the browser's downloads."""
    folder = tempfile.mkdtemp(prefix="zolm-download-")
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    return folder


def readable(results_hex):
    """ZOLM.TXT as the page's readable download gives it: UTF-8, marked so."""
    return (b"\xef\xbb\xbf" + bytes.fromhex(results_hex).decode("cp437").encode("utf-8")).hex()


def downloaded(page, folder, name):
    """The bytes of the download `name` in `folder` as hex, once it is there whole."""
    path = os.path.join(folder, name)
    page.wait_for(lambda d: os.path.exists(path) and os.path.getsize(path) > 0 and
                  not os.path.exists(path + ".crdownload"))
    with open(path, "rb") as saved:
        return saved.read().hex()


class TerminalMatch:
    """Holding a page against the terminal build."""

    def assert_same_as_terminal(self, page, fail=None):
        """Every grid the page showed, ZOLM.TXT and the end as the terminal build's."""
        want_screens, want_files, want_status, want_last = reference_run(page.script, fail)
        got_screens = page.screens()
        self.assertEqual(len(got_screens), len(want_screens), "number of key waits")
        for i, (got, want) in enumerate(zip(got_screens, want_screens)):
            if got != want:
                self.fail("key wait %d (after %s) differs:\n  %s" % (
                    i, page.script[i - 1][0] if i else "start",
                    "\n  ".join(grid_differences(got, want)[:20])))
        for name in FILES:
            self.assertEqual(page.file(name), want_files[name], name)
        ended = page.js("return zolmTest.ended")
        self.assertEqual(ended["status"] if ended else -1, want_status, "exit status")
        if ended:
            self.assertEqual(grid_differences(ended["screen"], want_last), [], "last grid")


class WebTest(TerminalMatch, unittest.TestCase):
    def setUp(self):
        self.driver = browser()

    def tearDown(self):
        browser_quit(self.driver)

    def test_drill_run_menus_viewer_and_info_as_on_the_terminal(self):
        page = Page(self.driver)
        page.screenshot("main-menu.png")
        page.keys("x", "F1", "1")                  # ignored keys, then the sub-menu
        page.press("1", 120)                       # multiplication 1: 32 tasks, learning mode
        answered = 0
        done = False
        while not done:
            answered += 1
            done = drill_answer(page, wrong=answered in (3, 9), keypad=answered % 4 == 0,
                                correct_once=answered == 6, seconds=1.5 + (answered % 5) * 0.37)
            if answered == 5:
                page.screenshot("drill-screen.png")
        live = live_and_other_texts(self.driver)[0]  # the summary, as read out
        self.assertIn("Fertig!", live)
        self.assertIn("Gelöste Aufgaben: 32 / 32", live)
        self.assertTrue(any(t.startswith("Durchschnittliche Lösungsdauer:") and "ZOLM-Index (MI):" in t
                            for t in live), live)
        page.press("ESC", 200)                     # back to the main menu
        page.keys("E", "x", "UP", "x", "ESC")      # the viewer: page 2, read again, back
        page.keys("0", "x", "x", "x", "x")         # the four info pages
        page.keys("2", "ESC", "e", "ESC", "1", "ESC")
        page.press("ESC", 10)                      # the end of the program
        self.assert_same_as_terminal(page)
        self.assertIsNotNone(page.file())

    def test_practice_round_from_the_address_beside_the_pupil(self):
        page = Page(self.driver, query="ueben&runde=10")
        page.js(LISTEN)
        self.assertEqual(page.row(16)[13:25], "< 3 >   ?ben")  # Ü is beyond ASCII
        page.press("3", 100)                       # no history yet: ten facts not yet tried
        self.assertIn(" 0/10 ", page.row(25))
        done = False
        answered = 0
        while not done:
            answered += 1
            done = drill_answer(page)
        self.assertEqual(answered, 10)
        # The MI in the colour of its goal is read with its label, as one.
        self.assertTrue(any(re.fullmatch(r"Durchschnittliche Lösungsdauer: \d+,\d\d Sekunden = "
                                         r"ZOLM-Index \(MI\): \d+,\d\d", line)
                            for line in said(page)))
        lines = history_lines(page.file("ZOLM-VERLAUF.CSV"))
        self.assertEqual(len(lines), 11)           # the header and ten answers
        self.assertTrue(all(line.split(";")[1] == "U" for line in lines[1:]), lines)
        self.assertIsNotNone(page.file("ZOLM.TXT"))
        page.press("ESC", 100)
        self.assertEqual(page.row(16)[13:25], "< 3 >   ?ben")  # Ü is beyond ASCII

    def test_results_file_survives_a_reload(self):
        page = Page(self.driver)
        page.keys("2", "1")
        drill_answer(page)
        drill_answer(page, wrong=True)
        page.press("ESC", 100)                     # aborted after a right answer: saved
        self.assert_same_as_terminal(page)
        saved = {name: page.file(name) for name in FILES}
        self.assertNotIn(None, saved.values())
        page.press("E")
        listing = page.screen()
        page.open()
        self.assertEqual({name: page.file(name) for name in FILES}, saved)
        page.press("E")
        self.assertEqual(page.screen(), listing)

    def saved_as_esc_now(self, page):
        """ZOLM.TXT as the terminal build writes it for ESC now, the run so far."""
        return reference_run(page.script + [("ESC", 0)])[1]["ZOLM.TXT"]

    def hide(self, page, hidden):
        """The page hidden (another tab in front, the screen of a tablet
        off) or shown again, as the browser tells a page."""
        page.js("""
            Object.defineProperty(document, 'visibilityState',
                                  {value: arguments[0] ? 'hidden' : 'visible', configurable: true});
            document.dispatchEvent(new Event('visibilitychange'));""", hidden)

    def test_run_under_way_is_saved_as_esc_would_when_the_page_is_reloaded(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        drill_answer(page, wrong=True)
        drill_answer(page)
        self.assertIsNone(page.file("ZOLM.TXT"))   # the run goes on: nothing saved yet
        want = self.saved_as_esc_now(page)
        history = page.file(FILES[1])
        page.open()                                # a reload in the middle of the run
        self.assertEqual(page.file("ZOLM.TXT"), want)
        self.assertEqual(page.file(FILES[1]), history)
        self.assertEqual(page.status(), "")

    def test_run_under_way_is_saved_when_its_tab_is_closed(self):
        first = Page(self.driver)
        first.keys("1", "1")
        drill_answer(first)
        drill_answer(first)
        want = self.saved_as_esc_now(first)
        second = Page(self.driver, new_tab=True, pupil="Ben")  # another tab, to go on with
        first.here()
        self.driver.close()
        second.here()
        second.wait_for(lambda d: second.stored("ZOLM.TXT", "Anna") == want)
        third = Page(self.driver, new_tab=True)
        self.assertEqual(third.file("ZOLM.TXT"), want)

    def test_pupil_who_switched_away_goes_on_with_the_same_run(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        drill_answer(page)
        self.hide(page, True)
        want = self.saved_as_esc_now(page)
        page.wait_for(lambda d: page.stored("ZOLM.TXT") == want)
        self.assertEqual(page.file("ZOLM.TXT"), want)
        self.hide(page, False)
        self.hide(page, True)                      # hidden again without a key: stored once
        self.hide(page, False)
        drill_answer(page, wrong=True)
        drill_answer(page)
        page.press("ESC", 100)                     # the same run, saved whole at its end
        self.assert_same_as_terminal(page)
        page.wait_for(lambda d: page.stored("ZOLM.TXT") == page.file("ZOLM.TXT"))
        self.assertNotEqual(page.file("ZOLM.TXT"), want)

    def test_page_hidden_outside_a_run_saves_nothing_again(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)                     # saved; at the sub-menu now
        saved = page.file("ZOLM.TXT")
        page.js("zolmTest.clock = arguments[0]", clock_fields(page.elapsed + 6000))
        self.hide(page, True)
        page.open()                                # a minute later: the file as ESC wrote it
        self.assertEqual(page.file("ZOLM.TXT"), saved)

    def test_answer_history_is_stored_while_the_run_goes_on(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        drill_answer(page, wrong=True)            # no results file yet, the run goes on
        self.assertIsNone(page.file("ZOLM.TXT"))
        history = page.file("ZOLM-VERLAUF.CSV")
        self.assertEqual(bytes.fromhex(history).count(b"\n"), 3)  # the header and two answers
        page.wait_for(lambda d: page.stored("ZOLM-VERLAUF.CSV") == history)
        page.open()
        self.assertEqual(page.file("ZOLM-VERLAUF.CSV"), history)

    def test_browser_clock_gives_the_local_time_in_hundredths(self):
        page = Page(self.driver)
        got, want = page.js("""
            zolmTest.clock = null;
            const at = _malloc(28);
            const before = new Date();
            Module.zolmLocalTime(at >> 2);
            const t = Array.from(HEAP32.subarray(at >> 2, (at >> 2) + 7));
            _free(at);
            return [t, [before.getFullYear(), before.getMonth() + 1, before.getDate(),
                        before.getHours(), before.getMinutes(), before.getSeconds(),
                        Math.floor(before.getMilliseconds() / 10)]];""")
        def hundredths(t):
            return ((datetime.datetime(*t[:6]) - datetime.datetime(*want[:3])).total_seconds() * 100
                    + t[6])
        self.assertTrue(0 <= hundredths(got) - hundredths(want) < 50, (got, want))
        self.assertTrue(0 <= got[6] <= 99)

    def test_download_buttons_give_the_files_byte_for_byte(self):
        page = Page(self.driver)
        button = "document.getElementById('download-results')"
        self.assertTrue(page.js("return %s.disabled" % button))   # nothing saved yet
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)
        self.assertFalse(page.js("return %s.disabled" % button))
        folder = tempfile.mkdtemp(prefix="zolm-download-")
        try:
            self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                        {"behavior": "allow", "downloadPath": folder})
            for name, button_id, saved in [("ZOLM.TXT", "download-results", "ZOLM.TXT"),
                                           ("ZOLM-VERLAUF.CSV", "download-history",
                                            "ZOLM-VERLAUF-Anna.CSV")]:
                page.js("document.getElementById(arguments[0]).click()", button_id)
                self.assertEqual(downloaded(page, folder, saved), page.file(name))
            # Readable in any viewer: the characters the grid shows, the line ends kept.
            page.js("document.getElementById('download-text').click()")
            text = downloaded(page, folder, "ZOLM-UTF8.TXT")
            self.assertEqual(text, readable(page.file("ZOLM.TXT")))
            lines = bytes.fromhex(text)[3:].decode("utf-8").split("\r\n")
            self.assertEqual(lines[0][:10], "\u00a0\u00a0\u00a0 2 x  2")
            self.assertTrue(page.js("return document.activeElement === document.body || "
                                    "document.activeElement.id === 'screen'"))
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_memory_that_runs_out_ends_the_program_with_its_report(self):
        page = Page(self.driver)
        # More than the page's memory can ever grow to: the allocator has nothing to give.
        stopped = page.js("""try { _web_name_buffer(2147483000); return false; }
                             catch (e) { return true; }""")
        self.assertTrue(stopped)
        self.assertEqual(page.js("return zolmTest.ended.status"), 1)
        self.assertEqual(page.js("return document.getElementById('status').textContent"),
                         "ZOLM ist beendet. unerwarteter Fehler: der Speicher reicht nicht")

    def test_storage_refused_reports_a_write_protected_medium(self):
        page = Page(self.driver, "&storage-refused")
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)                     # the save: error 70, reported
        self.assertIn("schreibgesch", page.row(24))  # printed on row 25, then scrolled
        page.keys("x", "x", "x")
        self.assert_same_as_terminal(page, fail="create=%d" % errno.EROFS)
        self.assertEqual(page.status(), NOTHING_KEPT + " Der Verlauf ZOLM-VERLAUF.CSV konnte "
                         "nicht geschrieben werden: der Datenträger ist schreibgeschützt "
                         "(1 Antwort fehlt darin)")

    def test_full_storage_fails_the_save_like_a_full_medium(self):
        page = Page(self.driver)
        page.js("zolmTest.failStorage('QuotaExceededError')")
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)
        self.assertIn("Nr.: 61", grid_text(page.js("return zolmTest.ended.screen"), 1))
        self.assert_same_as_terminal(page, fail="replace=%d" % errno.ENOSPC)
        # The screen that tells of the failure stays seen; the way on is beside it.
        self.assertEqual(page.js("return [document.getElementById('ended').hidden, "
                                 "document.getElementById('restart').hidden]"), [True, False])

    def test_two_tabs_keep_every_answer_and_the_last_saved_run(self):
        first = Page(self.driver)
        first.keys("1", "1")
        drill_answer(first)
        first.press("ESC", 100)                    # the first tab's run: saved
        first.keys("1", "2")
        drill_answer(first, wrong=True)            # its second run goes on
        second = Page(self.driver, new_tab=True)   # the stored files as they are now
        self.assertEqual(second.file("ZOLM.TXT"), first.file("ZOLM.TXT"))
        second.press("1", 6000)                    # a run a minute later than the first tab's
        second.press("1")
        drill_answer(second)
        drill_answer(second, wrong=True)
        drill_answer(second)
        second.press("ESC", 100)                   # the second tab's run: saved
        _, want_second, _, _ = reference_run(second.script)
        self.assertEqual(second.file("ZOLM.TXT"), want_second["ZOLM.TXT"])
        drill_answer(first, wrong=True)            # the first tab goes on with its old files
        first.wait_for(lambda d: first.file("ZOLM.TXT") == want_second["ZOLM.TXT"])
        drill_answer(first)
        drill_answer(first, wrong=True)
        _, want_first, _, _ = reference_run(first.script)
        # Hidden behind the second tab in the middle of its run, the first
        # tab saves the run so far as ESC would: the run saved last.
        saved = reference_run(first.script + [("ESC", 0)])[1]["ZOLM.TXT"]
        second.wait_for(lambda d: second.file("ZOLM.TXT") == saved)  # read back in the second tab
        self.assertEqual(first.file("ZOLM.TXT"), saved)
        header, *first_lines = history_lines(want_first["ZOLM-VERLAUF.CSV"])
        second_lines = history_lines(want_second["ZOLM-VERLAUF.CSV"])[1:]
        self.assertFalse(set(first_lines) & set(second_lines))
        for page in [first, second]:
            page.wait_for(lambda d, page=page: len(history_lines(page.stored(FILES[1]))) ==
                          1 + len(first_lines) + len(second_lines))
        first.open()
        second.open()
        for page in [first, second]:
            self.assertEqual(page.file("ZOLM.TXT"), saved)
            got = history_lines(page.file(FILES[1]))
            self.assertEqual(got[0], header)
            self.assertEqual(sorted(got[1:]), sorted(first_lines + second_lines))
            # Each tab's answers in the order given.
            self.assertEqual([line for line in got if line in first_lines], first_lines)
            self.assertEqual([line for line in got if line in second_lines], second_lines)

    def test_tabs_that_both_begin_the_history_give_it_one_header(self):
        first = Page(self.driver)
        second = Page(self.driver, new_tab=True, unheard=True)
        first.keys("1", "1")
        drill_answer(first)
        first.wait_for(lambda d: first.stored(FILES[1]) == first.file(FILES[1]))
        second.press("1", 6000)
        second.press("1")
        self.assertIsNone(second.file(FILES[1]))   # it writes a history of its own, header first
        drill_answer(second)
        want = [history_lines(reference_run(page.script)[1][FILES[1]]) for page in [first, second]]
        second.wait_for(lambda d: len(history_lines(second.stored(FILES[1]))) == 3)
        self.assertEqual(history_lines(second.stored(FILES[1])), want[0] + want[1][1:])
        self.assertEqual(second.file(FILES[1]), second.stored(FILES[1]))

    def put_history_pieces(self, page, lines, after):
        """Store `lines` as pieces of this pupil's history, one a line, after
        its first `after` bytes, as another tab that tells nothing would."""
        page.here()
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const [pupil, lines, after] = arguments;
            indexedDB.open('zolm').onsuccess = e => {
                const db = e.target.result;
                const t = db.transaction('files', 'readwrite');
                let end = after;
                for (const line of lines) {
                    const bytes = new TextEncoder().encode(line);
                    end += bytes.length;
                    t.objectStore('files').put(bytes.buffer, [pupil, 'ZOLM-VERLAUF.CSV', end]);
                }
                t.oncomplete = () => { db.close(); done(end); };
            };""", page.pupil, lines, after)

    def history_keys(self, page):
        return [key for key in stored_keys(self.driver)
                if key[:2] == [page.pupil, FILES[1]]]

    def test_history_of_many_pieces_is_read_whole_and_joined_at_the_start(self):
        page = Page(self.driver)
        header = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n"
        lines = [header] + ["1993-06-14T09:00:00;M1;%d;7x3;21;1;3460\n" % n
                            for n in range(1, 150)]
        self.put_history_pieces(page, lines, 0)
        want = "".join(lines).encode("ascii").hex()
        self.assertEqual(page.stored(FILES[1]), want)
        page.open()
        self.assertEqual(page.file(FILES[1]), want)
        # Joined into one piece of the same bytes once the page has started.
        page.wait_for(lambda d: len(self.history_keys(page)) == 1)
        self.assertEqual(self.history_keys(page), [["Anna", FILES[1], len(want) // 2]])
        self.assertEqual(page.stored(FILES[1]), want)
        page.keys("1", "1")
        drill_answer(page)
        got = history_lines(page.file(FILES[1]))
        self.assertEqual(got[:-1], lines)          # the answer after the old lines, no header
        page.wait_for(lambda d: page.stored(FILES[1]) == page.file(FILES[1]))
        self.assertEqual(self.history_keys(page),
                         [["Anna", FILES[1], len(want) // 2],
                          ["Anna", FILES[1], len(bytes.fromhex(page.file(FILES[1])))]])
        page.open()                                # two pieces: read, not joined
        self.assertEqual(history_lines(page.file(FILES[1])), got)

    def test_tab_takes_over_what_others_stored_also_from_joined_pieces(self):
        first = Page(self.driver)
        first.keys("1", "1")
        drill_answer(first)
        first.wait_for(lambda d: first.stored(FILES[1]) == first.file(FILES[1]))
        mark = len(bytes.fromhex(first.file(FILES[1])))
        # Lines of another tab that tells nothing, many pieces of them.
        others = ["1993-06-14T09:00:00;M2;%d;7x8;56;1;2000\n" % n for n in range(1, 120)]
        self.put_history_pieces(first, others, mark)
        second = Page(self.driver, new_tab=True)   # reads them all and joins them into one
        second.wait_for(lambda d: len(self.history_keys(second)) == 1)
        second.press("1", 6000)
        second.press("1")
        drill_answer(second)                       # a piece after the joined one; the first tab hears
        second.wait_for(lambda d: second.stored(FILES[1]) == second.file(FILES[1]))
        # The first tab reads from the joined piece only what lies past its own lines.
        first.wait_for(lambda d: first.file(FILES[1]) == second.file(FILES[1]))
        drill_answer(first, wrong=True)
        header, first_one, first_two = history_lines(reference_run(first.script)[1][FILES[1]])
        second_line = history_lines(reference_run(second.script)[1][FILES[1]])[1]
        want = "".join([header, first_one] + others + [second_line, first_two])
        first.wait_for(lambda d: first.stored(FILES[1]) == first.file(FILES[1]))
        self.assertEqual(bytes.fromhex(first.file(FILES[1])).decode("ascii"), want)
        second.wait_for(lambda d: second.file(FILES[1]) == first.file(FILES[1]))

    def test_end_from_the_main_menu_offers_a_large_restart_on_the_screen(self):
        page = Page(self.driver)
        page.press("ESC")
        self.assertEqual(page.js("return zolmTest.ended.status"), 0)
        cover, room, button, focused = page.js("""
            const box = id => { const r = document.getElementById(id).getBoundingClientRect();
                                return [r.left, r.top, r.width, r.height]; };
            return [box('ended'), box('room'), box('restart-large'), document.activeElement.id];""")
        self.assertEqual(cover, room)              # over the whole of the grid's area
        self.assertGreaterEqual(button[3], 60)
        self.assertEqual(focused, "restart-large")
        self.assertEqual(page.js("return document.getElementById('restart-large').textContent"),
                         "Neu starten")
        page.screenshot("ended.png")
        page.js("window.zolmBeforeRestart = true; "
                "document.getElementById('restart-large').click()")
        page.wait_for(lambda d: d.execute_script(
            "return window.zolmBeforeRestart === undefined && typeof zolmTest !== 'undefined' && "
            "zolmTest.waits >= 1"))
        self.assertIn("Auswahl:", grid_text(page.js("return zolmTest.screens[0]"), 8))
        self.assertEqual(page.js("return document.getElementById('pupil').textContent"), "Anna")

    def test_screen_reader_follows_menus_task_typing_and_feedback(self):
        page = Page(self.driver)
        live, other = live_and_other_texts(self.driver)
        self.assertEqual([t for t in live if t], [
            "ZOLM", "Rechnen im Zahlenraum bis 100", "Auswahl:", "0: Info", "1: Malnehmen",
            "2: Teilen", "E: Ergebnis ansehen", "ESC: Ende"])
        page.keys("1")
        self.assertIn("4: 2 mal 2 bis 9 mal 9 (36 Aufgaben / spezial)",
                      live_and_other_texts(self.driver)[0])
        page.press("1", 100)
        a, _, b = drill_task(page)
        live, other = live_and_other_texts(self.driver)
        self.assertIn("%d mal %d" % (a, b), live)
        # The status bar can be read, column by column, but is not announced.
        self.assertIn("Lösungsdauer Sekunden, Anzahl gelöster Aufgaben 0/32, Lösung eingeben, "
                      "Abbruch mit ESC, ZOLM V 1.0a", other)
        wrong = a * b + 1
        page.press(str(wrong)[0], 150)             # half an answer: not read yet
        self.assertNotIn(str(wrong)[0], live_and_other_texts(self.driver)[0])
        for digit in str(wrong)[1:]:
            page.press(digit, 50)
        self.assertIn("%d, falsch; richtig ist: %d" % (wrong, a * b),
                      live_and_other_texts(self.driver)[0])
        page.screenshot("reader-wrong.png")
        page.press("ENTER", 50)                    # the same task again, in the learning mode
        for digit in str(a * b):
            page.press(digit, 80)
        self.assertIn("%d, richtig" % (a * b), live_and_other_texts(self.driver)[0])
        page.keys("ESC", "2", "1")                 # aborted and saved; division
        a, _, b = drill_task(page)
        self.assertIn("%d durch %d" % (a, b), live_and_other_texts(self.driver)[0])
        page.keys("ESC", "E", "x")                 # the results' second page: times stay times
        live = live_and_other_texts(self.driver)[0]
        self.assertTrue(any(re.fullmatch(r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d ZOLM V 1.0a", t)
                            for t in live), live)
        # What is drawn is the terminal's, text or not.
        self.assert_same_as_terminal(page)

    def test_announcements_over_a_run_read_as_german_speaks(self):
        page = Page(self.driver)
        page.js(LISTEN)
        page.keys("1", "1")                        # multiplication 1: 32 tasks, learning mode
        spoken = said(page)
        done, answered = False, 0
        while not done:
            answered += 1
            a, _, b = drill_task(page)
            answer = str(a * b)
            typed = [answer[0], "BS"] if answered == 2 and len(answer) == 2 else []
            for key in typed + list(answer[:-1]):  # an answer not yet complete: nothing read
                page.press(key, 40)
                self.assertEqual(said(page), [], (answered, key))
            page.press(answer[-1], 40)
            lines = said(page)
            self.assertEqual([line for line in lines if line.startswith(answer)],
                             [answer + ", richtig"], answered)
            spoken += lines
            done = "Fertig!" in page.row(17)
            if not done:
                page.press("ENTER", 50)
                spoken += said(page)
        page.keys("ESC", "E", "x", "UP", "x", "ESC")  # the viewer: page 2, page 1 again, back
        page.press("0")                            # the four info pages
        live = live_and_other_texts(self.driver)[0]  # as the accessibility tree holds them
        self.assertTrue({"Zahlen", "Ohne", "Lange", "Mühe"} <= set(live), live)
        self.assertNotIn("Z ahlen", live)
        page.keys("x", "x", "x", "x")
        spoken += said(page)
        self.assertTrue(re.search(r"^Gesamtdauer: \d+,\d\d Sekunden$", "\n".join(spoken), re.M))
        self.assertTrue(re.search(r"^Durchschnittliche Lösungsdauer: \d+,\d\d Sekunden = "
                                  r"ZOLM-Index \(MI\): \d+,\d\d$", "\n".join(spoken), re.M))
        self.assertTrue(any(re.fullmatch(r"\d mal \d \d+,\d\d Sekunden", line) for line in spoken))
        self.assertEqual([line for line in spoken if line in ("Zahlen", "Ohne", "Lange", "Mühe")],
                         ["Zahlen", "Ohne", "Lange", "Mühe"])
        # A decimal point only in a date or the version; no abbreviation left.
        text = "\n".join(spoken)
        self.assertEqual(re.findall(r"(?<![\d.])\d+\.\d+(?![\d.\w])", text), [])
        self.assertIn("15.06.1993", text)
        self.assertNotRegex(text, r"Durchschnittl\.|Sek\.|\b[ZOLM] [a-zü]")
        self.assert_same_as_terminal(page)         # what is drawn stays the terminal's

    def test_page_tells_screen_readers_what_the_screen_and_status_line_are(self):
        page = Page(self.driver, "&storage-refused")
        screen = ax_node(self.driver, "screen")
        self.assertEqual((screen["role"], screen["name"], screen["focused"]),
                         ("application", "ZOLM, Rechnen im Zahlenraum bis 100", True))
        self.assertIn("Ziffern 0 bis 9", screen["description"])
        self.assertIn("Tab führt zu den Knöpfen der Seite", screen["description"])
        status = ax_node(self.driver, "status")
        self.assertEqual((status["role"], status["live"]), ("status", "polite"))
        page.js(LISTEN)
        page.keys("1", "1")
        drill_answer(page)
        said(page)
        page.press("ESC", 100)                     # the save fails: a message over the status bar
        self.assertIn("Datenträger ist schreibgeschützt !",
                      [part for line in said(page) for part in line.split(", ")])
        page.keys("x", "ESC")
        live = live_and_other_texts(self.driver)[0]
        self.assertIn("ZOLM ist beendet. " + NOTHING_KEPT + " Der Verlauf ZOLM-VERLAUF.CSV konnte "
                      "nicht geschrieben werden: der Datenträger ist schreibgeschützt (1 Antwort "
                      "fehlt darin)", live)

    def test_tab_leaves_the_program_for_the_buttons_and_shift_tab_comes_back(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)                     # a run saved: the downloads are there
        page.press("0")                            # the info page waits for any key
        waits = page.js("return zolmTest.waits")
        self.assertEqual(focused(self.driver), "screen")
        style, width, contrast, inside = focus_ring(self.driver)
        self.assertEqual((style, inside), ("solid", True))
        self.assertGreaterEqual(width, 3)
        self.assertGreaterEqual(contrast, 3)
        order = []
        for _ in range(5):
            tab_key(self.driver)
            order.append(focused(self.driver))
            style, width, contrast, inside = focus_ring(self.driver)
            self.assertTrue(style == "solid" and width >= 3 and contrast >= 3 and inside,
                            (order, style, width, contrast, inside))
        self.assertEqual(order, ["Kind wechseln", "Bericht", "ZOLM.TXT herunterladen",
                                 "ZOLM.TXT lesbar (UTF-8)", "Verlauf herunterladen"])
        page.key_event("1")                        # on a button: not the program's
        for _ in range(5):
            tab_key(self.driver, back=True)
        self.assertEqual(focused(self.driver), "screen")
        page.wait_for(lambda d: True)
        self.assertEqual(page.js("return zolmTest.waits"), waits)  # the program saw none of it
        self.assertIn("Z ahlen", page.row(4))
        page.press("x")                            # the next info page, as any key turns it
        self.assertNotIn("Z ahlen", page.row(4))
        page.keys("x", "x", "x")
        self.assert_same_as_terminal(page)
        # Enter on a focused button is the button's.
        tab_key(self.driver)
        tab_key(self.driver, "Enter")
        wait_for_chooser(self.driver)

    def test_keys_the_program_takes_stay_on_the_page(self):
        page = Page(self.driver)
        prevented = page.js("""
            const seen = [];
            window.addEventListener('keydown', e => seen.push([e.key, e.defaultPrevented]));
            window.zolmSeen = seen;
            return true;""")
        self.assertTrue(prevented)
        page.key_event("F1")
        page.key_event("ESC")
        page.wait_for(lambda d: d.execute_script("return zolmTest.ended !== null"))
        seen = page.js("return zolmSeen")
        self.assertEqual(seen, [["F1", True], ["Escape", True]])
        page.key_event("x")                        # after the end: the browser's again
        self.assertEqual(page.js("return zolmSeen[2]"), ["x", False])
        status = page.js("return document.getElementById('status').textContent")
        self.assertIn("ZOLM ist beendet.", status)


@unittest.skipUnless(os.geteuid() == 0, "mounting a small disk needs root")
class FullDiskTest(unittest.TestCase):
    """The browser's profile on a small disk of its own that fills up."""

    def setUp(self):
        self.disk = SmallDisk(48)
        self.addCleanup(self.disk.remove)
        self.driver = browser(under=self.disk.path)
        self.addCleanup(browser_quit, self.driver)

    def fill(self, page):
        """Fill the disk once what the page has is stored."""
        page.wait_for(lambda d: page.stored(FILES[1]) == page.file(FILES[1]))
        self.disk.fill()
        self.assertTrue(page.use_up_storage())

    def test_answers_given_on_a_full_disk_are_stored_once_there_is_room(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        self.fill(page)
        drill_answer(page, wrong=True)
        drill_answer(page)
        page.wait_for(lambda d: "(2 Antworten fehlen darin)" in page.status())
        self.assertIn("Der Verlauf ZOLM-VERLAUF.CSV konnte nicht geschrieben werden: "
                      "der Datenträger ist voll", page.status())
        page.screenshot("full-disk.png")
        self.disk.free()
        drill_answer(page)                         # the storage is opened anew
        page.wait_for(lambda d: page.status() == "")
        page.press("ESC", 100)                     # saved as on any disk with room
        _, want, _, _ = reference_run(page.script)
        self.assertEqual(page.js("return zolmTest.ended"), None)
        for name in FILES:
            self.assertEqual(page.file(name), want[name], name)
            self.assertEqual(page.stored(name), want[name], name)

    def test_save_on_a_full_disk_fails_with_61_and_the_answers_are_kept(self):
        page = Page(self.driver)
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)
        saved = page.file("ZOLM.TXT")
        page.keys("1", "1")
        drill_answer(page)
        self.fill(page)
        drill_answer(page, wrong=True)
        page.press("ESC", 100)                     # the save: error 61, as on a full disk
        ended = page.js("return zolmTest.ended")
        self.assertIn("Nr.: 61", grid_text(ended["screen"], 1))
        self.assertEqual(page.file("ZOLM.TXT"), saved)
        page.wait_for(lambda d: "(1 Antwort fehlt darin)" in page.status())
        self.assertTrue(page.status().startswith("ZOLM ist beendet."))
        page.screenshot("full-disk-ended.png")
        self.disk.free()
        page.wait_for(lambda d: "Verlauf" not in page.status())  # stored from the open page
        _, want, _, _ = reference_run(page.script)
        page.open()
        self.assertEqual(page.file(FILES[1]), want[FILES[1]])
        self.assertEqual(page.file("ZOLM.TXT"), saved)


class PageTest(unittest.TestCase):
    """The page as it is handed out: zolm.html."""

    def setUp(self):
        self.driver = browser()

    def tearDown(self):
        browser_quit(self.driver)

    def test_page_is_one_small_file_that_asks_no_server_and_has_no_test_hooks(self):
        self.assertLess(os.path.getsize(ARGS.release_page), 520 * 1024)
        self.driver.get(page_url(ARGS.release_page, "Anna"))
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-first-screen').length > 0"))
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"), [])
        self.assertTrue(self.driver.execute_script(
            "return typeof zolmTest === 'undefined' && !document.body.innerHTML.includes('zolmTest')"))
        # The font inside the file draws the grid, not one of the machine's.
        self.assertEqual(self.driver.execute_script(
            "return [...document.fonts].map(f => [f.family.replace(/\"/g, ''), f.status])"),
            [["ZolmMono", "loaded"]])

    def test_program_starts_whether_its_webassembly_is_made_at_once_or_later(self):
        # Each: what the browser lacks or refuses before the page's scripts run.
        too_large = "function () { throw new RangeError('too large for this thread'); }"
        cases = [("nothing", ""),
                 ("no compiling on the page's thread", "WebAssembly.Module = " + too_large + ";"),
                 ("no instance made on the page's thread", "WebAssembly.Instance = " + too_large + ";"),
                 ("no base64 decoder of its own", "delete Uint8Array.fromBase64;"),
                 ("no fetch", "delete window.fetch;")]
        for what, source in cases:
            with self.subTest(what):
                driver = browser()
                try:
                    if source:
                        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                               {"source": source})
                    driver.get(page_url(ARGS.release_page, "Anna"))
                    WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                        "return performance.getEntriesByName('zolm-first-screen').length > 0"))
                    self.assertIn("Malnehmen", driver.execute_script(
                        "return document.getElementById('reader').textContent"))
                    if not source:
                        # The program's first screen is drawn within the page's script,
                        # before the page is parsed to its end (and so in the first frame
                        # after it), and a pupil's page makes none of the report's frames.
                        self.assertLess(*driver.execute_script(
                            "return [performance.getEntriesByName('zolm-first-screen')[0].startTime,"
                            " performance.getEntriesByType('navigation')[0].domInteractive]"))
                        self.assertEqual(driver.execute_script(
                            "return document.querySelectorAll('iframe').length"), 0)
                finally:
                    browser_quit(driver)

    def test_wer_uebt_links_to_the_teachers_guide_beside_the_page(self):
        self.driver.get(page_url(ARGS.release_page))
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return !document.getElementById('pupils').hidden"))
        link = self.driver.execute_script("return document.getElementById('pupils-guide').href")
        guide = os.path.join(os.path.dirname(os.path.abspath(ARGS.release_page)),
                             "Anleitung-Lehrkraefte.html")
        self.assertEqual(link, "file://" + guide)
        self.driver.get(link)
        self.assertEqual(self.driver.execute_script("return document.querySelector('h1').textContent"),
                         "ZOLM in der Klasse – Anleitung für Lehrkräfte")
        # Every picture of the guide is inside the file and shows; every
        # link within the guide has its heading; nothing is loaded.
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "doc",
                               "Anleitung-Lehrkraefte.md"), encoding="utf-8") as source:
            pictures = source.read().count("](anleitung/")
        shown = self.driver.execute_script(
            "return [...document.images].filter(i => i.complete && i.naturalWidth > 0 &&"
            " i.src.startsWith('data:image/png;base64,')).length")
        self.assertEqual(shown, pictures)
        self.assertGreater(pictures, 5)
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('a[href^=\"#\"]')]"
            ".filter(a => !document.getElementById(decodeURIComponent(a.hash.slice(1))))"
            ".map(a => a.textContent)"), [])
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"), [])

    def test_page_served_by_a_web_server_asks_for_nothing_more(self):
        folder = os.path.dirname(os.path.abspath(ARGS.release_page))
        requests = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                requests.append(self.path)

        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            name = os.path.basename(ARGS.release_page)
            self.driver.get("http://127.0.0.1:%d/%s?kind=Anna" % (server.server_address[1], name))
            WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                "return performance.getEntriesByName('zolm-first-screen').length > 0"))
            self.assertEqual([r for r in requests if r != "/favicon.ico"], ["/" + name + "?kind=Anna"])
        finally:
            server.shutdown()
            server.server_close()

    def test_screen_fills_the_window_in_its_own_shape_at_any_size(self):
        self.driver.get(page_url(ARGS.release_page, "Anna"))
        for width, height in [(1280, 800), (800, 1000), (1900, 600)]:
            self.driver.set_window_size(width, height)
            WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script("""
                const c = document.getElementById('screen');
                const room = c.parentNode.getBoundingClientRect();
                const pad = getComputedStyle(c.parentNode);  // room for the focus ring
                const w = (room.width - parseFloat(pad.paddingLeft) - parseFloat(pad.paddingRight)) *
                          devicePixelRatio;
                const h = (room.height - parseFloat(pad.paddingTop) - parseFloat(pad.paddingBottom)) *
                          devicePixelRatio;
                const cell = c.width / 80, larger = cell + 1;
                return c.width % 80 === 0 && c.height === 25 * Math.round(cell * 16 / 9) &&
                       c.width <= w && c.height <= h &&
                       (80 * larger > w || 25 * Math.round(larger * 16 / 9) > h);
                """))

    def test_zoomed_page_keeps_the_grid_whole_and_sharp(self):
        self.driver.get(page_url(ARGS.release_page, "Anna"))
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-first-screen').length > 0"))
        # Zooming a window of 1280 x 800 to a factor: the same device pixels,
        # fewer and larger CSS pixels.
        for factor in [1.25, 2, 3, 5]:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": round(1280 / factor), "height": round(800 / factor),
                "deviceScaleFactor": factor, "mobile": False})
            WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script("""
                const c = document.getElementById('screen');
                const r = c.getBoundingClientRect();
                const bar = document.getElementById('bar').getBoundingClientRect();
                return devicePixelRatio === arguments[0] && c.width % 80 === 0 &&
                       Math.abs(r.width * devicePixelRatio - c.width) < 1 &&
                       Math.abs(r.height * devicePixelRatio - c.height) < 1 &&
                       r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 &&
                       r.bottom <= bar.top + 0.5 && c.width >= 160;""", factor), factor)
            if factor == 2:
                screenshot(self.driver, "zoomed.png")

    def test_capitals_keep_their_umlauts_and_descenders_show_at_every_cell_size(self):
        self.driver.get(page_url(ARGS.release_page, "Anna"))
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-first-screen').length > 0"))
        # Small phones to a large screen: cells from 4 to 16 device pixels wide.
        for width, height in [(400, 300), (560, 380), (720, 480), (900, 560), (1280, 800)]:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            # The rows of each cell that hold ink, for U, \u00dc, a and g drawn
            # black on white in the first four cells of the top row.
            rows = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                zolmDraw.fontReady().then(() => requestAnimationFrame(() => {
                  const c = document.getElementById('screen');
                  const cell = c.width / 80, high = c.height / 25;
                  const glyphs = zolmDraw.glyphs();
                  const cells = new Uint8Array(zolmDraw.CELL_BYTES);
                  const bytes = ['U', '\u00dc', 'a', 'g'].map(t => glyphs.indexOf(t.codePointAt(0)));
                  bytes.forEach((b, i) => cells.set([b, 0, 7], 3 * i));
                  zolmDraw.cells(cells);
                  const pixels = c.getContext('2d').getImageData(0, 0, 4 * cell, high).data;
                  const inked = i => {
                    const found = [];
                    for (let y = 0; y < high; ++y) {
                      for (let x = i * cell; x < (i + 1) * cell; ++x) {
                        if (pixels[4 * (y * 4 * cell + x)] < 128) { found.push(y); break; }
                      }
                    }
                    return found;
                  };
                  done([cell, high, [0, 1, 2, 3].map(inked)]);
                }));""")
            cell, high, (u, umlaut, a, g) = rows
            size = "%d x %d px cells" % (cell, high)
            self.assertTrue(u and a and g, size)
            # The dots stand above the capital (a cut takes them away and
            # leaves a U), and the descender goes below the line.
            self.assertLess(min(umlaut), min(u), size)
            self.assertGreater(max(g), max(a), size)


class PupilTest(TerminalMatch, unittest.TestCase):
    """Several pupils on one device, each with files of its own."""

    def setUp(self):
        self.driver = browser()
        self.folders = []

    def tearDown(self):
        browser_quit(self.driver)
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    def download(self, page_or_driver, button_js, name):
        """Press the button `button_js` finds and give the download `name` as hex."""
        folder = allow_downloads(self.driver)
        self.folders.append(folder)
        self.driver.execute_script(button_js + ".click()")
        page = page_or_driver if isinstance(page_or_driver, Page) else None
        if page is None:
            path = os.path.join(folder, name)
            WebDriverWait(self.driver, WAIT_SECONDS).until(
                lambda d: os.path.exists(path) and os.path.getsize(path) > 0)
            with open(path, "rb") as saved:
                return saved.read().hex()
        return downloaded(page, folder, name)

    def put_raw_records(self, records):
        """Write `records` ([store, key, value]: the value a JavaScript
        expression) into the page's storage as a damaged disk or another
        program might have left them."""
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            indexedDB.open('zolm').onsuccess = e => {
                const db = e.target.result;
                const t = db.transaction(['files', 'pupils'], 'readwrite');
                for (const [store, key, value] of arguments[0])
                    t.objectStore(store).put(eval('(' + value + ')'), key);
                t.oncomplete = () => { db.close(); done(); };
            };""", records)

    def run_and_store(self, pupil):
        page = Page(self.driver, pupil=pupil, clear=False)
        page.keys("1", "1")
        drill_answer(page)
        page.press("ESC", 100)
        page.wait_for(lambda d: all(page.stored(name) == page.file(name) for name in FILES))
        return {name: page.file(name) for name in FILES}

    def test_damaged_records_are_left_out_with_a_note_and_lock_no_pupil_out(self):
        self.driver.get(page_url(ARGS.page, "Anna"))   # empty storage to begin with
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const r = indexedDB.deleteDatabase('zolm');
            r.onsuccess = r.onerror = r.onblocked = () => done();""")
        anna = self.run_and_store("Anna")
        self.run_and_store("Ben")
        self.put_raw_records([["pupils", 42, "42"], ["pupils", ["x"], "'x'"],
                              ["files", ["Anna", FILES[1], 2000000000], "{length: 2000000000}"],
                              ["files", ["Ben", "ZOLM.TXT"], "'1000000000'"]])
        chooser(self.driver, clear=False)
        self.assertEqual(chooser_names(self.driver), ["Anna", "Ben"])
        self.assertIn("Beschädigt gespeichert und ausgelassen: der Name \u201e42\u201c, "
                      "der Name \u201e[\"x\"]\u201c.", self.storage_note())
        screenshot(self.driver, "damaged-records.png")
        page = Page(self.driver, pupil="Anna", clear=False)
        self.assertEqual({name: page.file(name) for name in FILES}, anna)
        self.assertEqual(page.status(), "Beschädigt gespeichert und ausgelassen: "
                         "ZOLM-VERLAUF.CSV von Anna.")
        page.keys("1", "1")
        drill_answer(page)                         # the history goes on after what is left
        page.wait_for(lambda d: page.stored(FILES[1]) == page.file(FILES[1]))
        self.assertEqual(history_lines(page.file(FILES[1]))[:-1], history_lines(anna[FILES[1]]))
        page = Page(self.driver, pupil="Ben", clear=False)
        self.assertIsNone(page.file("ZOLM.TXT"))
        self.assertEqual(page.status(), "Beschädigt gespeichert und ausgelassen: ZOLM.TXT von Ben.")
        page.press("E")                            # no results file, as on a disk without one
        self.assertEqual(page.screens(), reference_run(page.script)[0])

    def storage_note(self):
        return self.driver.execute_script(
            "return document.getElementById('pupils-storage').textContent")

    def test_storage_refused_is_said_on_wer_uebt_before_a_run_and_kept_in_the_status_line(self):
        self.driver.get(page_url(ARGS.page, None, hash_part="&storage-refused"))
        wait_for_chooser(self.driver)
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: self.storage_note() != "")
        self.assertEqual(self.storage_note(), NOTHING_KEPT)
        screenshot(self.driver, "wer-uebt-nothing-kept.png")
        field = self.driver.find_element("id", "pupil-name")
        field.send_keys("Anna")
        self.driver.find_element("css selector", "#pupil-add button").click()
        page = Page(self.driver, pupil="Anna", chosen=True)
        page.wait_for(lambda d: page.status() != "")
        self.assertEqual(page.status(), NOTHING_KEPT)
        page.keys("1", "1")
        drill_answer(page)
        self.assertTrue(page.status().startswith(NOTHING_KEPT + " Der Verlauf"), page.status())
        page.screenshot("status-nothing-kept.png")

    def test_a_device_without_pupils_says_where_the_results_are(self):
        chooser(self.driver)
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda d: NO_PUPILS_HERE in self.storage_note())
        screenshot(self.driver, "wer-uebt-no-pupils-here.png")
        add_pupil(self.driver, "Anna")
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda d: NO_PUPILS_HERE not in self.storage_note())
        self.assertNotIn(NOTHING_KEPT, self.storage_note())

    def test_storage_the_browser_may_delete_is_said_on_wer_uebt(self):
        for granted, told in [(False, True), (True, False)]:
            with self.subTest(granted=granted):
                driver = browser()
                try:
                    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
                        window.zolmPersistAsked = 0;
                        navigator.storage.persisted = () => Promise.resolve(false);
                        navigator.storage.persist = () => {
                            window.zolmPersistAsked += 1;
                            return Promise.resolve(%s);
                        };""" % ("true" if granted else "false")})
                    chooser(driver)
                    WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                        "return zolmPersistAsked") > 0 and d.execute_script(
                        "return document.getElementById('pupils-storage').textContent") != "")
                    note = driver.execute_script(
                        "return document.getElementById('pupils-storage').textContent")
                    self.assertEqual(MAY_BE_DELETED in note, told, note)
                    self.assertIn(NO_PUPILS_HERE, note)
                finally:
                    browser_quit(driver)

    def test_two_pupils_on_one_page_keep_their_runs_and_downloads_apart(self):
        chooser(self.driver)
        self.assertEqual(self.driver.find_element("tag name", "h1").text, "Wer übt?")
        self.assertEqual(add_pupil(self.driver, "Jürgen"), "")
        self.assertEqual(add_pupil(self.driver, "Anna"), "")
        self.assertEqual(chooser_names(self.driver), ["Anna", "Jürgen"])
        screenshot(self.driver, "wer-uebt.png")
        choose_pupil(self.driver, "Anna")
        anna = Page(self.driver, pupil="Anna", chosen=True)
        self.assertIn("?kind=Anna", self.driver.current_url)
        self.assertEqual(anna.js("return document.getElementById('pupil').textContent"), "Anna")
        anna.keys("1", "1")
        drill_answer(anna)
        drill_answer(anna, wrong=True)
        anna.press("ESC", 100)                     # saved
        self.assert_same_as_terminal(anna)
        anna.wait_for(lambda d: anna.stored(FILES[1]) == anna.file(FILES[1]))
        anna.js("document.getElementById('switch-pupil').click()")
        wait_for_chooser(self.driver)
        self.assertNotIn("kind=", self.driver.current_url)
        choose_pupil(self.driver, "Jürgen")
        jurgen = Page(self.driver, pupil="Jürgen", chosen=True)
        jurgen.press("E")                          # no results of his own yet
        jurgen.press("ESC")
        jurgen.keys("2", "1")
        drill_answer(jurgen)
        jurgen.press("ESC", 100)
        self.assert_same_as_terminal(jurgen)       # Anna's files were never his
        want = {page.pupil: reference_run(page.script)[1] for page in [anna, jurgen]}
        jurgen.wait_for(lambda d: jurgen.stored(FILES[1]) == want["Jürgen"][FILES[1]])
        for pupil, files in want.items():
            for name in FILES:
                self.assertEqual(jurgen.stored(name, pupil), files[name], (pupil, name))
        self.assertEqual(self.download(jurgen, "document.getElementById('download-history')",
                                       "ZOLM-VERLAUF-Jürgen.CSV"), want["Jürgen"][FILES[1]])
        # Removing Anna: the downloads first, then asked; Jürgen stays as he is.
        jurgen.js("document.getElementById('switch-pupil').click()")
        wait_for_chooser(self.driver)
        remove = ("[...document.querySelectorAll('#pupil-list .remove')]"
                  ".find(b => b.getAttribute('aria-label') === 'Anna entfernen')")
        self.driver.execute_script(remove + ".click()")
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return !document.getElementById('remove-dialog').hidden"))
        self.assertEqual(self.driver.find_element("id", "remove-title").text, "Anna entfernen?")
        screenshot(self.driver, "remove-pupil.png")
        dialog = "document.querySelector('#remove-dialog [data-download=\"%s\"]')"
        self.assertEqual(self.download(self.driver, dialog % "history", "ZOLM-VERLAUF-Anna.CSV"),
                         want["Anna"][FILES[1]])
        self.assertEqual(self.download(self.driver, dialog % "results", "ZOLM.TXT"),
                         want["Anna"]["ZOLM.TXT"])
        self.driver.execute_script("document.getElementById('remove-cancel').click()")
        self.assertEqual(chooser_names(self.driver), ["Anna", "Jürgen"])
        self.assertEqual(stored_record(self.driver, "Anna", FILES[1]), want["Anna"][FILES[1]])
        self.driver.execute_script(remove + ".click()")
        self.driver.execute_script("document.getElementById('remove-confirm').click()")
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda d: chooser_names(d) == ["Jürgen"])
        for name in FILES:
            self.assertIsNone(stored_record(self.driver, "Anna", name))
            self.assertEqual(stored_record(self.driver, "Jürgen", name), want["Jürgen"][name])

    def assert_ring(self, what):
        """The focus is on `what`, with a ring a child sees."""
        self.assertEqual(focused(self.driver), what)
        style, width, contrast, inside = focus_ring(self.driver)
        self.assertEqual(style, "solid", what)
        self.assertGreaterEqual(width, 3, what)
        self.assertGreaterEqual(contrast, 3, what)
        self.assertTrue(inside, what)

    def test_wer_uebt_by_keyboard_alone(self):
        chooser(self.driver)
        self.assertEqual(focused(self.driver), "pupil-name")  # nobody yet: the name first
        for name in ["Cem", "Anna", "Ben"]:
            add_pupil(self.driver, name)
        chooser(self.driver, clear=False)
        self.assert_ring("Anna")
        self.driver.execute_script("document.activeElement.id = 'focused-pupil'")
        self.assertEqual(ax_node(self.driver, "focused-pupil")["description"],
                         "Mit den Pfeiltasten zu einem anderen Kind, Pfeil nach unten zu „Entfernen“.")
        tab_key(self.driver, "ArrowDown")
        screenshot(self.driver, "wer-uebt-keyboard.png")
        tab_key(self.driver, "ArrowUp")
        # Tab in the order on screen, the pupils one stop; nothing behind "Wer übt?".
        order = []
        for _ in range(3):
            tab_key(self.driver)
            order.append(focused(self.driver))
        self.assertEqual(order, ["pupil-name", "Hinzufügen", "Bericht für die Lehrkraft"])
        self.assert_ring("Bericht für die Lehrkraft")
        for _ in range(3):
            tab_key(self.driver, back=True)
        self.assert_ring("Anna")
        for key, want in [("ArrowRight", "Ben"), ("ArrowRight", "Cem"), ("ArrowRight", "Cem"),
                          ("ArrowLeft", "Ben"), ("ArrowDown", "Ben entfernen"),
                          ("ArrowUp", "Ben"), ("End", "Cem"), ("Home", "Anna"),
                          ("ArrowRight", "Ben")]:
            tab_key(self.driver, key)
            self.assertEqual(focused(self.driver), want, key)
        self.assert_ring("Ben")
        tab_key(self.driver)
        tab_key(self.driver, back=True)            # back to the pupil last chosen, not "Entfernen"
        self.assert_ring("Ben")
        # "Entfernen" asks; Escape keeps the pupil, the focus back on it.
        tab_key(self.driver, "ArrowDown")
        tab_key(self.driver, "Enter")
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return !document.getElementById('remove-dialog').hidden"))
        self.assert_ring("Abbrechen")
        tab_key(self.driver, back=True)
        self.assertNotIn(focused(self.driver), ["Anna", "Ben", "Cem", "pupil-name"])
        tab_key(self.driver, "Escape")
        self.assertTrue(self.driver.execute_script(
            "return document.getElementById('remove-dialog').hidden"))
        self.assert_ring("Ben")
        self.assertEqual(chooser_names(self.driver), ["Anna", "Ben", "Cem"])
        tab_key(self.driver, "Enter")
        ben = Page(self.driver, pupil="Ben", chosen=True)
        self.assertIn("?kind=Ben", self.driver.current_url)
        self.assertEqual(focused(self.driver), "screen")
        ben.press("1")                             # the keys are the program's again
        self.assertTrue(any("2x2 bis 9x5" in ben.row(r) for r in range(1, ROWS + 1)))

    def test_two_tabs_as_two_pupils_never_mix_their_files(self):
        anna = Page(self.driver, pupil="Anna")
        ben = Page(self.driver, new_tab=True, pupil="Ben")
        anna.js("window.zolmHeard = []; new BroadcastChannel('zolm').onmessage = "
                "e => zolmHeard.push(e.data)")
        anna.keys("1", "1")
        ben.press("2", 3000)
        ben.press("1")
        drill_answer(anna)
        drill_answer(ben)
        drill_answer(anna, wrong=True)
        ben.press("ESC", 100)                      # Ben's run saved: Anna's tab hears of it
        anna.wait_for(lambda d: d.execute_script(
            "return zolmHeard.some(m => m.pupil === 'Ben' && m.file === 'ZOLM.TXT')"))
        drill_answer(anna)
        anna.press("ESC", 100)
        want = {page.pupil: reference_run(page.script)[1] for page in [anna, ben]}
        for page in [anna, ben]:
            page.wait_for(lambda d, page=page: page.stored(FILES[1]) == want[page.pupil][FILES[1]])
            self.assertEqual(page.stored("ZOLM.TXT"), want[page.pupil]["ZOLM.TXT"])
            for name in FILES:
                self.assertEqual(page.file(name), want[page.pupil][name], (page.pupil, name))
        self.assert_same_as_terminal(anna)
        self.assert_same_as_terminal(ben)
        self.assertEqual(anna.js("return document.getElementById('download-history').disabled"),
                         False)

    def test_pupil_removed_in_another_tab_is_gone_there_too(self):
        anna = Page(self.driver, pupil="Anna")
        anna.keys("1", "1")
        drill_answer(anna)
        anna.wait_for(lambda d: anna.stored(FILES[1]) == anna.file(FILES[1]))
        self.driver.switch_to.new_window("tab")
        other = self.driver.zolm_tab = self.driver.current_window_handle
        chooser(self.driver, clear=False)
        self.driver.execute_script("document.querySelector('#pupil-list .remove').click()")
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return !document.getElementById('remove-dialog').hidden"))
        # An answer that Anna's tab could not store yet, and storage that works again.
        anna.js("zolmTest.failStorage('QuotaExceededError')")
        drill_answer(anna, wrong=True)
        anna.wait_for(lambda d: "(1 Antwort fehlt darin)" in anna.status())
        anna.js("zolmTest.failStorage(null)")
        self.driver.switch_to.window(other)
        self.driver.zolm_tab = other
        self.driver.execute_script("document.getElementById('remove-confirm').click()")
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: chooser_names(d) == [])
        anna.here()
        wait_for_chooser(self.driver)              # Anna's tab went, storing nothing of hers
        self.assertEqual(chooser_names(self.driver), [])
        for name in FILES:
            self.assertIsNone(stored_record(self.driver, "Anna", name))

    def test_names_are_shown_as_text_and_one_pupil_in_any_spelling(self):
        chooser(self.driver, query="kind=" + urllib.parse.quote("<img src=x onerror=alert(1)>"))
        self.assertEqual(self.driver.find_element("id", "pupils-note").text,
                         "Der Name in der Adresse geht nicht: <img src=x onerror=alert(1)>")
        self.assertEqual(self.driver.execute_script("return document.images.length"), 0)
        self.assertEqual(add_pupil(self.driver, "  Zoë   O'Neil-Şahin "), "")
        self.assertEqual(add_pupil(self.driver, "Jürgen"), "")
        self.assertEqual(add_pupil(self.driver, "ZOË O'NEIL-ŞAHIN"), "Zoë O'Neil-Şahin gibt es schon.")
        for bad in ["<b>Jo</b>", "Anna/Ben", "..", "Anna  -Ben", "A" * 31]:
            self.assertIn("geht nicht", add_pupil(self.driver, bad), bad)
        self.assertEqual(chooser_names(self.driver), ["Jürgen", "Zoë O'Neil-Şahin"])
        self.assertEqual(self.driver.execute_script(
            "return document.querySelectorAll('#pupil-list b, #pupil-list img').length"), 0)
        # "Jürgen" written as u and its two dots, and in small letters: the same pupil.
        for spelling in ["Ju\u0308rgen", "jürgen"]:
            self.driver.get(page_url(ARGS.page, spelling))
            page = Page(self.driver, pupil="Jürgen", chosen=True)
            self.assertEqual(page.js("return document.getElementById('pupil').textContent"),
                             "Jürgen")
            page.keys("1", "1")
            drill_answer(page)
            page.wait_for(lambda d, page=page: page.stored(FILES[1]) == page.file(FILES[1]))
        history = history_lines(stored_record(self.driver, "Jürgen", FILES[1]))
        self.assertEqual(len(history), 3)          # the header and the answer of each visit
        self.assertIsNone(stored_record(self.driver, "jürgen", FILES[1]))

    def test_names_are_one_pupil_as_zolm_report_folds_them_and_marks_alone_are_no_name(self):
        marks = "\u0301\u0301\u0301"
        chooser(self.driver, query="kind=" + urllib.parse.quote(marks))
        self.assertEqual(self.driver.find_element("id", "pupils-note").text,
                         "Der Name in der Adresse geht nicht: " + marks)
        self.assertIn("geht nicht", add_pupil(self.driver, marks))
        self.assertIn("geht nicht", add_pupil(self.driver, "\u0308 \u0308"))
        for first, same in [("Strauß", "STRAUSS"),                  # ß folds to ss
                            ("ᏣᎳᎩ", "ꮳꮃꭹ"),                          # Cherokee
                            ("ΣΟΦΊΑ", "σοφία"),                     # Greek with its accent
                            ("Ґалина", "ҐАЛИНА")]:                  # Cyrillic
            self.assertEqual(add_pupil(self.driver, first), "", first)
            self.assertEqual(add_pupil(self.driver, same), first + " gibt es schon.", same)
        self.assertEqual(chooser_names(self.driver), ["Strauß", "ΣΟΦΊΑ", "Ґалина", "ᏣᎳᎩ"])

    def test_files_from_before_pupils_are_kept_as_the_pupil_without_a_name(self):
        script = [("1", 0), ("1", 0)]
        task = re.search(r"(\d+) x +(\d+)", grid_text(reference_run(script)[0][-1], 8))
        script += [(d, 50) for d in str(int(task.group(1)) * int(task.group(2)))] + [("ESC", 50)]
        _, files, _, _ = reference_run(script)     # a run saved by a page without pupils
        self.assertNotIn(None, files.values())
        chooser(self.driver)                       # the page's origin, with no database
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const files = arguments[0];
            indexedDB.deleteDatabase('zolm').onsuccess = () => {
                const request = indexedDB.open('zolm', 1);
                request.onupgradeneeded = () => request.result.createObjectStore('files');
                request.onsuccess = () => {
                    const t = request.result.transaction('files', 'readwrite');
                    for (const [name, hex] of Object.entries(files)) {
                        t.objectStore('files').put(
                            new Uint8Array(hex.match(/../g).map(h => parseInt(h, 16))).buffer, name);
                    }
                    t.oncomplete = () => { request.result.close(); done(); };
                };
            };""", {name: data for name, data in files.items() if data})
        chooser(self.driver, clear=False)
        self.assertEqual(chooser_names(self.driver), ["ohne Namen"])
        choose_pupil(self.driver, "ohne Namen")
        page = Page(self.driver, pupil="", chosen=True)
        for name in FILES:
            self.assertEqual(page.file(name), files[name], name)
            self.assertEqual(page.stored(name), files[name], name)
        page.press("E")
        self.assertIn("Seite 1", page.row(1))
        self.assertEqual(self.download(page, "document.getElementById('download-history')",
                                       "ZOLM-VERLAUF.CSV"), files[FILES[1]])
        # The old history is one piece of the history: its length is where it ends.
        self.assertEqual(sorted(stored_keys(self.driver)),
                         [["", "ZOLM-VERLAUF.CSV", len(files[FILES[1]]) // 2], ["", "ZOLM.TXT"]])


TOUCH_KEYS = {"\u232b": "BS", "Enter": "ENTER", "ESC": "ESC", "\u2191": "UP", "E": "E"}


def history_of(runs, seed):
    """A history of `runs` runs of 64 answers from 1 June 1993 on, some
    wrong and some slow, as bytes; the same `seed` gives the same lines."""
    rng = random.Random(seed)
    lines = ["lauf;reihe;nr;aufgabe;antwort;richtig;ms"]
    for run in range(runs):
        start = datetime.datetime(1993, 6, 1, 8) + datetime.timedelta(days=run // 3, hours=run % 3)
        divide = run % 4 == 3
        kind = "T3" if divide else ("U" if run % 5 == 4 else "M3")
        for nr in range(1, 65):
            a, b = rng.randint(2, 9), rng.randint(2, 9)
            right = rng.random() > 0.15
            answer = a if divide else a * b
            task = "%d / %d" % (a * b, b) if divide else "%dx%d" % (a, b)
            lines.append("%s;%s;%d;%s;%d;%d;%d" % (
                start.strftime("%Y-%m-%dT%H:%M:%S"), kind, nr, task,
                answer if right else answer + 1, right, rng.randint(8, 90) * 100))
    return ("\n".join(lines) + "\n").encode("ascii")


def store_pupils(driver, records):
    """Put `records` ({(pupil, file name): bytes}) into the page's storage,
    each pupil known on the device; the page must have opened it once."""
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const records = arguments[0];
        indexedDB.open('zolm').onsuccess = e => {
            const db = e.target.result;
            const t = db.transaction(['files', 'pupils'], 'readwrite');
            for (const [pupil, name, hex] of records) {
                if (pupil) t.objectStore('pupils').put(pupil, pupil);
                const bytes = new Uint8Array(hex.match(/../g).map(h => parseInt(h, 16)));
                t.objectStore('files').put(bytes.buffer, [pupil, name]);
            }
            t.oncomplete = () => { db.close(); done(); };
        };""", [[pupil, name, data.hex()] for (pupil, name), data in records.items()])


def open_report(driver, reports=1):
    """Open zolm-test.html?bericht and wait until it shows its report."""
    driver.get("about:blank")
    driver.get(page_url(ARGS.page, None, "bericht"))
    wait_for_reports(driver, reports)


def wait_for_reports(driver, count):
    WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
        "return performance.getEntriesByName('zolm-report-shown').length") >= count)


def report_html(driver):
    """The document the report's frame shows, as HTML."""
    return driver.execute_script(
        "return '<!DOCTYPE html>\\n' + "
        "document.getElementById('report-frame').contentDocument.documentElement.outerHTML")


def parsed_html(driver, html):
    """`html` as the browser's parser makes it a document, written out as
    report_html writes the frame's."""
    return driver.execute_script(
        "return '<!DOCTYPE html>\\n' + "
        "new DOMParser().parseFromString(arguments[0], 'text/html').documentElement.outerHTML",
        html)


class ReportTest(unittest.TestCase):
    """The teacher's report in the page: zolm-report's own report of the
    device's pupils and of files added from other devices."""

    def setUp(self):
        self.driver = browser()
        self.folder = tempfile.mkdtemp(prefix="zolm-report-")

    def tearDown(self):
        browser_quit(self.driver)
        shutil.rmtree(self.folder, ignore_errors=True)

    def device_with(self, records):
        chooser(self.driver)  # a fresh storage, made by the page
        store_pupils(self.driver, records)

    def put(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def zolm_report(self, folder):
        """zolm-report --html of `folder`/geraet and `folder`/dateien on the
        test clock's day, each source in the words the page gives it: the
        device for its own pupils, the added file's name for the others."""
        binary = os.path.join(os.path.dirname(os.path.abspath(ARGS.reference)), "zolm-report")
        if not shutil.which("faketime") or not os.path.exists(binary):
            self.skipTest("faketime or zolm-report is missing (make test installs them)")
        out = os.path.join(self.folder, "bericht.html")
        subprocess.run(["faketime", START.strftime("%Y-%m-%d %H:%M:%S"), binary, "--html", out,
                        folder + "/geraet", folder + "/dateien"], check=True, capture_output=True)
        with open(out, encoding="utf-8") as page:
            html = page.read()
        html = re.sub(r"Quelle: " + re.escape(folder) + r"/geraet/[^<]*", "Quelle: dieses Gerät", html)
        return re.sub(r"Quelle: " + re.escape(folder) + r"/dateien/\+\d+/([^<]*)",
                      r"Quelle: hinzugefügt: \1", html)

    def test_the_device_and_files_of_other_devices_are_one_class_report(self):
        anna, ben = history_of(6, 1), history_of(4, 2)
        # Anna practised on another tablet too: its download holds two runs
        # of this device (the teacher had collected from both before) and one
        # of its own; Cem practised there alone, Dora's file comes dropped.
        elsewhere = anna.splitlines(keepends=True)[:1 + 2 * 64] + \
            history_of(8, 1).splitlines(keepends=True)[1 + 6 * 64:1 + 7 * 64]
        self.device_with({("Anna", FILES[1]): anna, ("Ben", FILES[1]): ben})
        open_report(self.driver)
        first = report_html(self.driver)
        self.assertEqual(re.findall(r"<h1>([^<]*)</h1>", first), ["Klassenübersicht", "Anna", "Ben"])
        added = [self.put("tablet2/ZOLM-VERLAUF-anna (1).CSV", b"".join(elsewhere)),
                 self.put("tablet2/ZOLM-VERLAUF-Cem.CSV", history_of(3, 3))]
        self.driver.find_element("id", "report-files").send_keys("\n".join(added))
        wait_for_reports(self.driver, 2)
        self.driver.execute_script("""
            const data = new DataTransfer();
            data.items.add(new File([arguments[0]], 'ZOLM-VERLAUF-Dora <b>.CSV'));
            document.getElementById('report-notes').dispatchEvent(
                new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
            """, history_of(2, 4).decode("ascii"))
        wait_for_reports(self.driver, 3)
        html = report_html(self.driver)
        self.assertEqual(re.findall(r"<h1>([^<]*)</h1>", html),
                         ["Klassenübersicht", "Anna", "Ben", "Cem", "Dora &lt;b&gt;"])
        self.assertRegex(html, r"MI-Verlauf \(7 Läufe\)")  # Anna: six runs here, one more there
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('report-notes').textContent"), "")
        # The same page as zolm-report writes of the same files, nothing asked of a server.
        self.put("bericht/geraet/Anna/" + FILES[1], anna)
        self.put("bericht/geraet/Ben/" + FILES[1], ben)
        self.put("bericht/dateien/+1/ZOLM-VERLAUF-anna (1).CSV", b"".join(elsewhere))
        self.put("bericht/dateien/+2/ZOLM-VERLAUF-Cem.CSV", history_of(3, 3))
        self.put("bericht/dateien/+3/ZOLM-VERLAUF-Dora <b>.CSV", history_of(2, 4))
        # zolm-report names a merged pupil's first file; the page names every place.
        want = self.zolm_report(os.path.join(self.folder, "bericht")).replace(
            "Quelle: dieses Gerät", "Quelle: dieses Gerät, hinzugefügt: ZOLM-VERLAUF-anna (1).CSV", 1)
        self.assertEqual(html, parsed_html(self.driver, want))
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"), [])
        # A title makes the report anew.
        title = self.driver.find_element("id", "report-title")
        title.send_keys("Klasse 3b")
        self.driver.execute_script("arguments[0].dispatchEvent(new Event('change'))", title)
        wait_for_reports(self.driver, 4)
        self.assertIn("Klasse 3b", report_html(self.driver))
        screenshot(self.driver, "report.png")

    def test_a_pupil_far_below_is_laid_out_as_it_comes_into_view(self):
        # A class's report shows at once: a pupil's part below the window is
        # laid out (and drawn) once it is scrolled to, not before.
        self.device_with({(name, FILES[1]): history_of(3, seed)
                          for seed, name in enumerate(["Anna", "Ben", "Cem", "Dora"], 1)})
        open_report(self.driver)
        laid_out = """
            const doc = document.getElementById('report-frame').contentDocument;
            return [...doc.querySelectorAll('section.pupil')].map(
                (part) => part.firstElementChild.checkVisibility({contentVisibilityAuto: true}));"""
        self.assertEqual(self.driver.execute_script(laid_out)[-1], False)
        self.driver.execute_script("""
            const doc = document.getElementById('report-frame').contentDocument;
            [...doc.querySelectorAll('section.pupil')].pop().scrollIntoView();""")
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda d: d.execute_script(laid_out)[-1] is True)

    def test_sources_and_messages_name_the_device_and_the_files_added(self):
        header = history_of(0, 0)                  # Ben's history here: no answer yet
        self.device_with({("Anna", FILES[1]): history_of(2, 1), ("Ben", FILES[1]): header})
        open_report(self.driver)
        added = [self.put("tablet2/ZOLM-VERLAUF-Cem.CSV", history_of(1, 3)),
                 self.put("tablet2/alt: Ben.csv", b"kein Verlauf\r\n"),
                 self.put("tablet2/ZOLM-VERLAUF-anna (1).CSV", history_of(3, 15)),
                 self.put("tablet3/ZOLM-VERLAUF-Ben.CSV", history_of(21, 16))]
        self.driver.find_element("id", "report-files").send_keys("\n".join(added))
        wait_for_reports(self.driver, 2)
        html = report_html(self.driver)
        self.assertEqual(re.findall(r"Quelle: ([^<]*)", html),
                         ["dieses Gerät, hinzugefügt: ZOLM-VERLAUF-anna (1).CSV",
                          "dieses Gerät, hinzugefügt: ZOLM-VERLAUF-Ben.CSV",
                          "hinzugefügt: ZOLM-VERLAUF-Cem.CSV"])
        self.assertIn('<td>Ben</td><td class="n">21</td>', html)  # his runs, all from the file added
        notes = self.driver.execute_script(
            "return [...document.querySelectorAll('#report-notes li')].map(li => li.textContent)")
        self.assertEqual(len(notes), 1, notes)
        self.assertTrue(notes[0].startswith("hinzugefügt: alt: Ben.csv: "), notes)

    def test_a_title_typed_is_the_title_printed(self):
        self.device_with({("Anna", FILES[1]): history_of(1, 11)})
        open_report(self.driver)
        # What the frame holds when its print dialog would open.
        self.driver.execute_script("""
            window.zolmPrinted = [];
            const frame = document.getElementById('report-frame');
            const real = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype,
                                                         'contentWindow').get;
            Object.defineProperty(frame, 'contentWindow', { get() {
                const w = real.call(frame);
                w.print = () => zolmPrinted.push(w.document.body.innerHTML);
                return w;
            } });""")
        title = self.driver.find_element("id", "report-title")
        for n, (typed, how) in enumerate([("Klasse 3b", "click"), (" Mathe", "ctrl+p"),
                                          ("", "click")]):
            title.send_keys(typed)
            if how == "click":
                self.driver.find_element("id", "report-print").click()
            else:
                for kind in ["rawKeyDown", "keyUp"]:
                    self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                        "type": kind, "key": "p", "code": "KeyP", "windowsVirtualKeyCode": 80,
                        "modifiers": 2})
            WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                "return zolmPrinted.length") == n + 1)
        printed = self.driver.execute_script("return zolmPrinted")
        self.assertIn("Klasse 3b · Bericht vom", printed[0])
        self.assertIn("Klasse 3b Mathe · Bericht vom", printed[1])
        self.assertEqual(printed[2], printed[1])   # nothing new: printed at once, as it is
        # The report follows the title as it is typed, without leaving the field.
        title.send_keys(" 2")
        wait_for_reports(self.driver, 4)
        self.assertIn("Klasse 3b Mathe 2 · Bericht vom", report_html(self.driver))

    def test_files_added_are_kept_on_the_device_until_removed(self):
        self.device_with({("Anna", FILES[1]): history_of(1, 12)})
        open_report(self.driver)
        # The page's own German button opens the file picker; the browser's is not shown.
        self.assertEqual(self.driver.find_element("id", "report-add").text,
                         "Verläufe anderer Geräte hinzufügen …")
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('input[type=file]')]"
            ".filter(i => i.getClientRects().length).length"), 0)
        self.driver.execute_script("""
            document.getElementById('report-files').click = () => { window.zolmPicker = true; };
            document.getElementById('report-add').click();""")
        self.assertTrue(self.driver.execute_script("return window.zolmPicker === true"))
        self.assertEqual(self.driver.find_element("id", "report-kept").text,
                         "Noch keine Datei hinzugefügt.")
        added = [self.put("tablet2/ZOLM-VERLAUF-Cem.CSV", history_of(1, 13)),
                 self.put("tablet2/ZOLM-VERLAUF-Dora.CSV", history_of(1, 14))]
        self.driver.find_element("id", "report-files").send_keys("\n".join(added))
        wait_for_reports(self.driver, 2)
        listed = ("return [...document.querySelectorAll('#report-added li')]"
                  ".map(li => [li.firstChild.textContent, li.querySelector('button').textContent])")
        both = [["ZOLM-VERLAUF-Cem.CSV", "Entfernen"], ["ZOLM-VERLAUF-Dora.CSV", "Entfernen"]]
        self.assertEqual(self.driver.execute_script(listed), both)
        self.assertIn("bleiben auf diesem Gerät gespeichert, bis sie hier entfernt werden",
                      self.driver.find_element("id", "report-kept").text)
        # Every control of the report's tools, reached by Tab, shows its ring.
        self.driver.execute_script("document.activeElement.blur()")
        reached = []
        while "Zurück zu „Wer übt?“" not in reached and len(reached) < 12:
            tab_key(self.driver)
            reached.append(focused(self.driver))
            style, width, contrast, inside = focus_ring(self.driver)
            self.assertTrue(style == "solid" and width >= 3 and contrast >= 3 and inside,
                            (reached, style, width, contrast, inside))
        self.assertEqual(reached[:3], ["report-title", "Verläufe anderer Geräte hinzufügen …",
                                       "Drucken"])
        heads = lambda: re.findall(r"<h1>([^<]*)</h1>", report_html(self.driver))
        open_report(self.driver)                   # the next visit: still there
        self.assertEqual(self.driver.execute_script(listed), both)
        self.assertEqual(heads(), ["Klassenübersicht", "Anna", "Cem", "Dora"])
        self.driver.execute_script("document.querySelector('#report-added button').click()")
        wait_for_reports(self.driver, 2)
        self.assertEqual(self.driver.execute_script(listed), both[1:])
        self.assertEqual(heads(), ["Klassenübersicht", "Anna", "Dora"])
        open_report(self.driver)                   # removed from the device, not only the page
        self.assertEqual(self.driver.execute_script(listed), both[1:])
        self.assertEqual(heads(), ["Klassenübersicht", "Anna", "Dora"])
        screenshot(self.driver, "report-added.png")
        # A browser that keeps nothing: said plainly.
        self.driver.get("about:blank")
        self.driver.get(page_url(ARGS.page, None, "bericht", "&storage-refused"))
        wait_for_reports(self.driver, 1)
        self.driver.find_element("id", "report-files").send_keys(added[0])
        wait_for_reports(self.driver, 2)
        self.assertEqual(self.driver.find_element("id", "report-kept").text,
                         "Dieser Browser speichert die hinzugefügten Dateien nicht: beim nächsten "
                         "Öffnen des Berichts sind sie nicht mehr da.")
        self.assertEqual(re.findall(r"<h1>([^<]*)</h1>", report_html(self.driver)), ["Cem"])

    def test_the_report_prints_a_page_per_pupil_with_its_bands_without_backgrounds(self):
        for tool in ["pdfinfo", "pdftotext", "pdftoppm"]:
            if not shutil.which(tool):
                self.skipTest(tool + " is missing (make test installs poppler-utils)")
        self.device_with({("Zoe", FILES[1]): history_of(10, 5),
                          ("Özlem", FILES[1]): history_of(10, 6)})
        open_report(self.driver)
        # The frame's own document, as its "Drucken" prints it.
        page = self.put("frame.html", report_html(self.driver).encode("utf-8"))
        self.driver.get("file://" + page)
        options = PrintOptions()
        options.page_width, options.page_height = 21.0, 29.7
        options.background = False  # as the print dialog starts
        pdf = self.put("bericht.pdf", base64.b64decode(self.driver.print_page(options)))
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        self.assertIn("Pages:           3", info)
        first_lines = [subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"],
                                      capture_output=True, text=True).stdout.split("\n")[0]
                       for n in (1, 2, 3)]
        self.assertEqual(first_lines, ["Klassenübersicht", "Özlem", "Zoe"])
        subprocess.run(["pdftoppm", "-r", "30", "-f", "2", "-l", "2", pdf,
                        os.path.join(self.folder, "seite")], check=True)
        with open(glob.glob(os.path.join(self.folder, "seite*.ppm"))[0], "rb") as ppm:
            pixels = ppm.read().split(maxsplit=4)[4]
        coloured = sum(1 for i in range(0, len(pixels) - 2, 3)
                       if max(pixels[i:i + 3]) - min(pixels[i:i + 3]) > 40)
        self.assertGreater(coloured, 3000)  # the bands, not only the trend's lines

    def test_every_history_of_the_device_downloads_at_once(self):
        records = {("Anna", FILES[1]): history_of(2, 7), ("Jürgen", FILES[1]): history_of(1, 8),
                   ("", FILES[1]): history_of(1, 9), ("Ben", FILES[0]): b"results only"}
        self.device_with(records)
        open_report(self.driver)
        downloads = allow_downloads(self.driver)
        self.driver.execute_script("document.getElementById('report-downloads').click()")
        want = {"ZOLM-VERLAUF-Anna.CSV": records[("Anna", FILES[1])],
                "ZOLM-VERLAUF-Jürgen.CSV": records[("Jürgen", FILES[1])],
                "ZOLM-VERLAUF.CSV": records[("", FILES[1])]}
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: sorted(
            n for n in os.listdir(downloads) if not n.endswith(".crdownload")) == sorted(want))
        for name, data in want.items():
            with open(os.path.join(downloads, name), "rb") as saved:
                self.assertEqual(saved.read(), data, name)
        shutil.rmtree(downloads, ignore_errors=True)

    def test_the_report_is_behind_a_question_from_a_pupil_and_a_button_from_wer_uebt(self):
        self.device_with({("Anna", FILES[1]): history_of(1, 10)})
        page = Page(self.driver, clear=False)
        ask = "return !document.getElementById('report-ask').hidden"
        for leave in ["Escape", "Abbrechen"]:      # a pupil who pressed it by chance stays
            page.js("document.getElementById('show-report').click()")
            self.assertTrue(page.js(ask))
            self.assertEqual(focused(self.driver), "Abbrechen")
            tab_key(self.driver, back=True)        # the page behind the question takes no focus
            self.assertEqual(focused(self.driver), "Bericht öffnen")
            tab_key(self.driver)
            self.assertEqual(self.driver.find_element("id", "report-ask-title").text,
                             "Bericht für die Lehrkraft öffnen?")
            if leave == "Escape":
                tab_key(self.driver, "Escape")
            else:
                page.js("document.getElementById('report-ask-cancel').click()")
            self.assertFalse(page.js(ask))
            self.assertEqual(focused(self.driver), "screen")
            self.assertIn("kind=Anna", self.driver.current_url)
        page.press("1")                            # the program had none of those keys
        page.press("ESC")
        self.assertEqual(page.js("return zolmTest.waits"), 3)
        page.js("document.getElementById('show-report').click()")
        screenshot(self.driver, "report-ask.png")
        page.js("document.getElementById('report-ask-open').click()")
        wait_for_reports(self.driver, 1)
        self.assertNotIn("kind=", self.driver.current_url)
        self.assertEqual(re.findall(r"<h1>([^<]*)</h1>", report_html(self.driver)), ["Anna"])
        self.driver.execute_script("document.getElementById('report-back').click()")
        wait_for_chooser(self.driver)
        self.driver.execute_script("document.getElementById('pupils-report').click()")
        wait_for_reports(self.driver, 1)


    def test_practice_sheets_print_as_zolm_report_writes_them_one_page_a_pupil(self):
        for tool in ["pdfinfo", "pdftotext"]:
            if not shutil.which(tool):
                self.skipTest(tool + " is missing (make test installs poppler-utils)")
        anna, ben = history_of(6, 1), history_of(4, 2)
        self.device_with({("Anna", FILES[1]): anna, ("Ben", FILES[1]): ben})
        open_report(self.driver)
        self.driver.execute_script("document.getElementById('report-sheets-print').click()")
        WebDriverWait(self.driver, WAIT_SECONDS).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('zolm-sheets-shown').length") >= 1)
        sheets = self.driver.execute_script(
            "return document.getElementById('report-sheets').srcdoc")
        # The same sheets as zolm-report --uebungsblatt of the same files on
        # the same day.
        binary = os.path.join(os.path.dirname(os.path.abspath(ARGS.reference)), "zolm-report")
        if not shutil.which("faketime") or not os.path.exists(binary):
            self.skipTest("faketime or zolm-report is missing (make test installs them)")
        self.put("klasse/Anna/" + FILES[1], anna)
        self.put("klasse/Ben/" + FILES[1], ben)
        out = os.path.join(self.folder, "blatt.html")
        subprocess.run(["faketime", START.strftime("%Y-%m-%d %H:%M:%S"), binary, "--uebungsblatt",
                        out, os.path.join(self.folder, "klasse")], check=True, capture_output=True)
        with open(out, encoding="utf-8") as page:
            self.assertEqual(sheets, page.read())
        # Printed with the dialog's defaults: a page each, its own pupil only.
        self.driver.get("file://" + out)
        options = PrintOptions()
        options.page_width, options.page_height = 21.0, 29.7
        options.background = False
        pdf = self.put("blatt.pdf", base64.b64decode(self.driver.print_page(options)))
        self.assertIn("Pages:           2", subprocess.run(["pdfinfo", pdf], capture_output=True,
                                                             text=True).stdout)
        pages = [subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"],
                                capture_output=True, text=True).stdout for n in (1, 2)]
        self.assertEqual([p.split("\n")[0] for p in pages],
                         ["Übungsblatt für Anna", "Übungsblatt für Ben"])
        self.assertNotIn("Ben", pages[0])
        self.assertNotIn("Anna", pages[1])

    def test_a_pupils_rounds_stay_in_the_rows_the_teacher_chose_for_the_pupil(self):
        self.device_with({("Anna", FILES[1]): history_of(2, 1), ("Ben", FILES[1]): history_of(2, 2)})
        open_report(self.driver)
        set_rows = """
            const item = [...document.querySelectorAll('#report-rows-list li')]
                .find(li => li.textContent.startsWith(arguments[0] + ':'));
            const input = item.querySelector('input');
            input.value = arguments[1];
            input.dispatchEvent(new Event('change'));
            return [input.validity.valid, document.getElementById('report-status').textContent];"""
        self.assertEqual(self.driver.execute_script(set_rows, "Anna", "1-3"),
                         [False, "Das sind keine Reihen von 2 bis 9 (etwa 6-9 oder 2,5,9), "
                                 "oder dieser Browser speichert sie nicht."])
        self.assertEqual(self.driver.execute_script(set_rows, "Anna", " 6 - 9 "),
                         [True, "Anna übt nur die Reihen 6-9."])
        self.driver.execute_script("document.getElementById('report-practice').click()")

        def round_facts(pupil):
            page = Page(self.driver, pupil=pupil, clear=False)
            page.press("3", 100)
            while not drill_answer(page):
                pass
            lines = history_lines(page.file("ZOLM-VERLAUF.CSV"))
            tasks = [line.split(";")[3] for line in lines if line.split(";")[1] == "U"]
            self.assertEqual(len(tasks), 20)  # a round's places, every answer right
            return [(int(t.split("x")[0]), int(t.split("x")[1])) if "x" in t else
                    (int(t.split(" / ")[1]), int(t.split(" / ")[0]) // int(t.split(" / ")[1]))
                    for t in tasks]

        in_rows = lambda fact: fact[0] >= 6 or fact[1] >= 6  # noqa: E731
        self.assertTrue(all(in_rows(f) for f in round_facts("Anna")))
        self.assertFalse(all(in_rows(f) for f in round_facts("Ben")))
        # The limit is Anna's alone, kept until the teacher clears it.
        open_report(self.driver)
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('#report-rows-list input')].map(i => i.value)"),
            ["6-9", ""])
        self.assertEqual(self.driver.execute_script(set_rows, "Anna", ""),
                         [True, "Anna übt alle Reihen."])
        # A pupil removed from the device takes its rows along.
        self.driver.execute_script(set_rows, "Ben", "2,5")
        self.driver.execute_async_script(
            "zolmPage.storage.remove('Ben').then(arguments[arguments.length - 1])")
        self.assertEqual(self.driver.execute_script(
            "return JSON.parse(localStorage.getItem('zolm-reihen'))"), {})

    def test_practice_turned_on_for_the_device_offers_key_3_to_every_pupil(self):
        box = "document.getElementById('report-practice')"
        open_report(self.driver)
        self.assertFalse(self.driver.execute_script("return " + box + ".checked"))
        self.driver.execute_script(box + ".click()")
        for pupil in ("Anna", "Ben"):
            page = Page(self.driver, pupil=pupil, clear=False)
            self.assertEqual(page.row(16)[13:25], "< 3 >   ?ben")  # Ü is beyond ASCII
        open_report(self.driver)
        self.assertTrue(self.driver.execute_script("return " + box + ".checked"))
        self.driver.execute_script(box + ".click()")
        page = Page(self.driver, pupil="Anna", clear=False)
        self.assertNotIn("< 3 >", page.row(16))
        self.assertEqual(page.row(16).strip(), "")
        # The address still asks for it on its own.
        page = Page(self.driver, pupil="Anna", clear=False, query="ueben")
        self.assertEqual(page.row(16)[13:25], "< 3 >   ?ben")


class TouchTest(TerminalMatch, unittest.TestCase):
    def setUp(self):
        self.driver = browser(touch=True)

    def tearDown(self):
        browser_quit(self.driver)

    def tap(self, page, label):
        """Tap the touch key labelled `label` with a touch event."""
        box = page.js("""
            const b = [...document.querySelectorAll('#touch-keys button')]
                .find(b => b.textContent === arguments[0]);
            const r = b.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];""", label)
        point = [{"x": box[0], "y": box[1]}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": point})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})
        page.script.append((TOUCH_KEYS.get(label, label), 0))
        page.wait_for_key_taken()

    def test_touch_keys_drive_the_program_on_a_small_screen(self):
        page = Page(self.driver)
        self.assertTrue(page.js("return !document.getElementById('touch-keys').hidden"))
        labels = page.js("return [...document.querySelectorAll('#touch-keys button')]"
                         ".map(b => b.textContent)")
        self.assertEqual(labels, list("0123456789") + ["\u232b", "Enter", "E", "ESC", "\u2191"])
        # The screen and the keys fit the small window side by side, the screen
        # keeping its shape.
        layout = page.js("""
            const c = document.getElementById('screen').getBoundingClientRect();
            const k = document.getElementById('touch-keys').getBoundingClientRect();
            return [c.width, c.height, c.bottom, k.top, k.bottom, innerWidth, innerHeight];""")
        width, height, screen_bottom, keys_top, keys_bottom, inner_w, inner_h = layout
        self.assertLessEqual(width, inner_w)
        self.assertLessEqual(screen_bottom, keys_top + 1)
        self.assertLessEqual(keys_bottom, inner_h + 1)
        self.assertAlmostEqual(width / height, 80 * 9 / (25 * 16), delta=0.05)
        for label in ["1", "1"]:
            self.tap(page, label)
        a, sign, b = drill_task(page)
        for digit in str(a * b):
            self.tap(page, digit)
        self.assertIn("richtig", page.row(15))
        self.tap(page, "Enter")
        self.tap(page, "ESC")
        self.assertIn("Auswahl:", page.row(8))
        page.screenshot("touch-main-menu.png")
        page.press("x")                            # a key from a real keyboard: the touch keys go
        self.assertTrue(page.js("return document.getElementById('touch-keys').hidden"))
        page.press("ESC")
        self.assertEqual(page.js("return zolmTest.ended.status"), 0)

    def test_touch_e_key_shows_the_results(self):
        page = Page(self.driver)
        self.tap(page, "1")
        self.tap(page, "1")
        a, _, b = drill_task(page)
        for digit in str(a * b):
            self.tap(page, digit)
        self.tap(page, "ESC")                      # aborted after a right answer: saved
        self.tap(page, "E")
        self.assertIn("Seite 1", page.row(1))
        self.tap(page, "ESC")
        self.assert_same_as_terminal(page)

    # Phones and tablets held both ways: name, CSS width and height, pixels per CSS pixel.
    LAYOUTS = [("phone-sideways", 844, 390, 3), ("small-phone-sideways", 568, 320, 2),
               ("phone-upright", 390, 844, 3), ("small-phone-upright", 360, 640, 3),
               ("tablet-sideways", 1024, 768, 2), ("tablet-upright", 768, 1024, 2),
               ("large-tablet-upright", 1024, 1366, 2), ("large-tablet-sideways", 1366, 1024, 2)]

    def test_touch_keys_are_large_enough_in_every_layout_and_rest_while_covered(self):
        page = Page(self.driver)
        for name, width, height, ratio in self.LAYOUTS:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True})
            page.wait_for(lambda d: d.execute_script(
                "return innerWidth === arguments[0] && innerHeight === arguments[1]", width, height))
            self.driver.execute_async_script(
                "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            keys, screen, turned, resting, inner = page.js("""
                const box = e => { const r = e.getBoundingClientRect();
                                   return [r.left, r.top, r.right, r.bottom]; };
                return [[...document.querySelectorAll('#touch-keys button')].map(box),
                        box(document.getElementById('screen')),
                        getComputedStyle(document.getElementById('turn')).display !== 'none',
                        document.getElementById('touch-keys').inert, [innerWidth, innerHeight]];""")
            page.screenshot("touch-%s.png" % name)
            self.assertEqual(len(keys), 15, name)
            for left, top, right, bottom in keys:
                self.assertGreaterEqual(right - left, 44, name)
                self.assertGreaterEqual(bottom - top, 44, name)
                self.assertTrue(left >= 0 and top >= 0 and right <= inner[0] and bottom <= inner[1],
                                (name, left, top, right, bottom))
                self.assertFalse(left < screen[2] and right > screen[0] and top < screen[3] and
                                 bottom > screen[1], (name, "a key over the screen"))
            upright_phone = "phone-upright" in name
            self.assertEqual((turned, resting), (upright_phone, upright_phone), name)
            if "tablet-upright" in name:           # the width for the grid, the keys right below
                self.assertGreaterEqual(screen[2] - screen[0], width - 24, name)
                self.assertLessEqual(min(k[1] for k in keys) - screen[3], 48, name)
                self.assertGreaterEqual(min(k[3] - k[1] for k in keys), 64, name)
            if upright_phone:                      # a key tapped under the cover does nothing
                waits = page.js("return zolmTest.waits")
                left, top, right, bottom = keys[1]
                point = [{"x": (left + right) / 2, "y": (top + bottom) / 2}]
                self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                            {"type": "touchStart", "touchPoints": point})
                self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                            {"type": "touchEnd", "touchPoints": []})
                self.driver.execute_async_script(
                    "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
                self.assertEqual(page.js("return zolmTest.waits"), waits, name)
        self.tap(page, "1")                        # held sideways again, the keys work
        self.assertIn("2x2 bis 9x5", "".join(page.row(r) for r in range(1, ROWS + 1)))
        self.assert_same_as_terminal(page)

    def test_phone_asks_to_be_turned_and_on_its_side_gives_the_screen_the_width(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 700, "deviceScaleFactor": 3, "mobile": True})
        page = Page(self.driver)
        turn = "return getComputedStyle(document.getElementById('turn')).display !== 'none'"
        size = "return document.getElementById('screen').getBoundingClientRect().width"
        self.assertTrue(page.js(turn))
        self.assertEqual(page.js("return document.getElementById('turn').textContent"),
                         "Bitte das Gerät quer halten.")
        upright = page.js(size)
        page.screenshot("phone-upright.png")
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True})
        page.wait_for(lambda d: d.execute_script("return innerWidth === 844"))
        page.wait_for(lambda d: not d.execute_script(turn))
        # The screen is laid out anew from a resize observer, which runs
        # before the next frame is drawn.
        self.driver.execute_async_script(
            "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        left, right, top, bottom, keys_left, keys_right, bar_top = page.js("""
            const c = document.getElementById('screen').getBoundingClientRect();
            const k = document.getElementById('touch-keys').getBoundingClientRect();
            const b = document.getElementById('bar').getBoundingClientRect();
            return [c.left, c.right, c.top, c.bottom, k.left, k.right, b.top];""")
        self.assertLessEqual(right, keys_left + 1)  # the keys beside the screen
        self.assertLessEqual(keys_right, 845)
        self.assertLessEqual(bottom, bar_top + 1)
        self.assertGreater(bottom - top, 0.9 * bar_top)  # the screen as high as there is room
        self.assertGreater(right - left, 1.5 * upright)
        self.tap(page, "1")
        self.tap(page, "1")
        a, _, b = drill_task(page)
        for digit in str(a * b):
            self.tap(page, digit)
        self.assertIn("richtig", page.row(15))
        page.screenshot("phone-sideways.png")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--release-page", help="zolm.html (default: beside --page)")
    parser.add_argument("--screenshots")
    parser.add_argument("--jobs", type=int, default=min(16, os.cpu_count() or 1),
                        help="how many tests run side by side (default: one per processor, up to 16)")
    ARGS, rest = parser.parse_known_args()
    if not ARGS.release_page:
        ARGS.release_page = os.path.join(os.path.dirname(ARGS.page), "zolm.html")
    if rest or ARGS.jobs <= 1:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    sys.exit(run_side_by_side(ARGS.jobs))


def run_one(test_id):
    """Run the test `test_id` here: its id, whether it passed, whether it was
    skipped, unittest's report of it and how long it took."""
    start = time.monotonic()
    stream = io.StringIO()
    result = unittest.TextTestRunner(stream=stream, verbosity=2).run(
        unittest.defaultTestLoader.loadTestsFromName(test_id))
    return (test_id, result.wasSuccessful(), bool(result.skipped), stream.getvalue(),
            time.monotonic() - start)


def run_side_by_side(jobs):
    """Every test of this file, `jobs` at a time in processes of their own;
    each line as a test ends, the reports of those that failed at the end.
    The status: 0 when all passed."""
    def each(suite):
        for test in suite:
            yield from each(test) if isinstance(test, unittest.TestSuite) else [test]

    ids = [test.id() for test in each(unittest.defaultTestLoader.loadTestsFromModule(
        sys.modules[__name__]))]
    start = time.monotonic()
    failed, skipped = [], 0
    with concurrent.futures.ProcessPoolExecutor(
            jobs, mp_context=multiprocessing.get_context("fork")) as pool:
        futures = [pool.submit(run_one, test_id) for test_id in ids]
        for future in concurrent.futures.as_completed(futures):
            test_id, passed, skip, report, seconds = future.result()
            name = test_id.split(".", 1)[1]
            print("%s ... %s (%.1f s)" % (name, "skipped" if skip else "ok" if passed else "FAIL",
                                          seconds), flush=True)
            skipped += skip
            if not passed:
                failed.append((name, report))
    for name, report in failed:
        print("=" * 70 + "\nFAIL: " + name + "\n" + report, end="")
    print("-" * 70)
    print("Ran %d tests in %.1fs, %d side by side" % (len(ids), time.monotonic() - start, jobs))
    print("FAILED (%d of %d)" % (len(failed), len(ids)) if failed else
          "OK" + (" (skipped=%d)" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    main()
