#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, writes a demo installation into
# ./demo (never the user's real folders) and starts the launcher on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"
bin=build/bin
demo=$PWD/demo
if [ -x "$bin/cofferly-setup" ] && [ ! -d "$demo/startup" ]; then
  "$bin/cofferly-setup" --startup "$demo/startup" --data "$demo/data" --demo --programs "$PWD/$bin"
fi
export XDG_DATA_HOME="$demo/xdg"
mkdir -p "$XDG_DATA_HOME"
if [ -d "$demo/startup" ]; then
  exec "$bin/tolvane" --startup "$demo/startup"
fi
exec "$bin/tolvane"
