#!/bin/sh
# A new user's first day, on a desktop made here: a desktop entry "Notes"
# (the argument recorder) that the user's mimeapps.list makes the default
# for text, a second one, "Scratch Pad", and a terminal that only records
# how it was asked to run a program.
# - A document whose list is empty offers the desktop's programs: Return
#   starts the default with the document, and nothing is written.
# - A document without an extension is offered them too; Add is refused.
# - Add stores the suggestion as the first entry of the list.
# - g opens the program chooser: typing filters, Return picks, the pick is
#   shown (Add then stores it); Escape changes nothing.
# - A console program starts in the terminal, in the document's folder.
. "$(dirname "$0")/common.sh"
start_x
PROFILE="$XDG_CONFIG_HOME/pelmor/pelmor.ini"
DOCS="$WORK/first docs"
DOC="$DOCS/plan v1.txt"
BARE="$DOCS/README"
mkdir -p "$DOCS"
echo "plain words" >"$DOC"
echo "plain words" >"$BARE"

export XDG_DATA_HOME="$WORK/data"
APPS="$XDG_DATA_HOME/applications"
mkdir -p "$APPS"
NOTES="$APPS/org.example.Notes.desktop"
PAD="$APPS/org.example.ScratchPad.desktop"
printf '[Desktop Entry]\nType=Application\nName=Notes\nExec=%s %%f\nTerminal=false\nMimeType=text/plain;\n' \
  "$ARGRECORDER" >"$NOTES"
printf '[Desktop Entry]\nType=Application\nName=Scratch Pad\nExec=%s %%f\nTerminal=false\nMimeType=text/plain;\n' \
  "$ARGRECORDER" >"$PAD"
update-desktop-database "$APPS" || fail "update-desktop-database failed"
[ -s "$APPS/mimeinfo.cache" ] || fail "no mimeinfo.cache"
printf '[Default Applications]\ntext/plain=org.example.Notes.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
export PELMOR_ARGRECORDER_OUT="$WORK/record"
# The terminal records its working directory and arguments, one a line.
printf '#!/bin/sh\n{ pwd; for a in "$@"; do printf "%%s\\n" "$a"; done; } >"%s.tmp"\nmv "%s.tmp" "%s"\n' \
  "$WORK/terminal-record" "$WORK/terminal-record" "$WORK/terminal-record" >"$WORK/terminal"
chmod +x "$WORK/terminal"
export TERMINAL="$WORK/terminal"

# Waits for the file and checks that the recorder got exactly the document,
# in the document's folder.
expect_recorded() {
  wait_file "$WORK/record" "the program was not started"
  printf 'arg %s\n%s\n' "$(printf %s "$1" | wc -c)" "$1" >"$WORK/want-arg"
  grep -qF "$(cat "$WORK/want-arg")" "$WORK/record" || fail "argument: $(cat "$WORK/record")"
  [ "$(grep -c '^arg ' "$WORK/record")" = 1 ] || fail "not exactly one argument"
  dir=$(dirname "$1")
  grep -qF "cwd $(printf %s "$dir" | wc -c)" "$WORK/record" &&
    grep -qxF "$dir" "$WORK/record" || fail "working directory: $(cat "$WORK/record")"
  rm -f "$WORK/record"
}

# 1. Nothing stored: Return starts the desktop's default, Notes.
start_pelmor "$DOC"
keys Return
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
expect_recorded "$DOC"
[ ! -e "$PROFILE" ] || fail "the profile was written: $(cat "$PROFILE")"

# 2. No extension: suggestions too; Add is refused, Return starts Notes.
start_pelmor "$BARE"
keys a Return
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
expect_recorded "$BARE"
[ ! -e "$PROFILE" ] || fail "the profile was written: $(cat "$PROFILE")"

# 3. Add stores the selected suggestion, the default, as the first entry.
start_pelmor "$DOC"
keys a
expected=$(printf '[.txt]\nProg0=%s' "$NOTES")
[ "$(cat "$PROFILE")" = "$expected" ] || fail "profile after Add: $(cat "$PROFILE")"

# 4. g opens the chooser. Escape changes nothing: Add then finds Notes
# listed already.
keys g
CHOOSER=$(wait_window '^Select Program$')
xdotool windowfocus --sync "$CHOOSER"
keys Escape
wait_gone '^Select Program$'
wait_active
keys a
[ "$(cat "$PROFILE")" = "$expected" ] || fail "profile after Escape: $(cat "$PROFILE")"
# Typing filters by name, Return picks the first match; the pick is shown,
# not added, until Add appends it.
keys g
CHOOSER=$(wait_window '^Select Program$')
xdotool windowfocus --sync "$CHOOSER"
xdotool type --delay 50 "scratch p"
keys Return
wait_gone '^Select Program$'
wait_active
[ "$(cat "$PROFILE")" = "$expected" ] || fail "the pick was stored: $(cat "$PROFILE")"
keys a
expected=$(printf '[.txt]\nProg0=%s\nProg1=%s' "$NOTES" "$PAD")
[ "$(cat "$PROFILE")" = "$expected" ] || fail "profile after the pick: $(cat "$PROFILE")"
keys Escape
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"

# 5. A console program (a script) starts in the terminal, as
# TERMINAL -e PROGRAM DOCUMENT, in the document's folder.
mkdir -p "$WORK/bin" "$WORK/logs dir"
PAGER_SCRIPT="$WORK/bin/pager"
printf '#!/bin/sh\nexec cat "$@"\n' >"$PAGER_SCRIPT"
chmod +x "$PAGER_SCRIPT"
LOG="$WORK/logs dir/today.log"
echo "a line" >"$LOG"
printf '[.log]\nProg0=%s\n' "$PAGER_SCRIPT" >>"$PROFILE"
start_pelmor "$LOG"
keys Return
code=$(wait_exit)
[ "$code" = 0 ] || fail "exit code $code"
wait_file "$WORK/terminal-record" "the terminal was not started"
printf '%s\n-e\n%s\n%s\n' "$WORK/logs dir" "$PAGER_SCRIPT" "$LOG" >"$WORK/want-terminal"
cmp -s "$WORK/terminal-record" "$WORK/want-terminal" ||
  fail "terminal: $(cat "$WORK/terminal-record")"
! grep -q '^pelmor:' "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
