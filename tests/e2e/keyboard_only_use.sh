#!/bin/sh
# Pelmor used from start to launch with the keyboard alone: a document on the
# command line, G to choose a program in the chooser by typing part of its
# name, A to add it, P and T on entries, Return to launch it. The profile and
# what the started program received are checked.
. "$(dirname "$0")/common.sh"
start_x
DOCS="$WORK/my docs"
DOC="$DOCS/plan \$(x) v2.txt"
mkdir -p "$DOCS"
echo plan >"$DOC"
PROFILE="$XDG_CONFIG_HOME/pelmor/pelmor.ini"
printf '[.txt]\nProg0=/usr/bin/first-gone\nProg1=/usr/bin/second-gone\n' >"$PROFILE"
export PELMOR_ARGRECORDER_OUT="$WORK/record"
# The recorder is a console program.
passthrough_terminal
# The desktop offers the recorder as an application of its own.
export XDG_DATA_HOME="$WORK/data"
mkdir -p "$XDG_DATA_HOME/applications"
ENTRY="$XDG_DATA_HOME/applications/org.example.Recorder.desktop"
printf '[Desktop Entry]\nType=Application\nName=Argument Recorder\nExec=%s %%f\n' \
  "$ARGRECORDER" >"$ENTRY"

# Waits until Pelmor's window has the keyboard again after a dialog closed:
# a key typed before that may be lost.
start_pelmor "$DOC"
keys g
DIALOG=$(xdotool search --sync --onlyvisible --name '^Select Program$' | head -n1)
[ -n "$DIALOG" ] || fail "no Select Program dialog"
xdotool windowfocus --sync "$DIALOG"
# The filter field has the focus: part of the name finds the program.
xdotool type --delay 50 "argument rec"
keys Return
wait_gone '^Select Program$'
wait_active
# Add appends the chosen program and selects it; To Top moves it first;
# Down and Delete remove the entry that followed it.
keys a p Down t
expected=$(printf '[.txt]\nProg0=%s\nProg1=/usr/bin/second-gone' "$ENTRY")
[ "$(cat "$PROFILE")" = "$expected" ] || fail "profile: $(cat "$PROFILE")"
keys Up Return
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
wait_file "$WORK/record" "the program was not started"
# The record holds "arg <length>\n<bytes>\n" and "cwd <length>\n<bytes>\n".
printf 'arg %s\n%s\n' "$(printf %s "$DOC" | wc -c)" "$DOC" >"$WORK/want-arg"
grep -qF "$(cat "$WORK/want-arg")" "$WORK/record" || fail "argument: $(cat "$WORK/record")"
grep -q "^arg " "$WORK/record" && [ "$(grep -c '^arg ' "$WORK/record")" = 1 ] ||
  fail "not exactly one argument"
printf 'cwd %s\n%s\n' "$(printf %s "$DOCS" | wc -c)" "$DOCS" >"$WORK/want-cwd"
grep -qF "$(head -n1 "$WORK/want-cwd")" "$WORK/record" || fail "working directory: $(cat "$WORK/record")"
