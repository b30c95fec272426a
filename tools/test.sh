#!/bin/sh
# Installs what the tests need, builds everything and runs every test; then
# runs them all again under the sanitizers, and fuzzes the profile parser.
set -eu
cd "$(dirname "$0")/.."
sh tools/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")
sh tools/sanitize.sh
if [ -f tools/fuzz.sh ]; then sh tools/fuzz.sh 30; fi
