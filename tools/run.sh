#!/bin/sh
# Installs what Pelmor needs, builds it and starts it on a document (this
# README when none is named).
set -eu
cd "$(dirname "$0")/.."
sh tools/deps.sh build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF
cmake --build build-run -j"$(nproc)"
exec ./build-run/pelmor/pelmor "$(realpath "${1:-README.md}")"
