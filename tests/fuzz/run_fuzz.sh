#!/bin/sh
# Runs a fuzz target for a bounded time over a fresh corpus seeded from the
# golden folders: run_fuzz.sh <target> <seconds> <seed folder>...
# FUZZ_MAX_LEN sets the largest input (20000 bytes unless set).
set -eu
target=$1
seconds=$2
shift 2
corpus=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-corpus.XXXXXX")
trap 'rm -rf "$corpus"' EXIT INT TERM
exec_dir=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-run.XXXXXX")
cd "$exec_dir"
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${FUZZ_MAX_LEN:-20000}" -print_final_stats=1 "$corpus" "$@"
