#!/usr/bin/env python3
"""Moves the page's WebAssembly out of its script: emscripten writes it into
the script as a base64 string, which the browser's script parser would read
as part of the script at every opening. Here it goes into the element
<template id="zolm-wasm"> before the script, which the HTML parser passes
over as text; wasm_element.js decodes it once and hands it to the runtime.
The script itself is then minified by esbuild (local names shortened,
nothing that a browser of the page's kind would read otherwise: no syntax
newer than the script's own async functions). The page stays one file.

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
    done = subprocess.run([esbuild, "--minify", "--target=" + TARGET, "--charset=utf8",
                           "--log-level=warning"],
                          input=script, capture_output=True, text=True, encoding="utf-8",
                          check=False)
    if done.returncode != 0:
        sys.exit("pack_page.py: esbuild: " + done.stderr)
    return done.stdout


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
    page = (page[:script] + '<template id="zolm-wasm">' + wasm.group(1) + "</template>\n" +
            "<script>" + body + page[end:])
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
