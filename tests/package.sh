#!/bin/sh
# The Debian package that tools/package.sh builds: its control fields, its
# files, its AppStream metadata and its manual page. As root, it is also
# installed, started from its menu entry under Xvfb, and removed again,
# leaving the system as it was and the user's lists untouched.
. "$(dirname "$0")/e2e/common.sh"
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
export MANPAGER=cat LC_ALL=C.UTF-8

# Built from the source tree into a folder of the test build's own.
sh "$SOURCE/tools/package.sh" "$PELMOR_BUILD/package" >"$WORK/package.log" 2>&1 ||
  fail "tools/package.sh: $(tail -n 40 "$WORK/package.log")"
DEB="$PELMOR_BUILD/package/pelmor_${PELMOR_VERSION}_$(dpkg --print-architecture).deb"
[ "$(tail -n 1 "$WORK/package.log")" = "$DEB" ] ||
  fail "package named: $(tail -n 1 "$WORK/package.log")"

# Control fields. Depends comes from the binaries: the run-time libraries
# of Qt, GLib and fontconfig, never a -dev package.
dpkg-deb -I "$DEB" >"$WORK/info" || fail "dpkg-deb -I"
field() { sed -n "s/^ $1: //p" "$WORK/info"; }
[ "$(field Package)" = pelmor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$PELMOR_VERSION" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "control: $(cat "$WORK/info")"
DEPENDS=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libglib2.0-0 libfontconfig1 libstdc++6 libc6; do
  printf ', %s,' "$DEPENDS" | grep -q ", $lib[ ,]" || fail "Depends lacks $lib: $DEPENDS"
done
case "$DEPENDS" in *-dev*) fail "Depends names a -dev package: $DEPENDS" ;; esac

# Contents: exactly these files, owned by root, in the folders where the
# system's triggers look (applications, icons/hicolor, man); nothing a
# staged install must not carry, such as a desktop database.
dpkg-deb -c "$DEB" >"$WORK/contents" || fail "dpkg-deb -c"
awk '$1 !~ /^d/ { print $6 }' "$WORK/contents" | sort >"$WORK/files"
{
  printf './usr/bin/%s\n' pelmor pelmor-help
  echo ./usr/share/applications/pelmor.desktop
  (cd "$SOURCE/resources/icons" && find hicolor -type f) | sed 's|^|./usr/share/icons/|'
  echo ./usr/share/icons/hicolor/scalable/apps/pelmor.svg
  echo ./usr/share/man/man1/pelmor.1.gz
  echo "./usr/share/metainfo/$PELMOR_APPSTREAM_ID.metainfo.xml"
  echo ./usr/share/pelmor/pelmor.html
} | sort >"$WORK/expected"
diff "$WORK/expected" "$WORK/files" >"$WORK/diff" || fail "contents (- missing, + extra): $(cat "$WORK/diff")"
awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
     ($1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
     ($1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--")' \
  "$WORK/contents" >"$WORK/odd"
[ ! -s "$WORK/odd" ] || fail "owner or mode: $(cat "$WORK/odd")"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x"
for bin in pelmor pelmor-help; do
  file "$ROOT/usr/bin/$bin" | grep -q 'ELF.*, stripped' || fail "not stripped: $(file "$ROOT/usr/bin/$bin")"
done
ENTRY="$ROOT/usr/share/applications/pelmor.desktop"
desktop-file-validate "$ENTRY" || fail "desktop entry rejected"
grep -qx 'Exec=/usr/bin/pelmor %f' "$ENTRY" || fail "Exec: $(grep Exec "$ENTRY")"

# The metainfo passes the validator (without the network: the screenshot and
# home page are not fetched) and launches the packaged desktop entry.
META="$ROOT/usr/share/metainfo/$PELMOR_APPSTREAM_ID.metainfo.xml"
appstreamcli validate --no-net "$META" >"$WORK/validate" 2>&1 ||
  fail "appstreamcli validate: $(cat "$WORK/validate")"
grep -q "<id>$PELMOR_APPSTREAM_ID</id>" "$META" || fail "metainfo id"
grep -q '<launchable type="desktop-id">pelmor.desktop</launchable>' "$META" || fail "launchable"
for element in summary description project_license screenshot; do
  grep -q "<$element[ >]" "$META" || fail "metainfo lacks $element"
done

# The manual page renders without a warning and has every part a manual page
# of a program needs.
MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man1/pelmor.1.gz" >"$WORK/man" 2>"$WORK/man-warnings" ||
  fail "man -l: $(cat "$WORK/man-warnings")"
[ ! -s "$WORK/man-warnings" ] || fail "manual page warnings: $(cat "$WORK/man-warnings")"
for heading in NAME SYNOPSIS DESCRIPTION "COMMAND LINE" KEYS FILES "FILE FORMAT" \
  ENVIRONMENT "EXIT STATUS" DIAGNOSTICS; do
  grep -qx "$heading" "$WORK/man" || fail "manual page lacks $heading"
done
grep -q "^Pelmor $PELMOR_VERSION  " "$WORK/man" || fail "manual page version: $(tail -n 1 "$WORK/man")"
for name in XDG_CONFIG_HOME HOME PATH TERMINAL XDG_DATA_DIRS DISPLAY LANG \
  pelmor.ini Prog0 F1 Delete "cannot start" "cannot write profile" "cannot open a window"; do
  grep -q "$name" "$WORK/man" || fail "manual page does not mention $name"
done

# Installing needs root; the rest has been checked.
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: not root: the package was not installed, started or removed"
  exit 0
fi
# One package test at a time may install it on this machine. The lock is
# taken on dpkg's own program, a file every such machine has, so the test
# leaves no lock file behind.
exec 7<"$(command -v dpkg)"
flock -w 1500 7 || fail "another package test holds the lock"
status=$(dpkg-query -W -f='${db:Status-Status}' pelmor 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "SKIP: a pelmor package is installed ($status) and is left alone"
  exit 0
fi
sed -n 's|^\./|/|p' "$WORK/files" >"$WORK/paths"
while read -r path; do
  if [ -e "$path" ]; then
    echo "SKIP: $path exists already; it is left alone, so the package is not installed"
    exit 0
  fi
done <"$WORK/paths"
printf 'Source: pelmor\n' >"$WORK/control"
if ! dpkg-checkbuilddeps -d "$DEPENDS" "$WORK/control" >"$WORK/unmet" 2>&1; then
  echo "SKIP: installing needs libraries this system lacks: $(cat "$WORK/unmet")"
  exit 0
fi
# The folders the package would bring, so that removing it must take them
# away again.
awk '$1 ~ /^d/ { print $6 }' "$WORK/contents" | sed 's|^\./|/|; s|/$||' |
  while read -r dir; do [ -d "$dir" ] || echo "$dir"; done >"$WORK/new-dirs"

ICON_CACHE=/usr/share/icons/hicolor/icon-theme.cache
DESKTOP_CACHE=/usr/share/applications/mimeinfo.cache
in_cache() { [ -f "$1" ] && grep -aq "$2" "$1"; }
installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }

INSTALLED=
remove_package() {
  [ -n "$INSTALLED" ] && dpkg --purge pelmor >"$WORK/purge.log" 2>&1
  INSTALLED=
}
trap 'remove_package; cleanup' EXIT

INSTALLED=yes
dpkg -i "$DEB" >"$WORK/install.log" 2>&1 || fail "dpkg -i: $(cat "$WORK/install.log")"
installed pelmor || fail "not installed after dpkg -i"
# The system's triggers saw the files: the desktop database offers Pelmor
# for text, the icon cache holds its icon.
if installed desktop-file-utils; then
  grep -q 'desktop-file-utils' "$WORK/install.log" || fail "no desktop database refresh: $(cat "$WORK/install.log")"
  grep -q '^text/plain=.*pelmor\.desktop' "$DESKTOP_CACHE" || fail "desktop database lacks Pelmor"
fi
if installed hicolor-icon-theme && command -v gtk-update-icon-cache >/dev/null; then
  in_cache "$ICON_CACHE" pelmor || fail "icon cache lacks Pelmor: $(cat "$WORK/install.log")"
fi
[ "$(man -w pelmor)" = /usr/share/man/man1/pelmor.1.gz ] || fail "man -w pelmor: $(man -w pelmor)"

# A user's session, with the user's own lists in ~/.config/pelmor.
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
unset XDG_CONFIG_HOME
mkdir -p "$HOME/.config/pelmor" "$WORK/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The list names a desktop entry of the user's, one that records what it
# was started with.
mkdir -p "$WORK/data/applications"
RECORDER="$WORK/data/applications/recorder.desktop"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec="%s" %%f\nTerminal=false\n' \
  "$ARGRECORDER" >"$RECORDER"
PROFILE="$HOME/.config/pelmor/pelmor.ini"
printf '[.txt]\nProg0=%s\n' "$RECORDER" >"$PROFILE"
cp "$PROFILE" "$WORK/profile-before"
DOC="$WORK/notes.txt"
echo notes >"$DOC"

# The installed program opens its window on a document, shows the installed
# help, and ends normally.
start_x
PELMOR=/usr/bin/pelmor
start_pelmor "$DOC"
keys h
HELP=$(wait_window '^Pelmor Help')
[ -n "$HELP" ] || fail "no help window"
help_pid=$(xdotool getwindowpid "$HELP")
tr '\0' ' ' <"/proc/$help_pid/cmdline" >"$WORK/help-args"
grep -q '^/usr/bin/pelmor-help .*/share/pelmor/pelmor.html' "$WORK/help-args" ||
  fail "help viewer started as: $(cat "$WORK/help-args")"
kill "$help_pid"
xdotool windowfocus --sync "$WINDOW"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit code"
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"

# From the menu entry, as a desktop starts it, with a PATH of the system's
# own; OK starts the user's listed program with the document.
export PELMOR_ARGRECORDER_OUT="$WORK/record"
XDG_DATA_HOME="$WORK/data" PATH=/usr/bin:/bin gio launch /usr/share/applications/pelmor.desktop "$DOC" ||
  fail "gio launch"
adopt_window "/usr/bin/pelmor $DOC"
keys Return
wait_gone '^Pelmor$'
wait_file "$WORK/record" "the listed program was not started"
printf 'arg %s\n%s\n' "$(printf %s "$DOC" | wc -c)" "$DOC" >"$WORK/want-arg"
grep -qF "$(cat "$WORK/want-arg")" "$WORK/record" || fail "the listed program did not get the document"
kill "$XVFB_PID"
XVFB_PID=

# Removing leaves nothing: no file, no folder it brought, no entry in the
# desktop database or the icon cache, no record in dpkg. The user's lists
# stay as they were.
dpkg -r pelmor >"$WORK/remove.log" 2>&1 || fail "dpkg -r: $(cat "$WORK/remove.log")"
installed pelmor && fail "still installed after dpkg -r"
while read -r path; do
  [ ! -e "$path" ] || fail "left behind: $path"
done <"$WORK/paths"
while read -r dir; do
  [ ! -e "$dir" ] || fail "folder left behind: $dir"
done <"$WORK/new-dirs"
dpkg --purge pelmor >"$WORK/purge.log" 2>&1 || fail "dpkg --purge: $(cat "$WORK/purge.log")"
INSTALLED=
status=$(dpkg-query -W -f='${db:Status-Status}' pelmor 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still knows pelmor: $status"
ls /var/lib/dpkg/info/pelmor.* >/dev/null 2>&1 && fail "dpkg records left: $(ls /var/lib/dpkg/info/pelmor.*)"
! in_cache "$DESKTOP_CACHE" pelmor.desktop || fail "desktop database still lists Pelmor"
! in_cache "$ICON_CACHE" pelmor || fail "icon cache still holds Pelmor"
cmp -s "$PROFILE" "$WORK/profile-before" || fail "the user's lists changed"
echo "installed, started from its menu entry, and removed: $(basename "$DEB")"
