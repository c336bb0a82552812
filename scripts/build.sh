#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh BUILD_DIR [cmake options...]
# JOBS sets the parallel compile count (default: every core); TARGETS="a b" builds only those
# targets, for a quick loop on one test program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift

# ccache keeps its cache in the real home; the build itself runs with a private home, because
# the LV2 step loads the plug-in, which creates its preset folder.
export CCACHE_DIR="${CCACHE_DIR:-${HOME}/.cache/ccache}"
mkdir -p "$build/build-home"
export HOME="$(cd "$build" && pwd)/build-home"
export XDG_DATA_HOME="$HOME/.local/share"

cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
targets=()
for t in ${TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
