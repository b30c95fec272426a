#!/bin/sh
# Builds Pelmor's Debian package, pelmor_<version>_<arch>.deb: a Release
# build for /usr with its binaries stripped, in a build folder of its own
# (build-package, or the folder named), then CPack. Prints the package's path.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}
sh tools/deps.sh package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/pelmor_*.deb
(cd "$build" && cpack -G DEB)
ls "$(cd "$build" && pwd)"/pelmor_*.deb
