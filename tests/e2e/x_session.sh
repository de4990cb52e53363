# What the end-to-end runs share, sourced by them: their work folder, an Xvfb
# display of their own, windows found by their exact title through xdotool,
# screenshots and their pixels, the main window's caption. Expects $root (the
# project) and $work (the folder the run leaves its screenshots in).

fail() { echo "e2e: $*" >&2; exit 1; }

caption="Tarnwick v1.4 (https://tarnwick.example.org)"
mainWindow() { window "$(sed 's/[().]/\\&/g' <<<"$caption")"; }  # its id, once it is on the screen

# The prelude of a run: the work folder emptied, with the sample and a DEM
# the program rejects (a line feed in its first record); a display; and, at
# the exit, the program ($app), a window manager ($wm) and Xvfb ended.
startSession() {
  rm -rf "$work" && mkdir -p "$work"
  cp "$root/samples/tarn-ridge.dem" "$work/"
  printf 'Digital Elevation Model by Qarn\n%1100s' '' >"$work/broken.dem"
  app= wm=
  trap endSession EXIT
  startDisplay
}
endSession() {
  [[ -n ${app:-} ]] && kill "$app" 2>/dev/null
  [[ -n ${wm:-} ]] && kill "$wm" 2>/dev/null
  # Xvfb gone before the next run may pick its display: a server left
  # behind would answer for that display in a later run.
  kill "$xvfb" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$xvfb" 2>/dev/null || true
  true
}

# Starts Xvfb on a free display and exports DISPLAY; xvfb holds its pid.
startDisplay() {
  # A display no other X server holds (one left running would answer for it).
  local n=$((90 + RANDOM % 100))
  for _ in $(seq 100); do [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break; n=$((90 + RANDOM % 100)); done
  local display=:$n
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb did not start on $display"
}

# The window named exactly so, once it is on the screen; it gets the focus.
# A search ends with an X error when a window it looks at goes meanwhile (a
# dialog closing): it is asked again.
window() {
  local id= attempt
  for attempt in 1 2 3; do
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && break
  done
  [[ -n $id ]] || fail "no window \"$1\""
  sleep 0.3  # mapped is not yet ready for input
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.1
  echo "$id"
}
gone() { for _ in $(seq 100); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done; fail "\"$1\" stayed"; }
shot() { import -window root "$work/$1.png"; }
samePixels() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

# The program's main window: $main its id, ($left, $top) its client area's
# top left corner on the screen, $app its process, set by the run.
# With no window manager nobody gives the focus back when a dialog closes.
focusMain() { xdotool windowfocus --sync "$main" 2>/dev/null || true; sleep 0.2; }
openFile() {  # [first] PATH: File, Open through the mnemonics, the path typed
  focusMain
  xdotool key alt+f; sleep 0.3; xdotool key o
  if [[ ${1:-} == first ]]; then window "Note:" >/dev/null; xdotool key Return; gone "Note:"; fi
  window "Open" >/dev/null
  xdotool type --delay 10 "$2"; sleep 0.4; xdotool key Return
  gone "Open"
}
drag() {  # x0 y0 x1 y1 [SHOT] in client pixels, with one stop half way (shot there)
  xdotool mousemove $((left + $1)) $((top + $2)) mousedown 1
  xdotool mousemove $((left + ($1 + $3) / 2)) $((top + ($2 + $4) / 2))
  sleep 0.3
  [[ -n ${5:-} ]] && shot "$5"
  xdotool mousemove $((left + $3)) $((top + $4)); sleep 0.2
  xdotool mouseup 1
}
exitByMenu() {  # File, Exit: the program, $app, must end with status 0
  focusMain
  xdotool key alt+f; sleep 0.3; xdotool key x
  local status=0
  wait "$app" || status=$?
  app=
  [[ $status -eq 0 ]] || fail "File, Exit ended with status $status"
}
