#!/usr/bin/env python3
r"""Moves the page's WebAssembly out of its script: emscripten writes it into
the script as a base64 string, which the browser's script parser would read
as part of the script at every opening. Here it goes into the element
<template id="zolm-wasm"> before the script, which the HTML parser passes
over as text; wasm_element.js decodes it once and hands it to the runtime.
The script itself is then minified by esbuild (local names shortened,
nothing that a browser of the page's kind would read otherwise: no syntax
newer than the script's own async functions). The page stays one file,
and one of ASCII alone: the script's other letters as \u escapes, the
HTML's as character references, the style's as CSS escapes. A browser
decodes and parses a page without them as 8-bit text, a millisecond sooner
at every opening.

    pack_page.py PAGE.html ESBUILD      (the page rewritten in place)
"""
import re
import subprocess
import sys

PREFIX = "data:application/octet-stream;base64,"
# The syntax the script may have: that of its async functions.
TARGET = "es2017"


def minified(esbuild, script):
    """`script` as esbuild minifies it; a plain script, its globals kept."""
    done = subprocess.run([esbuild, "--minify", "--target=" + TARGET, "--charset=ascii",
                           "--log-level=warning"],
                          input=script, capture_output=True, text=True, encoding="utf-8",
                          check=False)
    if done.returncode != 0:
        sys.exit("pack_page.py: esbuild: " + done.stderr)
    return done.stdout


def ascii_html(html):
    """`html` (no script in it) in ASCII: what is beyond it as a character
    reference, inside a style element as a CSS escape."""
    def escaped(text, css):
        return "".join(c if ord(c) < 128 else ("\\%X " % ord(c) if css else "&#%d;" % ord(c))
                       for c in text)
    parts = re.split(r"(<style>.*?</style>)", html, flags=re.DOTALL)
    return "".join(escaped(part, part.startswith("<style>")) for part in parts)


def main():
    path, esbuild = sys.argv[1:3]
    with open(path, encoding="utf-8") as f:
        page = f.read()
    if '<template id="zolm-wasm">' in page:
        return  # already packed
    found = list(re.finditer('wasmBinaryFile="' + re.escape(PREFIX) + '([A-Za-z0-9+/=]+)"', page))
    if len(found) != 1:
        sys.exit("pack_page.py: %s: %d embedded WebAssembly strings instead of 1" % (path, len(found)))
    wasm = found[0]
    script = page.rfind("<script>", 0, wasm.start())
    end = page.find("</script>", wasm.end())
    if script < 0 or end < 0:
        sys.exit("pack_page.py: %s: the WebAssembly is in no script" % path)
    body = minified(esbuild, page[script + len("<script>"):wasm.start(1)] + page[wasm.end(1):end])
    if re.search(r"</script|<!--", body, re.IGNORECASE):
        sys.exit("pack_page.py: %s: the minified script would end its element early" % path)
    page = (ascii_html(page[:script]) + '<template id="zolm-wasm">' + wasm.group(1) +
            "</template>\n" + "<script>" + body + ascii_html(page[end:]))
    beyond = re.search(r"[^\x00-\x7f]", page)
    if beyond:
        sys.exit("pack_page.py: %s: a letter beyond ASCII that no escape reached (a regular "
                 "expression's? write it as \\u%04x): %r" %
                 (path, ord(beyond.group()), page[max(0, beyond.start() - 40):beyond.end()]))
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
