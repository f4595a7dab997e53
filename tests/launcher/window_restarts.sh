#!/usr/bin/env bash
# The launcher started four times in a row under a real window manager on a
# demo installation: the main window's frame comes back where it was every
# time (its saved place is the frame's corner and is put back as such).
# Needs Xvfb, openbox and xdotool; exits 77 (skipped) without them.
# Usage: window_restarts.sh BIN_DIR
set -u
bin=$1
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xpid=""; obpid=""
cleanup() {
  [ -n "$obpid" ] && kill "$obpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/cofferly-setup" --startup "$work/startup" --data "$work/data" --demo \
  --programs "$bin" >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; exit 1; }

# A display number nobody uses.
disp=""
for d in $(seq 91 190); do
  if [ ! -e "/tmp/.X11-unix/X$d" ] && [ ! -e "/tmp/.X$d-lock" ]; then disp=$d; break; fi
done
[ -n "$disp" ] || { echo "no free display"; exit 1; }
Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=":$disp"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
obpid=$!
sleep 1

export XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME"
positions=()
for run in 1 2 3 4; do
  "$bin/tolvane" --startup "$work/startup" >"$work/run$run.log" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name 'Cofferly 4 - Software' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "run $run: no main window"; cat "$work/run$run.log"; kill "$pid"; exit 1; }
  # The selection screen's first activation puts the saved place back.
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  positions+=("$X,$Y ${WIDTH}x$HEIGHT")
  echo "run $run: window at $X,$Y size ${WIDTH}x$HEIGHT"
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "run $run: did not end on SIGTERM"; kill -9 "$pid"; exit 1; fi
done
for run in 2 3 4; do
  if [ "${positions[$((run - 1))]}" != "${positions[0]}" ]; then
    echo "FAIL: run $run put the window at ${positions[$((run - 1))]}, the first run at ${positions[0]}"
    exit 1
  fi
done
echo "the main window came back to ${positions[0]} three times"
