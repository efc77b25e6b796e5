#!/usr/bin/env bash
# Replays each fuzz target's seed corpus (fuzz/corpus/<target>/) with the
# given build, then, when clang is available, builds the targets as libFuzzer
# programs under AddressSanitizer (the library instrumented for coverage) and
# runs each for a bounded time, with fuzz/<target>.dict as its dictionary.
# Usage: scripts/run-fuzz.sh BUILD_DIR   (ZT_FUZZ_SECONDS per target, default 10; 0 skips)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${ZT_FUZZ_SECONDS:-10}
shopt -s nullglob
targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
[ ${#targets[@]} -eq 0 ] && exit 0

for name in "${targets[@]}"; do
  seeds=("$root/fuzz/corpus/$name"/*)
  echo "== fuzz replay $name (${#seeds[@]} seeds)"
  "$build/fuzz/$name" "${seeds[@]}" >/dev/null
done

if [ "$seconds" = 0 ] || ! command -v clang++ >/dev/null; then exit 0; fi
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DZT_FUZZ=ON -DZT_BUILD_TESTS=OFF \
  -DZT_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug >/dev/null
for name in "${targets[@]}"; do
  work=$(mktemp -d)
  cp "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  echo "== fuzz $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    "$root/build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    "${dict[@]}" -artifact_prefix="$root/fuzz/" "$work" 2>&1 | grep -E 'Done|ERROR|SUMMARY|crash|cov:' | tail -3 || true
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  [ "$status" -eq 0 ] || { echo "fuzz target $name failed"; exit 1; }
done
