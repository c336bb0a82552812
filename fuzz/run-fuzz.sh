#!/usr/bin/env bash
# Runs one fuzz target for a fixed time, starting from its seed corpus:
#     fuzz/run-fuzz.sh TARGET SEED_FOLDER WORK_FOLDER SECONDS
# New inputs go to WORK_FOLDER/corpus; a crashing input is kept in WORK_FOLDER/artifacts.
set -euo pipefail
target="$1"; seeds="$2"; work="$3"; seconds="$4"

mkdir -p "$work/corpus" "$work/artifacts"
exec "$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=6144 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
