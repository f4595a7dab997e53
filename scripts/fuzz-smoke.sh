#!/usr/bin/env bash
# Builds the table store's libFuzzer targets (clang) and runs each for a short
# while from its seed corpus; any crash, leak or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
targets=(fuzz_cdx_node fuzz_cdx_header fuzz_cdx_file fuzz_dbf_header fuzz_memo_block)
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus=build-fuzz/fuzz/tablestore/corpus/$t
  mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "fuzz: $t for ${seconds}s"
  build-fuzz/bin/$t -max_total_time="$seconds" -print_final_stats=0 "$work" "$corpus" \
    > "build-fuzz/$t.log" 2>&1 || { tail -40 "build-fuzz/$t.log"; exit 1; }
  rm -rf "$work"
done
echo "fuzz: all targets ran clean"
