#!/usr/bin/env bash
# Runs each fuzzer of a TAVRO_FUZZ build (or those named) for FUZZ_SECONDS (60) on a copy of its
# seed corpus, and bounds its memory: the resident size is read from /proc at 5 s and at the end,
# and a growth of more than FUZZ_RSS_GROWTH_MB (100) fails, for a fuzzer that keeps something of
# every input grows without bound and a long run ends in a false out-of-memory.
# Usage: bash tests/fuzz/run_fuzzers.sh BUILD_DIR [fuzz_NAME...]
set -euo pipefail
build=${1:?usage: run_fuzzers.sh BUILD_DIR [fuzz_NAME...]}
shift
corpora=$(cd "$(dirname "$0")" && pwd)/corpus
seconds=${FUZZ_SECONDS:-60}
limit=${FUZZ_RSS_GROWTH_MB:-100}
names=("$@")
[ ${#names[@]} -gt 0 ] || names=($(cd "$build/tests/fuzz" && ls fuzz_*))

# AddressSanitizer holds freed memory back (256 MB by default) to catch a use after free; it fills
# at the fuzzer's pace, which would pass for growth: a smaller hold keeps the measure the fuzzer's.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16

rss_mb() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null; }
for name in "${names[@]}"; do
  fuzzer=$build/tests/fuzz/$name
  [ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$corpora/${name#fuzz_}"/. "$work"/ 2>/dev/null || true
  echo "== $name"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "$work" &
  pid=$! began=$SECONDS first="" last=""
  while rss=$(rss_mb "$pid") && [ -n "$rss" ]; do
    last=$rss
    [ -z "$first" ] && [ $((SECONDS - began)) -ge 5 ] && first=$rss
    sleep 1
  done
  wait "$pid"
  rm -rf "$work"
  first=${first:-$last}
  [ -n "$last" ] || { echo "$name: its memory could not be read" >&2; exit 1; }
  echo "$name: resident $first MB at 5 s, $last MB at the end"
  if [ $((last - first)) -gt "$limit" ]; then
    echo "FAIL: $name grew by $((last - first)) MB in ${seconds} s (more than $limit MB): it keeps something of every input" >&2
    exit 1
  fi
done
