#!/usr/bin/env bash
# Side by side: renders the same MIDI through Kelvor3's LV2 and through Debian's synthv1 LV2
# (both hosted by kelvor3-render, 48 kHz, 256-sample blocks) and prints the CPU each took and
# the ratio. Installs synthv1-lv2 and lilv-utils when missing.
#
#   bench/compare-synthv1.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/ (made by scripts/build.sh build); each render runs RUNS times
# (default 3) and the smallest CPU time counts, since the machine may be busy.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"

render="$build/tools/kelvor3-render_artefacts/Release/kelvor3-render"
kelvor_lv2="$build/Kelvor3_artefacts/Release/LV2/Kelvor3.lv2"
bench="$build/bench/kelvor3_bench"
for needed in "$render" "$kelvor_lv2" "$bench"; do
    [ -e "$needed" ] || { echo "missing $needed: run scripts/build.sh build first" >&2; exit 2; }
done

missing=()
for p in synthv1-lv2 lilv-utils; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

synthv1="$(lv2ls 2>/dev/null | grep -m1 -i 'synthv1' || true)"
if [ -z "$synthv1" ]; then
    synthv1="$(ls -d /usr/lib/lv2/synthv1.lv2 /usr/lib/*/lv2/synthv1.lv2 2>/dev/null | head -n1 || true)"
fi
[ -n "$synthv1" ] || { echo "synthv1's LV2 plug-in was not found" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Kelvor3 keeps its presets under the home: give it a private one.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
# synthv1 links Qt even without its editor: no display is needed.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_DATA_HOME"

# Standard MIDI files, format 0, 480 ticks per quarter at 120 bpm (960 ticks a second).
# held.mid: sixteen notes (36, 39, ... 81, velocity 100) from 0.1 s, held for 8 s (a play mode
# change stops the notes of the first block, so the notes wait a little). idle.mid: no notes.
smf() {  # $1 file, $2 track bytes as \x escapes, $3 track length
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x00\x00\x00%b%b' "$(printf '\\x%02x' "$3")" "$2" > "$1"
}
ons="" offs=""
for i in $(seq 0 15); do
    note=$(printf '\\x%02x' $((36 + 3 * i)))
    [ "$i" -eq 0 ] && ons+="\\x60\\x90${note}\\x64" || ons+="\\x00\\x90${note}\\x64"
    [ "$i" -eq 0 ] && offs+="\\xbc\\x00\\x80${note}\\x00" || offs+="\\x00\\x80${note}\\x00"
done
smf "$work/held.mid" "${ons}${offs}\\x00\\xff\\x2f\\x00" 133
smf "$work/idle.mid" "\\x00\\xff\\x2f\\x00" 4

# Kelvor3's default patch plays mono: it is played in poly, like synthv1, so 16 voices sound.
"$bench" --write-default-state="$work/default.kvl"
"$bench" --write-heavy-state="$work/heavy.kvl"

# Smallest CPU seconds of RUNS renders: cpu PLUGIN MIDI TAIL [extra options...]
cpu() {
    local plugin="$1" midi="$2" tail="$3" best=""
    shift 3
    for _ in $(seq "$runs"); do
        local line
        line="$("$render" --plugin "$plugin" --midi "$midi" --tail "$tail" --bits 32 -o "$work/out.wav" "$@" | grep '^CPU:')"
        local seconds
        seconds="$(echo "$line" | awk '{print $2}')"
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$seconds"; fi
    done
    echo "$best"
}

echo "synthv1: $synthv1"
echo "Kelvor3: $kelvor_lv2"
echo "10 s of audio at 48 kHz, 256-sample blocks; CPU seconds, best of $runs"

k_default=$(cpu "$kelvor_lv2" "$work/held.mid" 2 --state "$work/default.kvl")
k_heavy=$(cpu "$kelvor_lv2" "$work/held.mid" 2 --state "$work/heavy.kvl")
k_idle=$(cpu "$kelvor_lv2" "$work/idle.mid" 10 --state "$work/default.kvl")
s_default=$(cpu "$synthv1" "$work/held.mid" 2)
s_idle=$(cpu "$synthv1" "$work/idle.mid" 10)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
percent() { awk -v a="$1" 'BEGIN { printf "%.3f %%", a / 10 * 100 }'; }

printf '%-34s %10s %12s %8s\n' "case" "CPU s" "core" "ratio"
printf '%-34s %10s %12s %8s\n' "synthv1, default patch, 16 notes" "$s_default" "$(percent "$s_default")" "1.00"
printf '%-34s %10s %12s %8s\n' "Kelvor3, default patch, 16 notes" "$k_default" "$(percent "$k_default")" "$(ratio "$k_default" "$s_default")"
printf '%-34s %10s %12s %8s\n' "Kelvor3, heavy patch, 16 notes" "$k_heavy" "$(percent "$k_heavy")" "$(ratio "$k_heavy" "$s_default")"
printf '%-34s %10s %12s %8s\n' "synthv1, idle" "$s_idle" "$(percent "$s_idle")" ""
printf '%-34s %10s %12s %8s\n' "Kelvor3, idle" "$k_idle" "$(percent "$k_idle")" "$(ratio "$k_idle" "$s_idle")"
echo "ratio: CPU against synthv1 with the same notes (idle: against synthv1 idle)."
echo "Goals: default <= 1, heavy <= 3, Kelvor3 idle under 0.2 % of a core."
