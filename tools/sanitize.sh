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
start=$(date +%s)

# Clang, because its sanitizers share one runtime: with GCC, libubsan is a
# library of its own whose reports ignore log_path and go to standard error,
# where a test that does not read it would lose them.
compiler=clang++
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi

# Test discovery runs the test programs during the build, so the options hold
# from here on; a fresh folder per run keeps old reports from counting.
rm -rf "$reports"
mkdir -p "$reports"
# log_path with log_exe_name: each process that reports writes
# report.PROGRAM.PID; one that does not writes nothing.
# print_suppressions=0: a process whose leaks are all suppressed stays silent.
common="log_path=$reports/report:log_exe_name=1:print_suppressions=0:print_stacktrace=1"
export ASAN_OPTIONS="$common:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="$common:halt_on_error=1"
export LSAN_OPTIONS="$common:suppressions=$root/tests/sanitizers/lsan.supp"

sanitize="-fsanitize=address,undefined"
# --as-needed, as GCC links on Debian: some tests read which libraries a test
# program names.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize -Wl,--as-needed"
status=0
cmake --build "$build" -j"$(nproc)" || status=$?
built=$(date +%s)
# The package test builds and checks a Release package of its own, without
# sanitizers; the first stage has run it already.
if [ "$status" = 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" \
    -E '^EndToEnd\.debian_package$' || status=$?
fi

count=0
for f in "$reports"/*; do
  [ -f "$f" ] || continue
  count=$((count + 1))
  echo "==== sanitizer report $f" >&2
  cat "$f" >&2
done
if [ "$count" -gt 0 ]; then
  echo "sanitize: $count sanitizer report(s), in $reports" >&2
  status=1
fi
end=$(date +%s)
echo "sanitize: build $((built - start)) s, tests $((end - built)) s; $([ "$status" = 0 ] && echo passed || echo FAILED)" >&2
exit "$status"
