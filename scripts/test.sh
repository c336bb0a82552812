#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite twice: once as shipped (under
# Xvfb, with the command-line host, the plug-in bundles, the validator and the outside hosts) and
# once with ASan and UBSan; then the clang checks: the fuzz targets for a short fixed time each and
# the ThreadSanitizer test.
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

echo "== Clang checks: fuzz targets (ASan + UBSan) and ThreadSanitizer =="
checks="$root/build-checks"
mkdir -p "$checks/build-home"
(
    export CCACHE_DIR="${CCACHE_DIR:-${HOME}/.cache/ccache}"
    export HOME="$checks/build-home" XDG_DATA_HOME="$checks/build-home/.local/share"
    cmake -S "$root/fuzz" -B "$checks" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$checks" --parallel "$jobs"
    cd "$checks" && ctest --output-on-failure --parallel "$jobs"
)
