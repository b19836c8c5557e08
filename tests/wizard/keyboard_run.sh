#!/usr/bin/env bash
# Starts the real tavro program on its own X display (Xvfb) and works it with the keyboard only,
# as a user without a mouse would: Alt+N for Next, Tab and Space on the action choice page, names
# typed into the fields, an arrow key for the sort order. The run filters a list and sorts it by
# domain; the test then compares the written list byte for byte.
#   keyboard_run.sh PATH_TO_TAVRO
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
tavro=$1

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: xvfb, xdotool)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/tavro-keys.XXXXXX)
xvfb_pid=
tavro_pid=
cleanup() {
  [[ -n $tavro_pid ]] && kill "$tavro_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -n ${window:-} ]] && echo "window title: $(xdotool getwindowname "$window" 2>/dev/null)" >&2
  exit 1
}

# Waits up to $2 seconds (default 10) for a condition given as a command.
wait_for() {
  local what=$1 seconds=${2:-10} deadline
  deadline=$((SECONDS + seconds))
  until eval "$what"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for '[[ -s $work/display ]]' || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR

printf '%s\n' zed@beta.example amy@alpha.example spam1@junk.example bob@beta.example carl@alpha.example \
  Spam2@JUNK.example dave@gamma.example ann@beta.example zoe@alpha.example >"$work/list.txt"
printf 'eve@gamma.example\r\n' >>"$work/list.txt"
printf 'junk.example\n' >"$work/filter.txt"
printf '%s\n' amy@alpha.example carl@alpha.example zoe@alpha.example ann@beta.example bob@beta.example \
  zed@beta.example dave@gamma.example >"$work/expected.txt"
printf 'eve@gamma.example\r\n' >>"$work/expected.txt"

"$tavro" >"$work/tavro.log" 2>&1 &
tavro_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Veltra Tavro$' | head -n1) ||
  fail "no wizard window: $(cat "$work/tavro.log")"
xdotool windowfocus --sync "$window"

# The caption names the current page.
on_page() {
  local page=$1
  wait_for '[[ $(xdotool getwindowname "$window") == "$page" ]]' "${2:-10}" || fail "expected the page \"$page\""
}
next() {
  xdotool key --clearmodifiers alt+n
  on_page "$1" "${2:-10}"
}

on_page "Veltra Tavro"
next "Veltra Tavro - Choose Actions"
# The focus is on the first action box: tick it, move to the next one and tick that too.
xdotool key space Tab space
next "Veltra Tavro - Specify Input Filename"
xdotool type --delay 2 "$work/list.txt"
next "Veltra Tavro - Specify Output Filename"
xdotool type --delay 2 "$work/sorted.txt"
next "Veltra Tavro - Specify Filter"
xdotool type --delay 2 "$work/filter.txt"
next "Veltra Tavro - Specify Rearrange Mode"
# From "by entire email" down to "by domain, then by username".
xdotool key Down
next "Veltra Tavro - Summary Information"
xdotool key --clearmodifiers alt+n
# The processing page moves on by itself when the run has ended.
on_page "Veltra Tavro" 60

[[ -f $work/sorted.txt ]] || fail "no output written"
if ! cmp "$work/expected.txt" "$work/sorted.txt"; then
  echo "expected:" >&2; od -c "$work/expected.txt" >&2
  echo "written:" >&2; od -c "$work/sorted.txt" >&2
  fail "the written list differs"
fi

# Finish (the default button) ends the program.
xdotool key Return
wait_for '! kill -0 "$tavro_pid" 2>/dev/null' 10 || fail "the program did not end after Finish"
wait "$tavro_pid" || fail "the program ended with status $?"
tavro_pid=
echo "PASS: filter and sort by domain, driven by the keyboard"
