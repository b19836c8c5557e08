#!/usr/bin/env bash
# Starts the real tavro program on its own X display (Xvfb) and works it with the keyboard only,
# as a user without a mouse would: Alt+N for Next, Tab and Space on the action choice page, names
# typed into the fields, arrow keys for the sort order, the filter's match and the mode,
# mnemonics for boxes. The first run cleans up a list (user names lower-cased too), filters it and
# sorts it by domain; the second cleans up another, filters it by domain and drops its duplicates
# keeping its order, saving the removed emails; the third merges two lists chosen at once in the
# file dialog, into a file that exists (Next asks); the fourth sorts a big list in place and is
# stopped with Escape.
# The test compares the written files byte for byte, and the big list with what it was.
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
  [[ -n ${TAVRO_KEYS_SHOT:-} ]] && xwd -root -silent | /usr/bin/convert xwd:- "$TAVRO_KEYS_SHOT" 2>/dev/null
  [[ -n ${window:-} ]] && echo "window title: $(xdotool getwindowname "$window" 2>/dev/null)" >&2
  for shown in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    echo "shown: $(xdotool getwindowname "$shown" 2>/dev/null)" >&2
  done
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
# The wizard remembers choices between sessions: in a folder of this run's own.
export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR

printf '%s\n' zed@beta.example amy@alpha.example spam1@junk.example bob@beta.example carl@alpha.example \
  Spam2@JUNK.example dave@gamma.example ann@beta.example zoe@alpha.example >"$work/list.txt"
printf 'eve@gamma.example\r\n' >>"$work/list.txt"
printf '%s\n' 'Fay <Fay@Gamma.EXAMPLE>' 'not an address' >>"$work/list.txt"
printf 'junk.example\n' >"$work/filter.txt"
# Cleaned up: the CR goes with the line end of the list, Fay is unwrapped and lower-cased, the
# line that is no address is dropped.
printf '%s\n' amy@alpha.example carl@alpha.example zoe@alpha.example ann@beta.example bob@beta.example \
  zed@beta.example dave@gamma.example eve@gamma.example fay@gamma.example >"$work/expected.txt"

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
# A window of its own (a message box, a file dialog) with this title is shown.
on_window() {
  local title=$1
  wait_for '[[ -n $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null) ]]' "${2:-10}" ||
    fail "expected the window \"$title\""
}
# ... and is gone again. Without a window manager nobody hands the keyboard back to the wizard.
gone_window() {
  local title=$1
  wait_for '[[ -z $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null) ]]' 10 ||
    fail "the window \"$title\" stayed"
  xdotool windowfocus --sync "$window"
}
next() {
  xdotool key --clearmodifiers alt+n
  on_page "$1" "${2:-10}"
}

on_page "Veltra Tavro"
next "Veltra Tavro - Choose Actions"
# Alt+C ticks "Clean up and check addresses", the first action box; Tab to the next two and tick
# them (the filter and rearrange).
xdotool key --clearmodifiers alt+c
xdotool key Tab space Tab space
next "Veltra Tavro - Specify Input Filename"
xdotool type --delay 2 "$work/list.txt"
next "Veltra Tavro - Specify Output Filename"
xdotool type --delay 2 "$work/sorted.txt"
next "Veltra Tavro - Clean Up Addresses"
# Alt+L ticks "Lower-case user names too".
xdotool key --clearmodifiers alt+l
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

# Back to the choice, which keeps it all: clean up and filter on, rearrange off, "Remove
# duplicates" on. Without a sort the later copies go and the list keeps its order; with the user
# names lower-cased, ZED is a copy of zed. The filter matches domains and their subdomains this
# time (notjunk.example stays), and the removed emails are saved with reasons.
printf '%s\n' zed@beta.example amy@alpha.example spam1@junk.example ZED@beta.example bob@beta.example \
  amy@alpha.example carl@alpha.example x@notjunk.example >"$work/twice.txt"
printf '%s\n' zed@beta.example amy@alpha.example bob@beta.example carl@alpha.example x@notjunk.example \
  >"$work/expected-once.txt"
printf 'filter\tjunk.example\tspam1@junk.example\nduplicate\tzed@beta.example\tzed@beta.example\n'\
'duplicate\tamy@alpha.example\tamy@alpha.example\n' >"$work/expected-removed.txt"
xdotool key --clearmodifiers alt+b
on_page "Veltra Tavro - Choose Actions"
xdotool key Tab Tab Tab space Tab space
next "Veltra Tavro - Specify Input Filename"
xdotool key ctrl+a
xdotool type --delay 2 "$work/twice.txt"
next "Veltra Tavro - Specify Output Filename"
xdotool key ctrl+a
xdotool type --delay 2 "$work/once.txt"
# Alt+S: the label of the removed emails' file leads to its field.
xdotool key --clearmodifiers alt+s
xdotool type --delay 2 "$work/removed.txt"
# The clean-up page and the filter page show the choices of the first run. On the filter page
# Tab passes Browse and stops at the chosen match ("Any part of the email"); the arrows move down
# to "The domain and its subdomains".
next "Veltra Tavro - Clean Up Addresses"
next "Veltra Tavro - Specify Filter"
xdotool key Tab Tab Down Down
next "Veltra Tavro - Summary Information"
xdotool key --clearmodifiers alt+n
on_page "Veltra Tavro" 60
cmp "$work/expected-once.txt" "$work/once.txt" || fail "the list without duplicates differs"
cmp "$work/expected-removed.txt" "$work/removed.txt" || fail "the removed emails differ"

# Back to the choice; the arrow key moves the mode to merging.
xdotool key --clearmodifiers alt+b
on_page "Veltra Tavro - Choose Actions"
xdotool key Down
next "Veltra Tavro - Specify Lists to Merge"
# Add (the page's first control) opens the file dialog, which takes both lists at once.
add_lists() {
  xdotool key space
  on_window "Add Lists"
  sleep 0.3
  xdotool type --delay 2 "$1"
  xdotool key Return
  gone_window "Add Lists"
}
add_lists "\"$work/sorted.txt\" \"$work/filter.txt\""
# Alt+O: the output name's label leads to its field. The output exists: Next asks first.
printf 'old@example.org\n' >"$work/merged.txt"
xdotool key --clearmodifiers alt+o
xdotool type --delay 2 "$work/merged.txt"
xdotool key --clearmodifiers alt+n
on_window "Replace file"
xdotool key --clearmodifiers alt+y
gone_window "Replace file"
on_page "Veltra Tavro - Summary Information"
xdotool key --clearmodifiers alt+n
on_page "Veltra Tavro" 60
cat "$work/sorted.txt" "$work/filter.txt" >"$work/expected-merge.txt"
cmp "$work/expected-merge.txt" "$work/merged.txt" || fail "the merged list differs"

# A long run on a big list that the result would replace: Escape asks, yes stops it, and the
# list stays as it was.
awk 'BEGIN { for (i = 0; i < 4000000; i++) printf "user%d@host%d.example\n", (i * 7919) % 3999999, i % 977 }' \
  >"$work/big.txt"
before=$(md5sum <"$work/big.txt")
xdotool key --clearmodifiers alt+b
on_page "Veltra Tavro - Choose Actions"
# Single list again: clean up and the filter off, rearrange on, duplicate removal off.
xdotool key Up Tab space Tab space Tab space Tab space
next "Veltra Tavro - Specify Input Filename"
xdotool key ctrl+a
xdotool type --delay 2 "$work/big.txt"
next "Veltra Tavro - Specify Output Filename"
# Alt+R ticks "replace input file".
xdotool key --clearmodifiers alt+r
next "Veltra Tavro - Specify Rearrange Mode"
next "Veltra Tavro - Summary Information"
xdotool key --clearmodifiers alt+n
on_page "Veltra Tavro - Processing..."
xdotool key Escape
on_window "Cancel processing"
xdotool key --clearmodifiers alt+y
gone_window "Cancel processing"
on_page "Veltra Tavro" 60
[[ $(md5sum <"$work/big.txt") == "$before" ]] || fail "the cancelled run changed the list"

# Finish (the default button) ends the program.
xdotool key Return
wait_for '! kill -0 "$tavro_pid" 2>/dev/null' 10 || fail "the program did not end after Finish"
wait "$tavro_pid" || fail "the program ended with status $?"
tavro_pid=
echo "PASS: clean up, filter and sort by domain, a domain filter with order-keeping duplicate removal and the removed emails saved, a merge, a cancelled sort, driven by the keyboard"
