#!/usr/bin/env python3
"""Moves the page's WebAssembly out of its script: emscripten writes it into
the script as a base64 string, which the browser's script parser would read
as part of the script at every opening. Here it goes into the element
<template id="zolm-wasm"> before the script, which the HTML parser passes
over as text; wasm_element.js decodes it once and hands it to the runtime.
The page stays one file.

    pack_page.py PAGE.html      (rewritten in place)
"""
import re
import sys

PREFIX = "data:application/octet-stream;base64,"


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        page = f.read()
    if '<template id="zolm-wasm">' in page:
        return  # already packed
    found = list(re.finditer('wasmBinaryFile="' + re.escape(PREFIX) + '([A-Za-z0-9+/=]+)"', page))
    if len(found) != 1:
        sys.exit("pack_page.py: %s: %d embedded WebAssembly strings instead of 1" % (path, len(found)))
    wasm = found[0]
    script = page.rfind("<script", 0, wasm.start())
    if script < 0:
        sys.exit("pack_page.py: %s: the WebAssembly is in no script" % path)
    page = (page[:script] + '<template id="zolm-wasm">' + wasm.group(1) + "</template>\n" +
            page[script:wasm.start(1)] + page[wasm.end(1):])
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
