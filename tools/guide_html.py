#!/usr/bin/env python3
"""The teachers' guide as one HTML file to hand out beside zolm.html: the
Markdown of doc/Anleitung-Lehrkraefte.md with its pictures inside the file
(data: addresses), so that it opens from any folder, on any device, and
loads nothing from anywhere.

Usage: guide_html.py GUIDE.md OUT.html
Needs Debian's python3-markdown."""

import base64
import os
import re
import sys

import markdown

STYLE = """
body { font-family: sans-serif; max-width: 52em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
img { max-width: 100%; border: 1px solid #888; }
code, pre { background: #eee; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #888; padding: 0.2em 0.5em; text-align: left; }
@media print { a { color: inherit; } }
"""


def picture_inline(match, folder):
    """An <img> whose picture beside the guide is put into the file."""
    source = match.group(2)
    path = os.path.join(folder, source)
    if re.match(r"^[a-z]+:", source) or not source.endswith(".png"):
        raise SystemExit("guide_html.py: only PNG pictures beside the guide: " + source)
    with open(path, "rb") as picture:
        data = base64.b64encode(picture.read()).decode("ascii")
    return match.group(1) + "data:image/png;base64," + data + match.group(3)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: guide_html.py GUIDE.md OUT.html")
    guide, out = sys.argv[1], sys.argv[2]
    with open(guide, encoding="utf-8") as source:
        text = source.read()
    title = text.splitlines()[0].lstrip("# ").strip()
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"],
                             extension_configs={"toc": {"slugify": slug}})
    body = re.sub(r'(<img [^>]*src=")([^"]+)(")',
                  lambda m: picture_inline(m, os.path.dirname(os.path.abspath(guide))), body)
    page = ('<!DOCTYPE html>\n<html lang="de">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>" + title + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n" +
            body + "\n</body>\n</html>\n")
    with open(out, "w", encoding="utf-8") as written:
        written.write(page)


def slug(value, separator):
    """A heading's anchor as the guide's own links write it: small letters,
    umlauts kept, blanks as hyphens, other signs left out."""
    value = re.sub(r"[^\w\s-]", "", value.lower(), flags=re.UNICODE)
    return re.sub(r"\s+", separator, value.strip())


if __name__ == "__main__":
    main()
