#!/bin/sh
# Runs one test in a folder of its own: HOME, the XDG folders and TMPDIR point
# into a fresh temporary folder, so no test touches the real user's settings and
# tests can run in parallel. With --xvfb the test gets a virtual X display
# instead of the offscreen platform (OpenGL widgets crash offscreen). With
# --volume SIZE the test runs in a mount namespace of its own (unshare, no
# root needed) with a tmpfs of SIZE at $ONDAVIS_TEST_VOLUME: a small volume
# it can fill. Where none can be mounted, ONDAVIS_TEST_VOLUME_MISSING says why.
# With --unprivileged a test started as root runs without root's capabilities
# (setpriv): file and folder modes bind it as they bind any other user, so a
# root CI tests what a folder without write permission does instead of skipping.
# With --build DIR (the build folder) pictures a test is told to save into the
# source tree (ONDAVIS_SCREENSHOT_DIR and the other ONDAVIS_*SHOT*/*PNG* paths)
# go to the same place under DIR/pictures instead, unless ONDAVIS_WRITE_SCREENS=1
# asks for the source tree.
use_xvfb=0
volume=
unprivileged=0
build=
while :; do
  case "$1" in
  --xvfb) use_xvfb=1; shift ;;
  --volume) volume="$2"; shift 2 ;;
  --unprivileged) unprivileged=1; shift ;;
  --build) build="$2"; shift 2 ;;
  *) break ;;
  esac
done

if [ -n "$build" ] && [ "${ONDAVIS_WRITE_SCREENS:-0}" != 1 ]; then
  source_root=$(realpath -m "$(dirname "$0")/../..")
  build=$(realpath -m "$build")
  for name in $(env | sed -n 's/^\(ONDAVIS_[A-Z0-9_]*\(SHOT\|PNG\)[A-Z0-9_]*\)=.*/\1/p'); do
    eval "value=\${$name}"
    [ -n "$value" ] || continue
    path=$(realpath -m "$value")
    case "$path" in
    "$build" | "$build"/*) continue ;;
    "$source_root" | "$source_root"/*) ;;
    *) continue ;;
    esac
    moved="$build/pictures${path#"$source_root"}"
    # A folder stays a folder; a file name (or its start) gets its folder.
    if [ -d "$value" ] || [ "${value%/}" != "$value" ]; then
      mkdir -p "$moved"
    else
      mkdir -p "$(dirname "$moved")"
    fi
    echo "isolate.sh: $name: pictures go to $moved, not into the source tree (ONDAVIS_WRITE_SCREENS=1 writes them there)" >&2
    export "$name=$moved"
  done
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/ondavis-test.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" \
       ONDAVIS_TEST_ROOT="$root"

if [ $unprivileged -eq 1 ] && [ "$(id -u)" -eq 0 ]; then
  set -- setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all -- "$@"
fi

if [ -n "$volume" ]; then
  mkdir -p "$root/volume"
  mount_volume='mount -t tmpfs -o size="$0",mode=0700 tmpfs "$ONDAVIS_TEST_VOLUME"'
  if why=$(ONDAVIS_TEST_VOLUME="$root/volume" unshare -rm sh -c "$mount_volume" "$volume" 2>&1); then
    export ONDAVIS_TEST_VOLUME="$root/volume"
    set -- unshare -rm sh -c "$mount_volume"' && exec "$@"' "$volume" "$@"
  else
    export ONDAVIS_TEST_VOLUME_MISSING="no tmpfs of $volume can be mounted without root here (unshare -rm: ${why:-not available})"
  fi
fi

if [ $use_xvfb -eq 1 ]; then
  unset QT_QPA_PLATFORM
  # ONDAVIS_XVFB_SCREEN (e.g. 1280x720x24) sets the virtual screen's size;
  # ONDAVIS_XVFB_RUN_SCREEN, a whole run's choice (scripts/stress --screen),
  # goes over it.
  screen="${ONDAVIS_XVFB_RUN_SCREEN:-$ONDAVIS_XVFB_SCREEN}"
  if [ -n "$screen" ]; then
    xvfb-run -a -s "-screen 0 $screen" "$@"
  else
    xvfb-run -a "$@"
  fi
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  "$@"
fi
