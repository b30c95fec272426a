#!/bin/sh
# Builds Pelmor's Debian package, pelmor_<version>_<arch>.deb: a Release
# build for /usr with its binaries stripped, in a build folder of its own
# (build-package, or the folder named), then CPack. Prints the package's path.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}
sh tools/deps.sh build
# CPack finds the libraries the binaries link with dpkg-shlibdeps, and the
# binaries themselves with file.
missing=""
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing="$missing dpkg-dev"
command -v file >/dev/null 2>&1 || missing="$missing file"
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/pelmor_*.deb
(cd "$build" && cpack -G DEB)
ls "$(cd "$build" && pwd)"/pelmor_*.deb
