#!/bin/sh
# Pelmor started on a document shows that extension's list; Down selects the
# second entry, P moves it to the top, Escape closes: the profile holds the
# new order and the exit code is 0.
. "$(dirname "$0")/common.sh"
start_x
DOC="$WORK/My Notes/plan.txt"
mkdir -p "$(dirname "$DOC")"
echo plan >"$DOC"
printf '[.txt]\nProg0=/usr/bin/first\nProg1=/usr/bin/second\n' \
  >"$XDG_CONFIG_HOME/pelmor/pelmor.ini"

# The arguments are joined by blanks: the path names one file unquoted.
start_pelmor $DOC
keys Down p Escape
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
expected=$(printf '[.txt]\nProg0=/usr/bin/second\nProg1=/usr/bin/first')
[ "$(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")" = "$expected" ] ||
  fail "profile: $(cat "$XDG_CONFIG_HOME/pelmor/pelmor.ini")"
grep -q '^tmHeight=' "$XDG_CONFIG_HOME/pelmor/debug.txt" || fail "debug.txt"
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"
