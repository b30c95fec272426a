#!/bin/sh
# The keys a user brings from other desktops, typed on a real keyboard:
# Alt with an underlined letter (with and without Shift) does what the
# letter does, Delete deletes the selected entry, F1 opens help. The profile,
# the windows that open and what the started program received are checked.
. "$(dirname "$0")/common.sh"
start_x
DOC="$WORK/notes/plan.txt"
mkdir -p "$(dirname "$DOC")"
echo plan >"$DOC"
PROFILE="$XDG_CONFIG_HOME/pelmor/pelmor.ini"
printf '[.txt]\nProg0=/usr/bin/first-gone\nProg1=/usr/bin/second-gone\nProg2=/usr/bin/third-gone\nProg3=%s\n' \
  "$ARGRECORDER" >"$PROFILE"
export PELMOR_ARGRECORDER_OUT="$WORK/record"
# The recorder is a console program.
passthrough_terminal

# The profile holds these programs, in this order, for ".txt".
profile_is() {
  expected="[.txt]"
  n=0
  for prog in "$@"; do
    expected=$(printf '%s\nProg%d=%s' "$expected" "$n" "$prog")
    n=$((n + 1))
  done
  [ "$(cat "$PROFILE")" = "$expected" ] || fail "profile: $(cat "$PROFILE")"
}

start_pelmor "$DOC"
# Alt+P: To Top. The moved entry stays selected.
keys Down alt+p
profile_is /usr/bin/second-gone /usr/bin/first-gone /usr/bin/third-gone "$ARGRECORDER"
# Delete deletes the selected entry.
keys Down Delete
profile_is /usr/bin/second-gone /usr/bin/third-gone "$ARGRECORDER"
# Alt+Shift+T: the capital of the Delete button's letter.
keys Home alt+shift+t
profile_is /usr/bin/third-gone "$ARGRECORDER"

# Alt+B opens the About box; Escape closes it.
keys alt+b
ABOUT=$(wait_window '^About$')
xdotool windowfocus --sync "$ABOUT"
keys Escape
wait_gone '^About$'

# F1 opens the help viewer, a program of its own.
xdotool windowfocus --sync "$WINDOW"
keys F1
HELP=$(wait_window '^Pelmor Help$')
HELP_PID=$(xdotool getwindowpid "$HELP" 2>/dev/null || true)
[ -n "$HELP_PID" ] && kill "$HELP_PID" 2>/dev/null
wait_gone '^Pelmor Help$'

# Alt+O starts the selected program with the document, as OK does.
xdotool windowfocus --sync "$WINDOW"
keys End alt+o
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
wait_file "$WORK/record" "the program was not started"
printf 'arg %s\n%s\n' "$(printf %s "$DOC" | wc -c)" "$DOC" >"$WORK/want-arg"
grep -qF "$(cat "$WORK/want-arg")" "$WORK/record" || fail "argument: $(cat "$WORK/record")"
profile_is /usr/bin/third-gone "$ARGRECORDER"
# The help viewer shares Pelmor's standard error; Pelmor itself says nothing.
! grep -q '^pelmor:' "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
