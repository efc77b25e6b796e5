#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# then the tests again under AddressSanitizer+UndefinedBehaviorSanitizer and
# the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS caps the parallel jobs of builds and tests
export JOBS=$jobs

echo "== build"
scripts/build.sh build
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DZT_SANITIZE=address -DZT_BUILD_EXTRAS=OFF -DZT_BUILD_APPS=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

echo "== threaded tests under ThreadSanitizer"
# Only the test programs that hold threaded suites are built for this pass.
threaded=$(grep -l -E 'TEST(_F)?\(\w*Threaded' tests/*/*.cpp | xargs -n1 dirname | xargs -n1 basename | sort -u)
ZT_BUILD_TARGETS="$(sed 's/^/test_/' <<<"$threaded" | tr '\n' ' ')" scripts/build.sh build-tsan -DZT_SANITIZE=thread -DZT_BUILD_EXTRAS=OFF -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -R 'Threaded' \
  -L "^($(tr '\n' '|' <<<"$threaded" | sed 's/|$//'))\$"

scripts/run-fuzz.sh build
echo "== all tests passed"
