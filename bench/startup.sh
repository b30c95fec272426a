#!/bin/sh
# Start-to-window time and peak memory of pelmor, against minimal Qt windows.
#   sh bench/startup.sh [BUILD_DIR] [RUNS] [MODE]
# BUILD_DIR defaults to ./build at the repo root, RUNS to 10, MODE to "all".
# Runs the programs in turn under a private Xvfb (no window manager), each
# once more first to warm the caches, and prints mean and median time to the
# first mapped window, and to its first drawing, and peak resident memory.
#   all          pelmor with a list of 100 programs against an empty window
#                and a window with a line of text; pelmor on a document
#                whose list is empty (the desktop's suggestions shown)
#                against a window laid out in font units, with a line of text
#   suggestions  only the last pair, interleaved
# The suggestions come from a desktop entry made here, registered for the
# document's type and made its default, beside the machine's own entries.
# Needs the test packages (sh tools/deps.sh test) and update-desktop-database.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -d "$build" ] || { echo "startup.sh: no build folder $build" >&2; exit 1; }
build=$(cd "$build" && pwd)
runs=${2:-10}
mode=${3:-all}
case $runs in
'' | *[!0-9]* | 0) echo "usage: $0 [BUILD_DIR] [RUNS] [all|suggestions]" >&2; exit 2 ;;
esac
case $mode in
all | suggestions) ;;
*) echo "usage: $0 [BUILD_DIR] [RUNS] [all|suggestions]" >&2; exit 2 ;;
esac
pelmor=$build/pelmor/pelmor
minimal=$build/bench/startup/minimal_window
mapwait=$build/bench/startup/mapwait
for f in "$pelmor" "$minimal" "$mapwait"; do
  [ -x "$f" ] || { echo "startup.sh: missing $f (build it first)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: no Xvfb (sh tools/deps.sh test)" >&2; exit 1; }
command -v update-desktop-database >/dev/null ||
  { echo "startup.sh: no update-desktop-database (desktop-file-utils)" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
i=0
until [ -s "$tmp/display" ]; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "startup.sh: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1
  fi
  sleep 0.1
done
display=$(head -n 1 "$tmp/display")
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME/pelmor" "$tmp/docs"
mkdir -m 700 "$XDG_RUNTIME_DIR"
doc=$tmp/docs/letter.txt
echo "Dear reader," >"$doc"
# A document of a type no list is stored for: the desktop's programs for it
# are shown. The desktop's default for it is an entry of its own.
draft=$tmp/docs/draft.md
echo "# A draft" >"$draft"
export XDG_DATA_HOME="$tmp/data"
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Notes\nExec=true %%f\nMimeType=text/markdown;text/plain;\n' \
  >"$XDG_DATA_HOME/applications/org.example.Notes.desktop"
update-desktop-database "$XDG_DATA_HOME/applications"
printf '[Default Applications]\ntext/markdown=org.example.Notes.desktop\ntext/plain=org.example.Notes.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

# 100 remembered programs for .txt: every third one exists.
ini=$tmp/pelmor.ini
{
  echo "[.txt]"
  i=0
  while [ $i -lt 100 ]; do
    case $((i % 3)) in
    0) echo "Prog$i=/usr/bin/env" ;;
    1) echo "Prog$i=/opt/missing/editor$i" ;;
    2) echo "Prog$i=/usr/local/bin/viewer$i" ;;
    esac
    i=$((i + 1))
  done
} >"$ini"

# run NAME COMMAND...: one measurement appended to $tmp/NAME; the list is
# restored first in case the previous run changed it.
run() {
  name=$1; shift
  cp "$ini" "$XDG_CONFIG_HOME/pelmor/pelmor.ini"
  if ! "$mapwait" -t 30 "$@" >>"$tmp/$name" 2>"$tmp/last.log"; then
    echo "startup.sh: $name failed:" >&2; cat "$tmp/last.log" >&2; exit 1
  fi
}

run warmup "$pelmor" "$doc"
run warmup "$pelmor" "$draft"
run warmup "$minimal"
run warmup "$minimal" --units
: >"$tmp/pelmor"; : >"$tmp/minimal"; : >"$tmp/text"; : >"$tmp/empty"; : >"$tmp/units"
i=0
# Alternate which goes first, so neither always follows the other.
while [ $i -lt "$runs" ]; do
  if [ "$mode" = all ]; then
    [ $((i % 2)) -eq 1 ] && run minimal "$minimal"
    run pelmor "$pelmor" "$doc"
    [ $((i % 2)) -eq 0 ] && run minimal "$minimal"
    run text "$minimal" --text
  fi
  [ $((i % 2)) -eq 1 ] && run units "$minimal" --units
  run empty "$pelmor" "$draft"
  [ $((i % 2)) -eq 0 ] && run units "$minimal" --units
  i=$((i + 1))
done

# stats FILE KEY: "mean median" of the KEY= field.
stats() {
  sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n | awk '
    { v[NR] = $1; s += $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.3f %.3f\n", s / NR, m }'
}
echo "Start to first window, $runs runs each (display $DISPLAY, Xvfb, no window manager)"
if [ "$mode" = all ]; then
  # The four "mean median" pairs become $1..$8.
  # shellcheck disable=SC2046
  set -- $(stats "$tmp/pelmor" map_ms) $(stats "$tmp/minimal" map_ms) \
    $(stats "$tmp/pelmor" maxrss_kib) $(stats "$tmp/minimal" maxrss_kib)
  printf '  %-8s mean %8.1f ms   median %8.1f ms\n' pelmor "$1" "$2" minimal "$3" "$4"
  awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN {
    printf "  ratio pelmor/minimal: mean %.2f, median %.2f\n", a / c, b / d }'
  # The same against a minimal window that shows a line of text.
  # shellcheck disable=SC2046
  set -- "$@" $(stats "$tmp/text" map_ms)
  printf '  %-8s mean %8.1f ms   median %8.1f ms\n' "text" "$9" "${10}"
  awk -v a="$1" -v b="$2" -v c="$9" -v d="${10}" 'BEGIN {
    printf "  ratio pelmor/minimal with text: mean %.2f, median %.2f\n", a / c, b / d }'
  echo "Peak resident memory (median)"
  awk -v p="$6" -v m="$8" 'BEGIN {
    printf "  pelmor   %8.1f MiB\n  minimal  %8.1f MiB\n  difference %+.1f MiB\n",
      p / 1024, m / 1024, (p - m) / 1024 }'
fi
# An empty list, the desktop's suggestions shown, against a window laid out
# in font units (target: within 1.1 times), to the window's mapping and to
# its first drawing.
echo "Empty list with suggestions, interleaved with a window in font units"
for key in map_ms paint_ms; do
  grep -q "$key=" "$tmp/empty" || continue
  # shellcheck disable=SC2046
  set -- $(stats "$tmp/empty" $key) $(stats "$tmp/units" $key)
  case $key in map_ms) what="mapped" ;; *) what="first drawn" ;; esac
  echo "  window $what"
  printf '    %-8s mean %8.1f ms   median %8.1f ms\n' pelmor "$1" "$2" units "$3" "$4"
  awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN {
    printf "    ratio pelmor/units: mean %.2f, median %.2f (target 1.10)\n", a / c, b / d }'
done
