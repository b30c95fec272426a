# Shared by the end-to-end tests: a private X server, a private configuration
# folder, and waiting for Pelmor's window. Source it; PELMOR is the program.
set -eu

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmor-e2e.XXXXXX")
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/pelmor"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

cleanup() {
  # Pelmor itself, not only the shell that waits for it, so that it never
  # outlives its X server.
  [ -s "$WORK/pid" ] && kill "$(cat "$WORK/pid")" 2>/dev/null || true
  [ -n "${PELMOR_PID:-}" ] && kill "$PELMOR_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display and exports DISPLAY.
start_x() {
  exec 5>"$WORK/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

# Starts Pelmor on the arguments given; its exit code lands in $WORK/exit.
start_pelmor() {
  rm -f "$WORK/exit" "$WORK/pid"
  # The exit code is written whatever it is (set -e would end the shell
  # first on a failure).
  (
    "$PELMOR" "$@" 2>"$WORK/stderr" &
    echo $! >"$WORK/pid"
    rc=0
    wait $! || rc=$?
    echo $rc >"$WORK/exit"
  ) &
  PELMOR_PID=$!
  WINDOW=$(xdotool search --sync --onlyvisible --name '^Pelmor$' | head -n1)
  [ -n "$WINDOW" ] || fail "no Pelmor window"
  xdotool windowfocus --sync "$WINDOW"
}

# Waits until no visible window has that name.
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window $1 still shown"
}

# Waits for Pelmor to end and prints its exit code.
wait_exit() {
  for _ in $(seq 1 100); do
    [ -s "$WORK/exit" ] && break
    sleep 0.1
  done
  [ -s "$WORK/exit" ] || fail "Pelmor did not end"
  PELMOR_PID=
  cat "$WORK/exit"
}

# Types keys into the focused window, one at a time, as a user would.
keys() {
  for k in "$@"; do
    xdotool key --delay 50 "$k"
    sleep 0.2
  done
}

# Waits for a shown window of that name and prints it.
wait_window() {
  w=$(xdotool search --sync --onlyvisible --name "$1" | head -n1)
  [ -n "$w" ] || fail "no window $1"
  echo "$w"
}

# Waits until Pelmor's window has the keyboard again after a dialog closed,
# so that the next key reaches it and is not lost.
wait_active() {
  for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WINDOW" ] && return 0
    xdotool windowfocus "$WINDOW" 2>/dev/null || true
    sleep 0.1
  done
  fail "Pelmor's window did not get the keyboard back"
}

# Waits until the file has content; fails with the message otherwise.
wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$2"
}

# Console programs start in $TERMINAL, and this machine has none: a terminal
# that only runs the program it is given.
passthrough_terminal() {
  printf '#!/bin/sh\n[ "$1" = -e ] && shift\nexec "$@"\n' >"$WORK/terminal"
  chmod +x "$WORK/terminal"
  export TERMINAL="$WORK/terminal"
}

# Waits for a Pelmor window that something else started (a desktop entry),
# checks the command line it was started with and gives it the keyboard.
adopt_window() {
  WINDOW=$(wait_window '^Pelmor$')
  pid=$(xdotool getwindowpid "$WINDOW")
  tr '\0' ' ' <"/proc/$pid/cmdline" >"$WORK/args"
  [ "$(cat "$WORK/args")" = "$1 " ] || fail "started as: $(cat "$WORK/args")"
  xdotool windowfocus --sync "$WINDOW"
}
