#!/usr/bin/env bash
# The live view's cost: the demo recorder measuring from the simulated ThinkRF
# receiver (as scripts/run-demo starts them), the viewer on its own virtual
# display connected to it with the demo job picked, the window filling the
# screen. Prints the viewer's CPU beside the recorder's, as a share of one
# core (user + system time from /proc/<pid>/stat over a fixed window), first
# with the live spectrum alone, then with the waterfall below it. The goal:
# spectrum plus waterfall at most 25 % of a core. Before each window the plot
# must be on the screen, after it the screen must still change (a viewer
# that stopped drawing would cost nothing).
#
#   bench/viewer_live_cpu.sh [--seconds N] [--size WxH] [--shots DIR] [--folder DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ONDAVIS_BUILD_DIR:-$root/build}"
seconds=30
size=1600x1000
shots=
folder=
usage() { echo "usage: $0 [--seconds N] [--size WxH] [--shots DIR] [--folder DIR]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) [ $# -ge 2 ] || usage; seconds=$2; shift 2 ;;
    --size) [ $# -ge 2 ] || usage; size=$2; shift 2 ;;
    --shots) [ $# -ge 2 ] || usage; shots=$2; shift 2 ;;
    --folder) [ $# -ge 2 ] || usage; folder=$2; shift 2 ;;
    *) usage ;;
  esac
done
case "$seconds" in ''|*[!0-9]*|0) usage ;; esac
case "$size" in [0-9]*x[0-9]*) ;; *) usage ;; esac

recorder="$build/bin/OndavisRecord"
viewer="$build/bin/Ondavis"
simulator="$build/fixtures/ThinkRfSimulator"
configure="$build/fixtures/OndavisDemoConfig"
select="$build/bench-bin/viewer_live_select"
for f in "$recorder" "$viewer" "$simulator" "$configure" "$select" "$build/bin/OndavisDriver_thinkRF.so"; do
  [ -e "$f" ] || { echo "viewer_live_cpu: $f is missing; build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "viewer_live_cpu: Xvfb is needed" >&2; exit 1; }

# On a busy machine the simulated receiver loses samples and the viewer gets
# fewer spectra than the job's rate, which would make it look cheap: where
# allowed, the four programs run ahead of other work (nice -10).
first=(nice -n -10)
"${first[@]}" true 2>/dev/null || first=()

[ -n "$folder" ] || folder=$(mktemp -d "${TMPDIR:-/tmp}/viewer_live_cpu.XXXXXX")
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
mkdir -p "$folder/home" "$folder/config" "$folder/data" "$folder/cache" "$folder/runtime" "$folder/tmp" "$folder/records"
chmod 700 "$folder/runtime"
[ -z "$shots" ] || { mkdir -p "$shots" && shots=$(cd "$shots" && pwd); }
demo_env=(env -u XDG_CONFIG_DIRS HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data"
          XDG_CACHE_HOME="$folder/cache" XDG_RUNTIME_DIR="$folder/runtime" TMPDIR="$folder/tmp")

xvfb_pid= sim_pid= rec_pid= view_pid=
cleanup() {
  local pid i
  for pid in $view_pid $rec_pid $sim_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for ((i = 0; i < 100; i++)); do
    jobs -pr | grep -q . || break
    sleep 0.1
  done
  for pid in $(jobs -pr); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Waits (polling at 50 ms) until a command succeeds, at most $1 seconds.
wait_until() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

rm -f "$folder/display" # a reused folder's display is gone
"${first[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb_pid=$!
wait_until 30 test -s "$folder/display" || { echo "viewer_live_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$folder/display")"

"${first[@]}" "$simulator" --port 0 --model 408 --serial DEMO0001 --tone-hz 100000000 --tone-dbm -65 \
  --report-ms 2000 >"$folder/simulator.log" 2>&1 &
sim_pid=$!
port_of_sim() { sed -n 's/^hislip-port \([0-9][0-9]*\)$/\1/p' "$folder/simulator.log" | grep -q .; }
wait_until 120 port_of_sim || { echo "viewer_live_cpu: the simulator did not start" >&2; exit 1; }
port=$(sed -n 's/^hislip-port \([0-9][0-9]*\)$/\1/p' "$folder/simulator.log")
"${demo_env[@]}" "$configure" --folder "$folder" --receiver "127.0.0.1:$port" --serial DEMO0001 --model 408 \
  >"$folder/settings.txt"
address=$(sed -n 's/^viewer-address \(.*\)$/\1/p' "$folder/settings.txt")
[ -n "$address" ] || { echo "viewer_live_cpu: no viewer address in the demo settings" >&2; exit 1; }

(cd "$folder" && exec "${first[@]}" "${demo_env[@]}" "$recorder") >"$folder/recorder.log" 2>&1 &
rec_pid=$!
conf="$folder/config/Lorquist/Ondavis.conf"
mkdir -p "$(dirname "$conf")"
printf '[DeviceList]\nDeviceListCount=1\nDeviceList_0=%s\n' "$address" >"$conf"
(cd "$folder" && exec "${first[@]}" "${demo_env[@]}" "$viewer") >"$folder/viewer.log" 2>&1 &
view_pid=$!

ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# Where perf may place probes in the viewer, the window also counts the
# spectra it was handed, the frames each view painted and the composes of a
# window (each one draws the whole window with OpenGL: the top-level window's
# image and the views' textures, then swaps).
probes=()
probe_group=
if command -v perf >/dev/null && [ "$(id -u)" = 0 ]; then
  probe_group="viewer_live_cpu_$$"
  # The compose is found by its address: perf takes no versioned C++ name.
  gui=$(ldd "$viewer" | sed -n 's/^[[:space:]]*libQt6Gui\.so[^ ]* => \([^ ]*\) .*/\1/p')
  compose=$(nm -D --defined-only "$gui" 2>/dev/null |
            awk '!f && $3 ~ /^_ZN21QPlatformBackingStore8rhiFlushEP7QWindowd/ { sub(/^0+/, "", $1); print "0x" $1; f = 1 }')
  for spot in "$viewer:_ZN15CWidgetSpectrum19SetData_MeasurementEPK23StructMonitorFileFormatPKv" \
              "$viewer:_ZN15CWidgetSpectrum7paintGLEv" "$viewer:_ZN16CWidgetWaterFall7paintGLEv" \
              "$gui:$compose"; do
    name="p${#probes[@]}"
    if [ -n "${spot%%:*}" ] && [ -n "${spot#*:}" ] && perf probe -q -x "${spot%%:*}" -a "$probe_group:$name=${spot#*:}" >/dev/null 2>&1; then
      probes+=("$probe_group:$name")
    fi
  done
  [ "${#probes[@]}" -eq 4 ] || probes=()
fi
remove_probes() { [ -z "$probe_group" ] || perf probe -q -d "$probe_group:*" >/dev/null 2>&1 || true; }
trap 'remove_probes; cleanup' EXIT

# One measuring window: prints "<viewer %> <recorder %> <spectra/s>
# <spectrum frames/s> <waterfall frames/s> <composes/s>" (rates "-" without
# probes).
measure() {
  local v0 r0 v1 r1 t0 t1 counts="- - - -"
  v0=$(cpu_ticks "$view_pid") r0=$(cpu_ticks "$rec_pid") t0=$(date +%s%N)
  if [ "${#probes[@]}" -eq 4 ]; then
    perf stat -x, -e "${probes[0]}" -e "${probes[1]}" -e "${probes[2]}" -e "${probes[3]}" -p "$view_pid" \
      -o "$folder/counts" -- sleep "$seconds" >/dev/null 2>&1 || true
    counts=$(cut -d, -f1 "$folder/counts" | grep -E '^[0-9]+$' | tr '\n' ' ')
  else
    sleep "$seconds"
  fi
  v1=$(cpu_ticks "$view_pid") r1=$(cpu_ticks "$rec_pid") t1=$(date +%s%N)
  awk -v v="$((v1 - v0))" -v r="$((r1 - r0))" -v t="$((t1 - t0))" -v hz="$ticks" -v c="$counts" \
    'BEGIN { s = t / 1e9; n = split(c, a, " ");
             printf "%.1f %.1f", 100 * v / hz / s, 100 * r / hz / s;
             for (i = 1; i <= 4; ++i) if (n == 4 && a[i] != "-") printf " %.1f", a[i] / s; else printf " -";
             printf "\n" }'
}

live_or_fail() {
  if ! "$select" --changing; then
    echo "viewer_live_cpu: the view stopped drawing; nothing was measured" >&2
    exit 1
  fi
}

shot_arg=()
[ -z "$shots" ] || shot_arg=(--shot "$shots/viewer_live_spectrum.png")
if ! timeout 300 "$select" --lower-view 1 "${shot_arg[@]}"; then
  echo "viewer_live_cpu: the live spectrum never showed; viewer log:" >&2
  tail -n 20 "$folder/viewer.log" >&2
  exit 1
fi
sleep 3 # the first frames after the pick settle
live_or_fail
read -r view_spectrum rec_spectrum data_spectrum frames_spectrum _ composes_spectrum < <(measure)
live_or_fail

# The waterfall below the spectrum: Ctrl+2.
[ -z "$shots" ] || shot_arg=(--shot "$shots/viewer_live_waterfall.png")
timeout 300 "$select" --lower-view 2 "${shot_arg[@]}" >/dev/null || { echo "viewer_live_cpu: no waterfall" >&2; exit 1; }
live_or_fail
read -r view_both rec_both data_both frames_both frames_fall composes_both < <(measure)
live_or_fail

echo "viewer_live_cpu: ${size} screen, ${seconds} s windows, $(nproc) cores,$(uptime | sed 's/.*load/ load/')"
printf '%-24s %8s %9s %10s %14s %15s %11s\n' "share of one core" viewer recorder "spectra/s" "spectrum fr/s" \
  "waterfall fr/s" "composes/s"
printf '%-24s %7s%% %8s%% %10s %14s %15s %11s\n' "live spectrum" "$view_spectrum" "$rec_spectrum" "$data_spectrum" \
  "$frames_spectrum" - "$composes_spectrum"
printf '%-24s %7s%% %8s%% %10s %14s %15s %11s\n' "spectrum and waterfall" "$view_both" "$rec_both" "$data_both" \
  "$frames_both" "$frames_fall" "$composes_both"
# The cost at the job's rate of 10 spectra/s, where the spectra were counted.
at_ten() { awk -v v="$1" -v d="$2" 'BEGIN { if (d == "-" || d <= 0) print "-"; else printf "%.1f\n", v * 10 / d }'; }
both_ten=$(at_ten "$view_both" "$data_both")
echo "viewer_live_cpu: viewer at 10 spectra/s: live spectrum $(at_ten "$view_spectrum" "$data_spectrum") %," \
  "spectrum and waterfall $both_ten %"
# The viewer's CPU time per compose of its window (the compose, the frames
# painted for it and everything else, all threads): one spectrum should take
# one compose, and on a software renderer the compose's cost grows with the
# window's area, not with what changed in it.
per_compose() { awk -v v="$1" -v c="$2" 'BEGIN { if (c == "-" || c <= 0) print "-"; else printf "%.1f\n", v * 10 / c }'; }
echo "viewer_live_cpu: viewer CPU per compose: live spectrum $(per_compose "$view_spectrum" "$composes_spectrum") ms," \
  "spectrum and waterfall $(per_compose "$view_both" "$composes_both") ms"
# How well the simulated receiver kept up (it loses samples on a busy machine).
echo "viewer_live_cpu: receiver simulator: $(grep '^if-packets' "$folder/simulator.log" | tail -n1)"
if [ "$data_spectrum" = 0.0 ] || [ "$data_both" = 0.0 ]; then
  echo "viewer_live_cpu: the viewer was handed no spectrum in a window; nothing was measured" >&2
  exit 1
fi
verdict=$view_both
[ "$both_ten" = - ] || verdict=$both_ten
if awk -v v="$verdict" 'BEGIN { exit !(v <= 25.0) }'; then
  echo "viewer_live_cpu: goal met (spectrum and waterfall at most 25 % of a core)"
else
  echo "viewer_live_cpu: goal missed (spectrum and waterfall above 25 % of a core)"
fi
