#!/bin/sh
# Installs the Debian packages Pelmor needs: "build" for building and running,
# "package" also for building its Debian package, "test" also for the tests and
# benchmarks. Installs only what is missing, so
# running it again is quick and changes nothing.
set -eu
build="cmake g++ make pkg-config qt6-base-dev libglib2.0-dev libfontconfig-dev shared-mime-info"
# Tests: GoogleTest and Benchmark, the DAMAGE extension's client library for
# the start-up benchmark, an X server and its tools for the end-to-end tests,
# clang's libFuzzer for the profile fuzzer, e2fsprogs for a file system with
# whole-second timestamps, and the Debian tools that build and check the
# package (dpkg-shlibdeps, appstreamcli, man).
test="$build libgtest-dev libbenchmark-dev libxcb-damage0-dev xvfb xdotool x11-utils desktop-file-utils libglib2.0-bin clang libclang-rt-14-dev e2fsprogs dpkg-dev fakeroot file appstream man-db groff-base"
package="$build dpkg-dev fakeroot file"
case "${1:-build}" in
build) wanted=$build ;;
package) wanted=$package ;;
test) wanted=$test ;;
*) echo "usage: $0 build|package|test" >&2; exit 2 ;;
esac
missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
