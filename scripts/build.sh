#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh BUILD_DIR [cmake options...]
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
cmake --build "$build" --parallel "$(nproc)"
