#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite twice: once as shipped (under
# Xvfb, with the command-line host and the plug-in bundles) and once with ASan and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

jobs="$(nproc)"

echo "== Build and test (release) =="
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && xvfb-run -a ctest --output-on-failure --parallel "$jobs")

echo "== Build and test (AddressSanitizer + UndefinedBehaviorSanitizer) =="
"$root/scripts/build.sh" "$root/build-sanitize" -DKELVOR3_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-sanitize" && xvfb-run -a ctest --output-on-failure --parallel "$jobs")
