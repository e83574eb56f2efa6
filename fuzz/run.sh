#!/usr/bin/env bash
# Builds the music reader's fuzz target with clang and runs it for a bounded time.
#   FUZZ_SECONDS     how long to fuzz (default 60)
#   FUZZ_BUILD_DIR   where to build and keep the corpus (default build-fuzz in the repository)
# Exits non-zero when the build fails or the fuzzer finds a crash, a hang or a sanitizer report.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD_DIR:-$repo/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target music_reader_fuzz

corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n "$here"/seeds/* "$corpus"/ 2>/dev/null || true

# The fuzzer's progress lines go to a log; its last lines are shown when it finds something.
log="$build/fuzz.log"
if ! "$build/music_reader_fuzz" "$corpus" \
  -dict="$here/music.dict" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -max_len=4096 \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts/" 2>"$log"; then
  tail -n 60 "$log" >&2
  echo "music_reader_fuzz: a finding; the input is in $artifacts" >&2
  exit 1
fi
grep -E '^stat::number_of_executed_units' "$log" || true
echo "music_reader_fuzz: no crash, hang or sanitizer report in ${seconds} s"
