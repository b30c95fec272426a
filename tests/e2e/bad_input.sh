#!/bin/sh
# Command lines that name no usable file start Pelmor without a document;
# no display and an unwritable configuration folder give one clear line on
# standard error, never a crash.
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

start_x
mkdir -p "$WORK/a folder"
echo secret >"$WORK/unreadable.txt"
chmod 000 "$WORK/unreadable.txt"
long=$(printf '/x%.0s' $(seq 1 3000))
# Each of these starts Pelmor with an empty document field.
for args in "$WORK/no such file.txt" "$WORK/a folder" "$long" \
  "\"$WORK/quoted.txt\"" "$(printf '%s/caf\351.txt' "$WORK")"; do
  start_pelmor "$args"
  keys Escape
  code=$(wait_exit)
  [ "$code" = 0 ] || fail "exit code $code for: $args"
  [ ! -s "$WORK/stderr" ] || fail "stderr for $args: $(cat "$WORK/stderr")"
done

# A configuration folder Pelmor may not write: the list it can read is
# shown and kept; each failed write says so in one line.
printf '[.txt]\nProg0=/usr/bin/first\nProg1=/usr/bin/second\n' >"$XDG_CONFIG_HOME/pelmor/pelmor.ini"
before=$(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")
chmod 555 "$XDG_CONFIG_HOME/pelmor"
chmod 444 "$XDG_CONFIG_HOME/pelmor/pelmor.ini"
echo doc >"$WORK/doc.txt"
start_pelmor "$WORK/doc.txt"
keys Down p Escape
code=$(wait_exit)
chmod 755 "$XDG_CONFIG_HOME/pelmor"
[ "$code" = 0 ] || fail "exit code $code with a read-only profile"
[ "$(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")" = "$before" ] || fail "profile changed"
grep -q "pelmor.ini" "$WORK/stderr" || fail "no diagnostic for the failed write: $(cat "$WORK/stderr")"
if grep -v '^pelmor: cannot write profile ' "$WORK/stderr" | grep -q .; then
  fail "unexpected output: $(cat "$WORK/stderr")"
fi
