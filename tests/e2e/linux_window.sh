#!/usr/bin/env bash
# The Linux program end to end, in a real window under Xvfb, driven through
# real X input (xdotool) only: File, Open through the Open dialog, the map's
# pixels against tarnwick-cli render, a rectangle and a circle dragged,
# dialog 102 answered (space separated, thinning 2), the Save dialog typed
# into, and each written file against tarnwick-cli export of the same drag;
# a rejected file's message box; File, Exit ending with status 0. Screenshots are left in the work folder.
#   tests/e2e/linux_window.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/e2e-linux

. "$root/tests/e2e/x_session.sh"
startSession

cd "$work"
"$build/src/tarnwick" 2>"$work/tarnwick.log" &
app=$!
main=$(mainWindow)
eval "$(xdotool getwindowgeometry --shell "$main")"
menu=$((HEIGHT - 696))  # the client area lies right below the menu bar
[[ $WIDTH -eq 954 && $menu -gt 0 ]] || fail "window of $WIDTH x $HEIGHT"
left=$X top=$((Y + menu))
cli() { "$build/src/tarnwick-cli" "$@"; }
answerDialog() {  # space separated, thinning 2, OK; then the Save dialog
  window "Write File As" >/dev/null
  xdotool key Down; sleep 0.1          # from the comma button to the space button
  xdotool key Tab; sleep 0.1; xdotool key ctrl+a; xdotool type 2; sleep 0.2
  xdotool key Return
  window "Save As" >/dev/null
  xdotool type --delay 10 "$work/$1"; sleep 0.4; xdotool key Return
  window "File Saved" >/dev/null; xdotool key Return; gone "File Saved"
}
client() { convert "$work/$1.png" -crop "954x696+$left+$top" +repage "$work/$1-client.png"; }

# The map after File, Open: exactly the pixels tarnwick-cli renders.
openFile first tarn-ridge.dem
sleep 1; shot opened; client opened
cli render tarn-ridge.dem -o render.png
samePixels opened-client.png render.png || fail "the window's map differs from tarnwick-cli render"

# A rectangle: the band shows mid-drag; the file equals the command line's.
drag 150 150 450 350 dragging
client dragging
samePixels dragging-client.png render.png && fail "no rubber band in the middle of the drag"
answerDialog rect-out
cli export tarn-ridge.dem --drag-rect 150 150 450 350 --format txt --thin 2 -o rect-ref.txt >/dev/null
cmp rect-out.txt rect-ref.txt || fail "the rectangle's file differs from tarnwick-cli export"

# A circle, after Redraw.
focusMain
xdotool key alt+r; sleep 0.5
xdotool key alt+a; sleep 0.3; xdotool key c; sleep 0.3
drag 480 350 560 400
answerDialog circle-out
cli export tarn-ridge.dem --drag-circle 480 350 560 400 --format txt --thin 2 -o circle-ref.txt >/dev/null
cmp circle-out.txt circle-ref.txt || fail "the circle's file differs from tarnwick-cli export"

# A rejected file: its message box comes up in place of the map.
openFile again broken.dem
window "Error" >/dev/null
shot rejected
cli info broken.dem >/dev/null 2>&1 && fail "tarnwick-cli info accepts the broken file"
xdotool key Return; gone "Error"

# File, Exit ends the program with status 0.
exitByMenu
echo "e2e: the Linux window passed (screenshots in $work)"
