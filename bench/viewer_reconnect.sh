#!/usr/bin/env bash
# A viewer restarted at once against the demo recorder (the simulated ThinkRF
# receiver, as scripts/run-demo starts it), 50 times: the running viewer is
# ended by File > Quit (Ctrl+Q on its window), SIGTERM or SIGKILL in turn and
# the next one started right away. Prints each time from the start of a
# viewer to the recorder's log line that serves it, and the worst; the goal
# is under 5 s. Runs under its own virtual display.
#
#   bench/viewer_reconnect.sh [--rounds N] [--folder DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ONDAVIS_BUILD_DIR:-$root/build}"
rounds=50
folder=
usage() { echo "usage: $0 [--rounds N] [--folder DIR]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --folder) [ $# -ge 2 ] || usage; folder=$2; shift 2 ;;
    *) usage ;;
  esac
done
case "$rounds" in ''|*[!0-9]*) usage ;; esac

recorder="$build/bin/OndavisRecord"
viewer="$build/bin/Ondavis"
simulator="$build/fixtures/ThinkRfSimulator"
configure="$build/fixtures/OndavisDemoConfig"
for f in "$recorder" "$viewer" "$simulator" "$configure" "$build/bin/OndavisDriver_thinkRF.so"; do
  [ -e "$f" ] || { echo "viewer_reconnect: $f is missing; build first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "viewer_reconnect: $tool is needed" >&2; exit 1; }
done

[ -n "$folder" ] || folder=$(mktemp -d "${TMPDIR:-/tmp}/viewer_reconnect.XXXXXX")
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
mkdir -p "$folder/home" "$folder/config" "$folder/data" "$folder/cache" "$folder/runtime" "$folder/tmp" "$folder/records"
chmod 700 "$folder/runtime"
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

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb_pid=$!
wait_until 30 test -s "$folder/display" || { echo "viewer_reconnect: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$folder/display")"

"$simulator" --port 0 --model 408 --serial DEMO0001 --tone-hz 100000000 >"$folder/simulator.log" 2>&1 &
sim_pid=$!
port_of_sim() { sed -n 's/^hislip-port \([0-9][0-9]*\)$/\1/p' "$folder/simulator.log" | grep -q .; }
wait_until 30 port_of_sim || { echo "viewer_reconnect: the simulator did not start" >&2; exit 1; }
port=$(sed -n 's/^hislip-port \([0-9][0-9]*\)$/\1/p' "$folder/simulator.log")
"${demo_env[@]}" "$configure" --folder "$folder" --receiver "127.0.0.1:$port" --serial DEMO0001 --model 408 \
  >"$folder/settings.txt"
address=$(sed -n 's/^viewer-address \(.*\)$/\1/p' "$folder/settings.txt")
[ -n "$address" ] || { echo "viewer_reconnect: no viewer address in the demo settings" >&2; exit 1; }

(cd "$folder" && exec "${demo_env[@]}" "$recorder") >"$folder/recorder.log" 2>&1 &
rec_pid=$!

conf="$folder/config/Lorquist/Ondavis.conf"
mkdir -p "$(dirname "$conf")"
printf '[DeviceList]\nDeviceListCount=1\nDeviceList_0=%s\n' "$address" >"$conf"

served() { grep -c "TCP link: client .* served" "$folder/recorder.log" || true; }
now_ms() { date +%s%3N; }

# The recorder opens its server a little after its start.
wait_until 120 grep -q "TCP link: client .* served" "$folder/recorder.log" 2>/dev/null &
probe_wait=$!
start_viewer() {
  (cd "$folder" && exec "${demo_env[@]}" "$viewer") >>"$folder/viewer.log" 2>&1 &
  view_pid=$!
}
start_viewer
if ! wait "$probe_wait"; then
  echo "viewer_reconnect: the first viewer was never served; recorder log:" >&2
  tail -n 20 "$folder/recorder.log" >&2
  exit 1
fi

worst=0
methods=(quit TERM KILL)
for ((round = 1; round <= rounds; round++)); do
  method=${methods[$(((round - 1) % 3))]}
  # The viewer's window must be up before Ctrl+Q can reach it; without a
  # window manager the focus is set directly and the keys are real ones.
  if [ "$method" = quit ]; then
    wait_until 60 xdotool search --pid "$view_pid" --onlyvisible --name . >/dev/null 2>&1 || true
    window=$(xdotool search --pid "$view_pid" --onlyvisible --name . 2>/dev/null | head -n1 || true)
    if [ -z "$window" ] || ! timeout 10 xdotool windowfocus --sync "$window" ||
      ! timeout 10 xdotool key --clearmodifiers ctrl+q; then
      echo "round $round: the viewer's window takes no Ctrl+Q" >&2
      exit 1
    fi
  else
    kill "-$method" "$view_pid"
  fi
  before=$(served)
  started=$(now_ms)
  old_pid=$view_pid
  start_viewer
  more_served() { [ "$(served)" -gt "$before" ]; }
  if ! wait_until 60 more_served; then
    echo "round $round ($method): the new viewer was not served within 60 s" >&2
    tail -n 20 "$folder/recorder.log" >&2
    exit 1
  fi
  took=$(($(now_ms) - started))
  [ "$took" -gt "$worst" ] && worst=$took
  printf 'round %2d  %-4s  connected after %5d ms\n' "$round" "$method" "$took"
  old_gone() { ! kill -0 "$old_pid" 2>/dev/null || [ "$(sed 's/.*) //' "/proc/$old_pid/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; }
  if ! wait_until 60 old_gone; then
    echo "round $round ($method): the old viewer did not end" >&2
    exit 1
  fi
  wait "$old_pid" 2>/dev/null || true
done
printf 'worst time to connected over %d restarts: %d ms (goal: under 5000 ms)\n' "$rounds" "$worst"
[ "$worst" -lt 5000 ]
