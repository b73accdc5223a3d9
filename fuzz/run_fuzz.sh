#!/usr/bin/env bash
# Run one fuzz target for a bounded time over a copy of its seed inputs.
#
#   run_fuzz.sh TARGET CORPUS_DIR
#
# ZOLM_FUZZ_SECONDS (default 10) sets the run time. The seeds are copied to
# a scratch folder, so inputs the fuzzer adds and any crash file stay out of
# the source tree; when ZOLM_FUZZ_KEEP names a folder, the grown corpus and
# crash files are kept there instead (make fuzz does that). A crash, leak,
# timeout or sanitizer report fails the run and prints the offending input.
set -euo pipefail

target=$1
seeds=$2
seconds=${ZOLM_FUZZ_SECONDS:-10}
name=$(basename "$target")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zolm-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

if [ -n "${ZOLM_FUZZ_KEEP:-}" ]; then
    work=$ZOLM_FUZZ_KEEP/$name
else
    work=$scratch
fi
mkdir -p "$work/corpus" "$work/artifacts"
if [ -d "$seeds" ]; then
    cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
fi

# The targets write their own scratch files under the temporary folder, so
# they run there rather than in the caller's directory.
cd "$scratch"
status=0
"$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?

if [ "$status" -ne 0 ]; then
    echo "$name: the fuzzer failed with status $status" >&2
    for f in "$work"/artifacts/*; do
        [ -e "$f" ] || continue
        echo "input $(basename "$f") ($(stat -c %s "$f") bytes):" >&2
        od -A d -t x1z -v "$f" | head -n 64 >&2
    done
    exit 1
fi
echo "$name: $(find "$work/corpus" -type f | wc -l) inputs in the corpus after ${seconds} s"
