#!/usr/bin/env bash
# Installs what is needed, builds the plug-in and renders the built-in demo phrase through it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"

render="$root/build/tools/kelvor3-render_artefacts/Release/kelvor3-render"
out="$root/build/kelvor3-demo.wav"
"$render" -o "$out"
echo "Demo rendered to: $out"
