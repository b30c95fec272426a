#!/bin/sh
# Builds every program and test with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer in build-asan and runs the whole suite there, end-to-end
# tests included. Every sanitized process writes its reports into one folder
# instead of standard error, so a report from a process whose exit code no test
# checks (the pelmor an end-to-end script starts, a helper program, the help
# viewer) still fails the run. Fails on a failed test or on any report.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-asan"
reports="$build/sanitizer-reports"

sanitize="-fsanitize=address,undefined"
# Test discovery runs the test programs during the build, so the options hold
# from here on; a fresh folder per run keeps old reports from counting twice.
rm -rf "$reports"
mkdir -p "$reports"
# log_path: each process writes $reports/report.PID, and only when it reports.
# print_suppressions=0: a run whose leaks are all suppressed writes nothing.
common="log_path=$reports/report:print_suppressions=0:print_stacktrace=1"
export ASAN_OPTIONS="$common:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="$common:halt_on_error=1"
export LSAN_OPTIONS="$common:suppressions=$root/tests/sanitizers/lsan.supp"

start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
status=0
cmake --build "$build" -j"$(nproc)" || status=$?
if [ "$status" = 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?
fi

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  for f in $found; do
    echo "==== sanitizer report $f" >&2
    cat "$f" >&2
  done
  echo "sanitize: $(echo "$found" | wc -l) sanitizer report(s) in $reports" >&2
  status=1
fi
echo "sanitize: $(($(date +%s) - start)) s, status $status" >&2
exit "$status"
