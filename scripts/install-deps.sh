#!/usr/bin/env bash
# Installs every package the build, the tests and the command-line host need (Debian 12).
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
    juce-modules-source pkg-config cmake ninja-build g++ ccache
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core
    libjack-jackd2-dev lv2-dev
    # outside hosts for the validation tests: JACK with jalv, lilv's tools and lv2_validate's checker
    jackd2 jalv lilv-utils sordi
    # the Standalone check finds its window with xwininfo; the editor checks read the screen with Xlib
    x11-utils libx11-dev
    # the jalv.gtk3 check drags the editor's resize corner with the mouse
    xdotool
    # the fuzz targets (libFuzzer) and the ThreadSanitizer test are built with clang
    clang libclang-rt-14-dev
    # the widget tests run the image generator (scripts/make-images.py)
    python3-minimal
    # the render tool's tests read its streamed WAV output as another program would
    sox
    # and trace its system calls (the order of syncs and renames)
    strace
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    echo "Installing: ${missing[*]}"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
