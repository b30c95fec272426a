#!/bin/sh
# Fuzzes the profile store for SECONDS seconds: builds fuzz/ with clang in
# build-fuzz and runs it on a copy of the seed corpus. Exits non-zero on any
# crash, sanitizer report or broken promise, and shows the failing input's
# run again (it is kept in build-fuzz as crash-*, leak-*, timeout-* or oom-*).
set -eu
seconds=${1:?usage: tools/fuzz.sh SECONDS}
cd "$(dirname "$0")/.."
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
cd build-fuzz
rm -rf corpus crash-* leak-* timeout-* oom-*
mkdir corpus
cp ../fuzz/corpus/* corpus/
# The store's own complaints about refused names go to standard error on
# every bad input: -close_fd_mask=2 keeps them out, while libFuzzer's and the
# sanitizers' reports still show.
status=0
./profile_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=65536 -close_fd_mask=2 -artifact_prefix=./ -print_final_stats=1 \
  corpus || status=$?
if [ "$status" -ne 0 ]; then
  for input in crash-* leak-* timeout-* oom-*; do
    [ -e "$input" ] || continue
    echo "--- $input, run again:" >&2
    ./profile_fuzz "$input" 2>&1 | grep -v ": cannot write profile " | tail -40 >&2
  done
fi
exit "$status"
