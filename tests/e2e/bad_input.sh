#!/bin/sh
# Command lines that name no usable file start Pelmor without a document and
# say so in one line; no display, an X display that cannot be reached and a
# configuration folder that is a file give one clear line on standard error,
# never a crash. A save that fails and a program that cannot start are shown
# in a message box, and the window stays.
. "$(dirname "$0")/common.sh"

# No display at all, and one that cannot be reached.
for display in "" ":9999"; do
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$PELMOR" "$WORK" 2>"$WORK/err" && fail "started without a display"
  else
    DISPLAY=$display "$PELMOR" 2>"$WORK/err" && fail "started on $display"
  fi
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "diagnostic for '$display': $(cat "$WORK/err")"
  grep -q '^pelmor: cannot open a window: ' "$WORK/err" || fail "diagnostic: $(cat "$WORK/err")"
done
# The display named, and why it cannot be reached; no advice to reinstall.
grep -qF 'the X display ":9999" cannot be reached: no X server is running there' "$WORK/err" ||
  fail "unreachable display: $(cat "$WORK/err")"

start_x
mkdir -p "$WORK/a folder"
echo secret >"$WORK/unreadable.txt"
chmod 000 "$WORK/unreadable.txt"
long=$(printf '/x%.0s' $(seq 1 3000))
# Each of these starts Pelmor with an empty document field, and one line
# says why the document is not shown.
for args in "$WORK/no such file.txt" "$WORK/a folder" "$long" \
  "\"$WORK/quoted.txt\"" "$(printf '%s/caf\351.txt' "$WORK")"; do
  start_pelmor "$args"
  keys Escape
  code=$(wait_exit)
  [ "$code" = 0 ] || fail "exit code $code for: $args"
  [ "$(wc -l <"$WORK/stderr")" = 1 ] &&
    LC_ALL=C grep -q '^pelmor: cannot open the document .*: [A-Z]' "$WORK/stderr" ||
    fail "stderr for $args: $(cat "$WORK/stderr")"
done

# A configuration folder that is a file: the window opens, one line says
# that nothing can be written there.
saved=$XDG_CONFIG_HOME
export XDG_CONFIG_HOME="$WORK/config-file"
echo x >"$XDG_CONFIG_HOME"
start_pelmor
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit code with a configuration file"
[ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "configuration file: $(cat "$WORK/stderr")"
export XDG_CONFIG_HOME="$saved"

# Waits for a message box over the main window and prints its id.
message_box() {
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --name '^Pelmor$' 2>/dev/null); do
      [ "$w" != "$WINDOW" ] && echo "$w" && return 0
    done
    sleep 0.1
  done
  fail "no message box"
}

# A program that cannot start: a message box, and the window stays open
# with its document.
printf '[.txt]\nProg0=/usr/bin/no-such-program --flag\n' >"$XDG_CONFIG_HOME/pelmor/pelmor.ini"
echo doc >"$WORK/doc.txt"
start_pelmor "$WORK/doc.txt"
keys Return
BOX=$(message_box)
xdotool windowfocus --sync "$BOX"
keys Return
wait_gone_id() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Pelmor$' | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "window $1 still shown"
}
wait_gone_id "$BOX"
xdotool search --onlyvisible --name '^Pelmor$' | grep -qx "$WINDOW" || fail "the window closed"
[ ! -s "$WORK/exit" ] || fail "Pelmor ended after a failed start"
[ "$(wc -l <"$WORK/stderr")" = 1 ] &&
  grep -qF "/usr/bin/no-such-program --flag $WORK/doc.txt" "$WORK/stderr" ||
  fail "failed start: $(cat "$WORK/stderr")"
xdotool windowfocus --sync "$WINDOW"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit code after a failed start"

# A configuration folder Pelmor may not write: the list it can read is
# shown and kept; a To Top that cannot be saved is shown in a message box;
# each failed write says so in one line.
printf '[.txt]\nProg0=/usr/bin/first\nProg1=/usr/bin/second\n' >"$XDG_CONFIG_HOME/pelmor/pelmor.ini"
before=$(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")
chmod 555 "$XDG_CONFIG_HOME/pelmor"
chmod 444 "$XDG_CONFIG_HOME/pelmor/pelmor.ini"
start_pelmor "$WORK/doc.txt"
keys Down p
# The failed save is shown; the window shows the stored order.
BOX=$(message_box)
xdotool windowfocus --sync "$BOX"
keys Return
wait_gone_id "$BOX"
xdotool windowfocus --sync "$WINDOW"
keys Escape
code=$(wait_exit)
chmod 755 "$XDG_CONFIG_HOME/pelmor"
[ "$code" = 0 ] || fail "exit code $code with a read-only profile"
[ "$(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")" = "$before" ] || fail "profile changed"
grep -q "pelmor.ini" "$WORK/stderr" || fail "no diagnostic for the failed write: $(cat "$WORK/stderr")"
if grep -v '^pelmor: cannot write profile ' "$WORK/stderr" | grep -q .; then
  fail "unexpected output: $(cat "$WORK/stderr")"
fi
