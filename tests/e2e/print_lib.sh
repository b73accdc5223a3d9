#!/bin/bash
# What the print tests share, sourced with the program's path and any tools
# a test needs besides chromium, its driver, poppler-utils and Debian's
# Python with selenium: zolm-report beside the program, the Python, a
# scratch folder removed at the end, and fail. Skips (status 77) when a
# tool is missing.
#
#   . print_lib.sh <path-to-zolm> [tool ...]

bin=${1:?usage: $0 <path-to-zolm>}
# shellcheck disable=SC2034  # read by the scripts that source this
report=$(cd "$(dirname "$bin")" && pwd)/zolm-report
python=${PYTHON:-/usr/bin/python3}  # the Python of Debian's selenium
for tool in chromium chromedriver pdfinfo pdftotext pdftoppm "${@:2}" "$python"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (make test installs it)" >&2
        exit 77
    fi
done
if ! "$python" -c 'import selenium' 2>/dev/null; then
    echo "SKIP: python3-selenium is not installed (make test installs it)" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
