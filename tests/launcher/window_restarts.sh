#!/usr/bin/env bash
# The launcher started four times in a row under a real window manager on a
# demo installation. In the first run the main window is moved and resized
# to a place of its own (not where the window manager would put a new
# window); every later run puts its frame back exactly there (the saved
# place is the frame's corner and is put back as such).
# Needs Xvfb, openbox and xdotool; exits 77 (skipped) without them.
# Every wait is a poll with a deadline, so a slow machine waits longer and a
# broken one fails instead of hanging.
# Usage: window_restarts.sh BIN_DIR
set -u
bin=$1
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xpid=""; obpid=""; pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$obpid" ] && kill "$obpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
poll() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

"$bin/cofferly-setup" --startup "$work/startup" --data "$work/data" --demo \
  --programs "$bin" >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; exit 1; }

# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
poll 20 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
obpid=$!
poll 20 eval 'xdotool search Openbox >/dev/null 2>&1' ||
  { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

export XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME"

wid=""
geometry=""
# Sets `geometry` to the main window's "X,Y WIDTHxHEIGHT".
read_geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || return 1
  geometry="$X,$Y ${WIDTH}x$HEIGHT"
}
find_window() {
  wid=$(xdotool search --name 'Cofferly 4 - Software' 2>/dev/null | head -1)
  [ -n "$wid" ]
}
# The geometry has not changed for a second (the start-up has finished
# placing the window).
last=""; same=0
settled() {
  read_geometry || return 1
  if [ "$geometry" = "$last" ]; then same=$((same + 1)); else same=0; last=$geometry; fi
  [ "$same" -ge 10 ]
}
at_reference() { read_geometry && [ "$geometry" = "$reference" ]; }
start() {
  "$bin/tolvane" --startup "$work/startup" >"$work/run$1.log" 2>&1 &
  pid=$!
  poll 60 find_window || { echo "run $1: no main window"; cat "$work/run$1.log"; exit 1; }
}
stop() {
  kill -TERM "$pid"
  poll 30 eval '! kill -0 "$pid" 2>/dev/null' ||
    { echo "run $1: did not end on SIGTERM"; exit 1; }
  pid=""
}

start 1
last=""; same=0
poll 60 settled || { echo "run 1: the window never stood still"; exit 1; }
first=$geometry
xdotool windowsize "$wid" 900 640
xdotool windowmove "$wid" 211 97
last=""; same=0
poll 30 eval 'settled && [ "$geometry" != "$first" ]' ||
  { echo "run 1: the window manager did not move the window from $first"; exit 1; }
reference=$geometry
echo "run 1: opened at $first, moved to $reference"
stop 1

for run in 2 3 4; do
  start "$run"
  if ! poll 60 at_reference; then
    echo "FAIL: run $run put the window at $geometry, not at $reference"
    exit 1
  fi
  # And it stays there once the start-up is over.
  last=""; same=0
  poll 60 settled || { echo "run $run: the window never stood still"; exit 1; }
  if [ "$geometry" != "$reference" ]; then
    echo "FAIL: run $run moved the window on to $geometry after $reference"
    exit 1
  fi
  echo "run $run: back at $geometry"
  stop "$run"
done
echo "the main window came back to $reference three times"
