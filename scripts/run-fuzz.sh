#!/usr/bin/env bash
# Replays each fuzz target's seed corpus (fuzz/corpus/<target>/), and with a
# libFuzzer build runs each target for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
seconds=${ZT_FUZZ_SECONDS:-20}
shopt -s nullglob
for src in "$root"/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$root/fuzz/corpus/$name"
  bin="$root/$build/fuzz/$name"
  [ -x "$bin" ] || bin="$build/fuzz/$name"
  [ -x "$bin" ] || continue
  files=("$corpus"/*)
  echo "== fuzz replay $name (${#files[@]} seeds)"
  "$bin" "${files[@]}" >/dev/null
done
if [ -d "$root/build-fuzz" ] || [ "${ZT_FUZZ_RUN:-1}" = 1 ] && command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DZT_FUZZ=ON -DZT_BUILD_TESTS=OFF \
    -DZT_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug >/dev/null
  for src in "$root"/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    work=$(mktemp -d)
    cp "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
    echo "== fuzz $name for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 "$root/build-fuzz/fuzz/$name" -max_total_time="$seconds" \
      -max_len=65536 -print_final_stats=0 "$work" 2>&1 | tail -n 2
    rm -rf "$work"
  done
fi
