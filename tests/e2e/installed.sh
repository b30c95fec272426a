#!/bin/sh
# Installing into a prefix of the user's choice (twice) puts every file where
# the desktop expects it and refreshes the prefix's desktop database, so that
# "Open With" offers Pelmor at once; the installed program, started from
# elsewhere, finds its help file.
. "$(dirname "$0")/common.sh"
PREFIX="$WORK/prefix"
for _ in 1 2; do
  cmake --install "$PELMOR_BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
done
for f in bin/pelmor bin/pelmor-help share/pelmor/pelmor.html \
  share/applications/pelmor.desktop \
  share/icons/hicolor/scalable/apps/pelmor.svg share/man/man1/pelmor.1.gz; do
  [ -s "$PREFIX/$f" ] || fail "not installed: $f"
done
ls "$PREFIX"/share/metainfo/*.metainfo.xml >/dev/null || fail "no AppStream metadata"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$PREFIX/share/icons/hicolor/${size}x${size}/apps/pelmor.png" ] ||
    fail "no ${size}x${size} icon"
done
[ -x "$PREFIX/bin/pelmor" ] && [ -x "$PREFIX/bin/pelmor-help" ] || fail "not executable"
desktop-file-validate "$PREFIX/share/applications/pelmor.desktop" ||
  fail "desktop entry rejected"
grep -qxF "Exec=$PREFIX/bin/pelmor %f" "$PREFIX/share/applications/pelmor.desktop" ||
  fail "Exec: $(grep Exec "$PREFIX/share/applications/pelmor.desktop")"

# The desktop database lists Pelmor. GIO then offers it for plain text and
# every type derived from it, and for files of unknown content, but not for
# other types such as pictures.
grep -q '^text/plain=.*pelmor\.desktop' "$PREFIX/share/applications/mimeinfo.cache" ||
  fail "desktop database: $(cat "$PREFIX/share/applications/mimeinfo.cache")"
offers() { XDG_DATA_HOME="$PREFIX/share" gio mime "$1" | grep -q "pelmor\.desktop"; }
for type in text/plain text/x-csrc application/json application/x-shellscript \
  application/octet-stream; do
  offers "$type" || fail "GIO does not offer Pelmor for $type"
done
for type in image/png application/pdf application/zip; do
  offers "$type" && fail "GIO offers Pelmor for $type"
done
# An empty file counts as plain text.
: >"$WORK/empty"
gio info -a standard::content-type "$WORK/empty" | grep -q 'content-type: text/plain$' ||
  fail "empty file: $(gio info -a standard::content-type "$WORK/empty")"

# A staged install (DESTDIR), as a package is built, leaves the database to
# the system that installs the package; without update-desktop-database the
# install still succeeds, silently.
DESTDIR="$WORK/stage" cmake --install "$PELMOR_BUILD" --prefix /usr >"$WORK/stage.log" 2>&1 ||
  fail "staged install: $(cat "$WORK/stage.log")"
grep -qx 'Exec=/usr/bin/pelmor %f' "$WORK/stage/usr/share/applications/pelmor.desktop" ||
  fail "staged Exec: $(grep Exec "$WORK/stage/usr/share/applications/pelmor.desktop")"
[ ! -e "$WORK/stage/usr/share/applications/mimeinfo.cache" ] || fail "staged install wrote a desktop database"
mkdir "$WORK/cmake-only"
ln -s "$(command -v cmake)" "$WORK/cmake-only/cmake"
PATH="$WORK/cmake-only" cmake --install "$PELMOR_BUILD" --prefix "$WORK/bare" >"$WORK/bare.log" 2>&1 ||
  fail "install without update-desktop-database: $(cat "$WORK/bare.log")"
[ -s "$WORK/bare/share/applications/pelmor.desktop" ] || fail "no desktop entry without update-desktop-database"
[ ! -e "$WORK/bare/share/applications/mimeinfo.cache" ] || fail "desktop database from nowhere"
! grep -qi 'warning\|error' "$WORK/bare.log" || fail "install without the tool: $(cat "$WORK/bare.log")"

# Started from an unrelated folder, Help shows the installed help file.
start_x
cd "$WORK"
PELMOR="$PREFIX/bin/pelmor"
start_pelmor
keys h
HELP=$(wait_window '^Pelmor Help')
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
adopt_window "$PREFIX/bin/pelmor $WORK/notes.txt"
keys Escape
