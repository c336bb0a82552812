#!/usr/bin/env bash
# Side by side: renders the same MIDI through Kelvor3's LV2 and through three peers, Debian's
# synthv1, zynaddsubfx and yoshimi LV2s (all hosted by kelvor3-render, 48 kHz, 256-sample
# blocks), and prints the CPU each took, the ratios against the peers, the cheapest peer, the
# cost per voice-sample, how long the first instance takes to be ready and how a second
# instance prepares. Kelvor3 plays once per filter-pass target, forced through KELVOR3_SIMD.
# Installs synthv1-lv2, zynaddsubfx-lv2, yoshimi and lilv-utils when missing.
#
#   bench/compare-synthv1.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/ (made by scripts/build.sh build). The cases run interleaved: RUNS
# rounds (default 3), each running every case once in the same order, so that a busy spell on
# the machine hits all cases alike; the smallest CPU time of each case counts.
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

# Installs the Debian packages of those missing; the first argument says whether a failure stops
# the script (yoshimi's does not: without it, its rows are left out).
install_missing() {  # required|optional package...
    local need="$1" missing=() p
    shift
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    if ! { $sudo_cmd apt-get update -qq \
           && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
        [ "$need" = optional ] || exit 1
    fi
}
install_missing required synthv1-lv2 zynaddsubfx-lv2 lilv-utils
install_missing optional yoshimi

# The peers' URIs; zynaddsubfx's bundle also holds its effects, whose URIs carry a '/fx#', and
# yoshimi's a multi-part variant ('_multi') beside its plain one.
synthv1="$(lv2ls 2>/dev/null | grep -m1 -i 'synthv1' || true)"
zynaddsubfx="$(lv2ls 2>/dev/null | grep -i 'zynaddsubfx' | grep -v -m1 '/fx#' || true)"
yoshimi="$(lv2ls 2>/dev/null | grep -i 'yoshimi' | grep -v -m1 '_multi' || true)"
[ -n "$synthv1" ] || { echo "synthv1's LV2 plug-in was not found" >&2; exit 2; }
[ -n "$zynaddsubfx" ] || { echo "zynaddsubfx's LV2 plug-in was not found" >&2; exit 2; }
# yoshimi is a peer when it can be had and hosted; else its rows are left out, with the reason.
yoshimi_left_out=""
[ -n "$yoshimi" ] || yoshimi_left_out="its LV2 plug-in was not found (Debian package yoshimi, not installed or without it)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Kelvor3 keeps its presets under the home: give it a private one.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
# synthv1 links Qt even without its editor: no display is needed.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_DATA_HOME"
# Each case sets the target itself; an inherited choice would skew the others.
unset KELVOR3_SIMD

# Standard MIDI files, format 0, 480 ticks per quarter at 120 bpm (960 ticks a second).
# held.mid: sixteen notes (36, 39, ... 81, velocity 100) from 0.1 s, held for 8 s (a play mode
# change stops the notes of the first block, so the notes wait a little). idle.mid: no notes, only
# a note-off at 0 for a note that never sounded (the render tool refuses a file with no channel
# message at all).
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
smf "$work/idle.mid" "\\x00\\x80\\x3c\\x00\\x00\\xff\\x2f\\x00" 8

# Kelvor3's default patch plays mono: it is played in poly, like the peers, so 16 voices sound.
"$bench" --write-default-state="$work/default.kvl"
"$bench" --write-heavy-state="$work/heavy.kvl"

# The filter-pass targets, and which of them this processor runs.
targets=(scalar sse4.1 avx2)
declare -A available=([scalar]=1 [sse4.1]=0 [avx2]=0)
grep -qw sse4_1 /proc/cpuinfo && available[sse4.1]=1
grep -qw avx2 /proc/cpuinfo && available[avx2]=1

# The cases, in the order every round runs them:
#   case  plug-in (synthv1, zynaddsubfx, yoshimi, kelvor3, first or prepare)  notes (held or
#   idle)  state  target
# "first" is the benchmark program's first instance, built in a fresh process; "prepare" its
# second-instance prepare and resident growth (anonymous memory, after the first instance has
# played).
cases=(
    "synthv1          synthv1      held  -        -"
    "synthv1-idle     synthv1      idle  -        -"
    "zynaddsubfx      zynaddsubfx  held  -        -"
    "zynaddsubfx-idle zynaddsubfx  idle  -        -"
    "yoshimi          yoshimi      held  -        -"
    "yoshimi-idle     yoshimi      idle  -        -"
    "default/scalar   kelvor3      held  default  scalar"
    "default/sse4.1   kelvor3      held  default  sse4.1"
    "default/avx2     kelvor3      held  default  avx2"
    "heavy/scalar     kelvor3      held  heavy    scalar"
    "heavy/sse4.1     kelvor3      held  heavy    sse4.1"
    "heavy/avx2       kelvor3      held  heavy    avx2"
    "idle/scalar      kelvor3      idle  default  scalar"
    "idle/sse4.1      kelvor3      idle  default  sse4.1"
    "idle/avx2        kelvor3      idle  default  avx2"
    "first            first        -     -        -"
    "prepare          prepare      -     -        -"
)

declare -A cpu peak
prepare_ms="" prepare_mb="" idle_mb="" echo_mb="" first_ms="" first_cpu_ms=""

# Smaller of two numbers, the first possibly empty.
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }

# One render; keeps the case's smallest CPU seconds and its peak. The render's own log (peers
# print a lot to the terminal) stays in the work folder unless the render fails. A failed render
# of yoshimi leaves yoshimi out with its last line as the reason; any other stops the script.
render_case() {  # case plug-in notes state target
    local name="$1" plugin notes="$3" state="$4" target="$5" tail=2 options=()
    case "$2" in
        synthv1) plugin="$synthv1" ;;
        zynaddsubfx) plugin="$zynaddsubfx" ;;
        yoshimi) plugin="$yoshimi" ;;
        kelvor3) plugin="$kelvor_lv2"; options=(--state "$work/$state.kvl") ;;
    esac
    [ "$notes" = idle ] && tail=10
    local log="$work/render.log"
    local environment=()
    [ "$target" != - ] && environment=("KELVOR3_SIMD=$target")
    if ! env "${environment[@]}" "$render" --plugin "$plugin" --midi "$work/$notes.mid" --tail "$tail" --bits 32 \
             -o "$work/out.wav" "${options[@]}" > "$log" 2>&1; then
        if [ "$2" = yoshimi ]; then
            yoshimi_left_out="kelvor3-render could not play it: $(tail -n 1 "$log")"
            unset "cpu[yoshimi]" "cpu[yoshimi-idle]"
            return
        fi
        echo "render of $name failed:" >&2
        tail -n 5 "$log" >&2
        exit 1
    fi
    cpu[$name]="$(smaller "${cpu[$name]:-}" "$(awk '/^CPU:/ { print $2 }' "$log")")"
    peak[$name]="$(awk '/^length:/ { sub(/,$/, "", $5); print $5 }' "$log")"
}

# One value of a benchmark from Google Benchmark's JSON: file, benchmark name prefix, field.
bench_value() {
    local value
    value="$(awk -v prefix="\"$2" -v field="\"$3\":" '
        /"name":/ { name = $2 }
        index(name, prefix) == 1 && index($0, field) > 0 { value = $NF; sub(/,$/, "", value); gsub(/"/, "", value); print value; exit }
    ' FS=': ' "$1")"
    [ -n "$value" ] || { echo "kelvor3_bench gave no \"$3\" for $2" >&2; exit 1; }
    echo "$value"
}

# A benchmark's time in milliseconds: file, benchmark name prefix, field (real_time or cpu_time).
bench_ms() {
    awk -v t="$(bench_value "$1" "$2" "$3")" -v u="$(bench_value "$1" "$2" time_unit)" \
        'BEGIN { f["ns"] = 1e-6; f["us"] = 1e-3; f["ms"] = 1; f["s"] = 1e3; printf "%.1f", t * f[u] }'
}

# The first instance in a fresh process: wall-clock time until it is constructed with its tables
# built (the smallest), and the CPU of every thread of the process meanwhile (of the same run).
first_case() {
    local json="$work/first.json" ms
    "$bench" --benchmark_filter='^BM_ConstructFirstProcessor/' --benchmark_format=json > "$json" 2> "$work/bench.log"
    ms="$(bench_ms "$json" BM_ConstructFirstProcessor real_time)"
    if [ "$(smaller "$first_ms" "$ms")" = "$ms" ]; then
        first_ms="$ms"
        first_cpu_ms="$(bench_ms "$json" BM_ConstructFirstProcessor cpu_time)"
    fi
}

# The second instance's prepare time (CPU ms, the smallest) and resident growth (MB, the largest)
# across prepare, a first idle second and a second with the echo on.
prepare_case() {
    local json="$work/prepare.json"
    "$bench" --benchmark_filter='^BM_(PrepareSecondInstance|ResidentGrowthIdle)/' --benchmark_format=json \
        > "$json" 2> "$work/bench.log"
    local unit ms
    unit="$(bench_value "$json" BM_PrepareSecondInstance time_unit)"
    ms="$(awk -v t="$(bench_value "$json" BM_PrepareSecondInstance cpu_time)" -v u="$unit" \
          'BEGIN { f["ns"] = 1e-6; f["us"] = 1e-3; f["ms"] = 1; f["s"] = 1e3; printf "%.3f", t * f[u] }')"
    prepare_ms="$(smaller "$prepare_ms" "$ms")"
    prepare_mb="$(larger "$prepare_mb" "$(bench_value "$json" BM_PrepareSecondInstance "resident MB")")"
    idle_mb="$(larger "$idle_mb" "$(bench_value "$json" BM_ResidentGrowthIdle "idle MB")")"
    echo_mb="$(larger "$echo_mb" "$(bench_value "$json" BM_ResidentGrowthIdle "echo on MB")")"
}

echo "synthv1: $synthv1"
echo "zynaddsubfx: $zynaddsubfx"
echo "yoshimi: ${yoshimi:-none}"
echo "Kelvor3: $kelvor_lv2"
echo "10 s of audio at 48 kHz, 256-sample blocks, 16 held notes; CPU seconds, best of $runs interleaved rounds"
# CPU time grows when the other cores are busy (shared caches, clock): the load tells how much to trust it.
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load) on $(nproc) cores"

for round in $(seq "$runs"); do
    for row in "${cases[@]}"; do
        read -r name plugin notes state target <<< "$row"
        if [ "$plugin" = prepare ]; then
            prepare_case
        elif [ "$plugin" = first ]; then
            first_case
        elif [ "$plugin" = yoshimi ] && [ -n "$yoshimi_left_out" ]; then
            :
        elif [ "$target" = - ] || [ "${available[$target]}" = 1 ]; then
            render_case "$name" "$plugin" "$notes" "$state" "$target"
        fi
    done
    echo "round $round of $runs done" >&2
done
echo "load average after: $(load)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
percent() { awk -v a="$1" 'BEGIN { printf "%.3f %%", a / 10 * 100 }'; }
# Nanoseconds per voice-sample: 16 voices over 480,000 samples.
per_voice_sample() { awk -v a="$1" 'BEGIN { printf "%.1f", a / (16 * 480000) * 1e9 }'; }

echo
row_format='%-22s %8s %10s %10s %14s %10s %10s\n'
printf "$row_format" "case" "CPU s" "core" "x synthv1" "x zynaddsubfx" "x yoshimi" "peak dBFS"
for row in "${cases[@]}"; do
    read -r name plugin notes state target <<< "$row"
    [ "$plugin" = prepare ] || [ "$plugin" = first ] && continue
    [ "$plugin" = yoshimi ] && [ -n "$yoshimi_left_out" ] && continue
    label="$name"
    [ "$plugin" = kelvor3 ] && label="Kelvor3 $name"
    [ "$plugin" != kelvor3 ] && [ "$notes" = held ] && label="$name default"
    if [ -z "${cpu[$name]:-}" ]; then
        printf "$row_format" "$label" "n/a" "" "" "" "" "(no $target)"
        continue
    fi
    suffix=""
    [ "$notes" = idle ] && suffix="-idle"
    level="${peak[$name]}"
    [ "$notes" = held ] && [ "$level" = -inf ] && level="-inf SILENT"
    printf "$row_format" "$label" "${cpu[$name]}" "$(percent "${cpu[$name]}")" \
        "$(ratio "${cpu[$name]}" "${cpu[synthv1$suffix]}")" "$(ratio "${cpu[$name]}" "${cpu[zynaddsubfx$suffix]}")" \
        "$(ratio "${cpu[$name]}" "${cpu[yoshimi$suffix]:-}")" "$level"
done
echo "ratio: CPU against the peer with the same notes (idle rows: against the peer's idle);"
echo "peak: the held rows must sound, or their CPU means nothing."
[ -n "$yoshimi_left_out" ] && echo "yoshimi left out: $yoshimi_left_out"

# The cheapest peer with notes held: the smaller CPU of yoshimi and zynaddsubfx.
cheapest=zynaddsubfx
[ -n "${cpu[yoshimi]:-}" ] && [ "$(smaller "${cpu[zynaddsubfx]}" "${cpu[yoshimi]}")" = "${cpu[yoshimi]}" ] && cheapest=yoshimi
echo
echo "cheapest peer in this run: $cheapest (${cpu[$cheapest]} s held); Kelvor3 against it:"
for patch in default heavy; do
    line="  $patch:"
    for target in "${targets[@]}"; do
        line+=" $target $(ratio "${cpu[$patch/$target]:-}" "${cpu[$cheapest]}");"
    done
    echo "${line%;}"
done

echo
echo "Kelvor3 voice-sample cost, ns (CPU s / (16 voices x 480,000 samples)):"
printf '%-10s %10s %10s %10s\n' "patch" "${targets[@]}"
for patch in default heavy; do
    figures=()
    for target in "${targets[@]}"; do
        figures+=("$([ -n "${cpu[$patch/$target]:-}" ] && per_voice_sample "${cpu[$patch/$target]}" || echo "n/a")")
    done
    printf '%-10s %10s %10s %10s\n' "$patch" "${figures[@]}"
done

echo
echo "first instance ms: $first_ms (kelvor3_bench, a fresh process each round: constructed, its tables built;" \
     "best of $runs, wall clock; CPU of all its threads $first_cpu_ms ms, $(nproc) cores usable)"

kilobytes() { awk -v mb="$1" 'BEGIN { printf "%.1f kB", mb * 1000 }'; }
echo
echo "Second instance (kelvor3_bench, after a first one has played): prepareToPlay $prepare_ms ms CPU (best of $runs);"
echo "anonymous resident growth (largest of $runs): prepare $(kilobytes "$prepare_mb") (the delay lines' 24576.0 kB" \
     "included), first idle second" \
     "$(kilobytes "$idle_mb"), then a second with the echo on $(kilobytes "$echo_mb")"

# Goals: case prefix, peer case, limit, what it says.
echo
echo "Goals:"
goals=(
    "default $cheapest 1.0 default <= the cheapest peer ($cheapest)"
    "heavy   synthv1      1.2 heavy <= 1.2 x synthv1"
    "idle    synthv1-idle 1.5 idle <= 1.5 x synthv1's idle"
)
for goal in "${goals[@]}"; do
    read -r prefix peer limit text <<< "$goal"
    line="  $text:"
    for target in "${targets[@]}"; do
        r="$(ratio "${cpu[$prefix/$target]:-}" "${cpu[$peer]}")"
        verdict="$(awk -v r="$r" -v l="$limit" 'BEGIN { print (r == "n/a") ? "" : (r + 0 <= l + 0 ? " met" : " not met") }')"
        line+=" $target $r$verdict;"
    done
    echo "${line%;}"
done
# Resident growth counts the pages the process writes (not its code, which every instance
# shares). Prepare makes the effects' four delay lines resident (24.576 MB, 6.144 MB each) so
# that the audio thread never waits for one of their pages; beyond them, prepare and the idle
# and echo-on seconds write only a few pages of the instance's small buffers (the pages at the
# lines' ends also hold other members and were resident before, so a few kB below 0 means none).
# The kernel's zeroing of the lines' pages is most of prepare's time.
awk -v ms="$prepare_ms" -v p="$prepare_mb" -v i="$idle_mb" -v e="$echo_mb" -v first="$first_ms" 'BEGIN {
    lines = 24.576
    printf "  first instance ready < 100 ms: %s ms %s\n", first, (first + 0 < 100 ? "met" : "not met")
    printf "  prepareToPlay of a second instance < 20 ms: %s ms %s\n", ms, (ms + 0 < 20 ? "met" : "not met")
    printf "  resident growth beyond the delay lines (%.3f MB) under 64 kB: %.1f kB %s\n", \
           lines, (p - lines + i + e) * 1000, ((p - lines + i + e) * 1000 < 64 ? "met" : "not met")
}'
