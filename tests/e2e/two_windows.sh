#!/bin/sh
# Two Pelmor windows on one extension's list never undo each other's edits.
# Window 1 moves a2 to the top; window 2, which loaded a1 a2 a3 before that,
# deletes a3: the file ends as a2 a1. Then, while window 2 is active and
# still lists a1, another program deletes a1; window 2 moves a1 to the top:
# a1 stays deleted.
. "$(dirname "$0")/common.sh"
start_x
PROFILE="$XDG_CONFIG_HOME/pelmor/pelmor.ini"
printf '[.txt]\nProg0=/usr/bin/a1\nProg1=/usr/bin/a2\nProg2=/usr/bin/a3\n' >"$PROFILE"
echo one >"$WORK/one.txt"
echo two >"$WORK/two.txt"

# Both Pelmors end with the test, never outliving its X server.
end_both() {
  for n in 1 2; do
    [ -s "$WORK/pid$n" ] && kill "$(cat "$WORK/pid$n")" 2>/dev/null || true
  done
  cleanup
}
trap end_both EXIT

# Starts Pelmor on the document; prints the id of its window, which is not
# one of the ids given after the document.
start_window() {
  n=$1
  doc=$2
  shift 2
  # Not on the output of $(start_window ...), which would wait for its end.
  # The exit code is written whatever it is (set -e would end the shell
  # first on a failure).
  (
    "$PELMOR" "$doc" 2>"$WORK/stderr$n" &
    echo $! >"$WORK/pid$n"
    rc=0
    wait $! || rc=$?
    echo $rc >"$WORK/exit$n"
  ) >/dev/null &
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --name '^Pelmor$' 2>/dev/null); do
      known=
      for k in "$@"; do [ "$w" = "$k" ] && known=1; done
      [ -z "$known" ] && echo "$w" && return 0
    done
    sleep 0.1
  done
  fail "window $n did not open"
}

# Types the keys into the window, as a user who has just clicked it.
keys_into() {
  xdotool windowfocus --sync "$1"
  shift
  keys "$@"
}

# The profile holds exactly these programs, in this order.
profile_is() {
  expected='[.txt]'
  i=0
  for p in "$@"; do
    expected="$expected
Prog$i=/usr/bin/$p"
    i=$((i + 1))
  done
  [ "$(cat "$PROFILE")" = "$expected" ] || fail "$label: profile: $(cat "$PROFILE")"
}

W1=$(start_window 1 "$WORK/one.txt")
W2=$(start_window 2 "$WORK/two.txt" "$W1")

label="window 1 moves a2 to the top"
keys_into "$W1" Down p
profile_is a2 a1 a3

# Window 2 selected a1 when it loaded; a3 is two entries further down in
# the list as window 2 loaded it and as it is stored.
label="window 2 deletes a3"
keys_into "$W2" Down Down t
profile_is a2 a1

# Window 2, still the active window, shows a2 a1 with a1 selected. Another
# program deletes a1 meanwhile; To Top of a1 then brings nothing back.
label="window 2 moves a1, deleted elsewhere, to the top"
printf '[.txt]\nProg0=/usr/bin/a2\n' >"$PROFILE.new"
mv "$PROFILE.new" "$PROFILE"
keys p
profile_is a2

for w in "$W1" "$W2"; do
  keys_into "$w" Escape
done
for n in 1 2; do
  for _ in $(seq 1 100); do
    [ -s "$WORK/exit$n" ] && break
    sleep 0.1
  done
  [ "$(cat "$WORK/exit$n" 2>/dev/null)" = 0 ] || fail "window $n: exit code $(cat "$WORK/exit$n" 2>/dev/null)"
  [ ! -s "$WORK/stderr$n" ] || fail "window $n: stderr: $(cat "$WORK/stderr$n")"
done
