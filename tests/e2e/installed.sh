#!/bin/sh
# Installing into a prefix of the user's choice (twice) puts every file where
# the desktop expects it, and the installed program, started from elsewhere,
# finds its help file.
. "$(dirname "$0")/common.sh"
PREFIX="$WORK/prefix"
for _ in 1 2; do
  cmake --install "$PELMOR_BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
done
for f in bin/pelmor bin/pelmor-help share/pelmor/pelmor.html \
  share/applications/pelmor.desktop \
  share/icons/hicolor/scalable/apps/pelmor.svg; do
  [ -s "$PREFIX/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$PREFIX/share/icons/hicolor/${size}x${size}/apps/pelmor.png" ] ||
    fail "no ${size}x${size} icon"
done
[ -x "$PREFIX/bin/pelmor" ] && [ -x "$PREFIX/bin/pelmor-help" ] || fail "not executable"
desktop-file-validate "$PREFIX/share/applications/pelmor.desktop" ||
  fail "desktop entry rejected"
grep -qxF "Exec=$PREFIX/bin/pelmor %f" "$PREFIX/share/applications/pelmor.desktop" ||
  fail "Exec: $(grep Exec "$PREFIX/share/applications/pelmor.desktop")"

# Started from an unrelated folder, Help shows the installed help file.
start_x
cd "$WORK"
PELMOR="$PREFIX/bin/pelmor"
start_pelmor
keys h
HELP=$(xdotool search --sync --onlyvisible --name '^Pelmor Help' | head -n1)
[ -n "$HELP" ] || fail "no help window"
pid=$(xdotool getwindowpid "$HELP")
tr '\0' '\n' <"/proc/$pid/cmdline" >"$WORK/help-args"
grep -qx "$PREFIX/bin/pelmor-help" "$WORK/help-args" ||
  grep -qx "$PREFIX/bin/../share/pelmor/pelmor.html" "$WORK/help-args" ||
  fail "help viewer: $(cat "$WORK/help-args")"
grep -q "share/pelmor/pelmor.html" "$WORK/help-args" || fail "help file: $(cat "$WORK/help-args")"
kill "$pid"
xdotool windowfocus --sync "$WINDOW"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit code"

# A file manager opens a document through the installed entry, with the
# prefix's bin folder not on PATH.
echo notes >"$WORK/notes.txt"
PATH=/usr/bin:/bin gio launch "$PREFIX/share/applications/pelmor.desktop" "$WORK/notes.txt" ||
  fail "gio launch"
WINDOW=$(xdotool search --sync --onlyvisible --name '^Pelmor$' | head -n1)
pid=$(xdotool getwindowpid "$WINDOW")
tr '\0' ' ' <"/proc/$pid/cmdline" >"$WORK/args"
[ "$(cat "$WORK/args")" = "$PREFIX/bin/pelmor $WORK/notes.txt " ] || fail "started as: $(cat "$WORK/args")"
xdotool windowfocus --sync "$WINDOW"
keys Escape
