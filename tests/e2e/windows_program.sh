#!/usr/bin/env bash
# tarnwick.exe end to end under Wine on Xvfb, driven through real X input
# (xdotool) only: File, Open through Windows' Open dialog, the frame and the
# plot against tarnwick-cli render pixel for pixel, a rectangle and a circle
# dragged, dialog 102 answered with the mouse and keys (space separated,
# thinning 2), the Save dialog typed into, each written file against
# tarnwick-cli export of the same drag byte for byte; a rejected file's
# message box, its text read from the window; File, Exit ending with status 0;
# tarnwick.exe started with the DEM showing its map (or the DEM opened
# through its association, with TARNWICK_E2E_OPEN=association).
# Screenshots are left in the work folder.
#   tests/e2e/windows_program.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR [TARNWICK_EXE]
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
exe=$(realpath "${3:-$windows/src/tarnwick.exe}")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$windows/e2e-windows

# The display first: Wine's desktop process starts with the first program
# and keeps the display it found.
. "$root/tests/e2e/x_session.sh"
startSession
. "$root/tests/e2e/wine_prefix.sh" "$windows"

cli() { "$native/src/tarnwick-cli" "$@"; }
# Windows' dialogs take Windows paths: the Unix root is Wine's drive Z:.
windowsPath() { local p=$work/$1; echo "Z:${p//\//\\}"; }

cd "$work"
wine "$exe" 2>"$work/wine.log" &
app=$!
main=$(mainWindow)
eval "$(xdotool getwindowgeometry --shell "$main")"
[[ $WIDTH -eq 960 && $HEIGHT -eq 740 ]] || fail "window of $WIDTH x $HEIGHT"

# Dialog 102's controls, found from its window by the template's layout in
# dialog units (MS Sans Serif 8): the space button's label and the thinning field.
answerDialog() {  # space separated, thinning 2, OK; then the Save dialog
  local dialog
  dialog=$(window "Write File As")
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + WIDTH * 27 / 100)) $((Y + HEIGHT * 52 / 100)) click 1; sleep 0.2
  xdotool mousemove $((X + WIDTH * 78 / 100)) $((Y + HEIGHT * 70 / 100)) click 1; sleep 0.2
  xdotool key End BackSpace BackSpace BackSpace; xdotool type 2; sleep 0.2
  shot "$1-dialog"
  xdotool key Return
  window "Save As" >/dev/null
  xdotool type --delay 10 "$(windowsPath "$1")"; sleep 0.4; xdotool key Return
  window "File Saved" >/dev/null; xdotool key Return; gone "File Saved"
}
# The frame and the plot, from the frame's outer corner: text is left out, as
# its glyphs come from another font.
mapPart() {  # IMAGE LEFT TOP OUT
  convert "$1" -crop "$((mapRight - mapLeft + 2))x$((mapBottom - mapTop + 2))+$(($2 + mapLeft - 1))+$(($3 + mapTop - 1))" +repage "$4"
}

# The map after File, Open: over the frame and the plot, exactly the pixels
# tarnwick-cli renders. The client area's place on the screen is found by the
# red frame, which lies where the command line puts it.
openFile first "$(windowsPath tarn-ridge.dem)"
sleep 1; shot opened
cli render tarn-ridge.dem -o render.png
eval "$(cli info tarn-ridge.dem --json | sed -n 's/^ *"\(map\(Left\|Top\|Right\|Bottom\)\)": \(-\?[0-9]*\),\?$/\1=\3/p')"
frameAt() {  # the red frame's outer top left corner in IMAGE
  convert "$1" -fill black +opaque '#FF0000' -format '%@\n' info: | sed 's/.*+\([0-9]*\)+\([0-9]*\)$/\1 \2/'
}
read -r shotX shotY < <(frameAt opened.png)
read -r renderX renderY < <(frameAt render.png)
left=$((shotX - renderX)) top=$((shotY - renderY))
mapPart opened.png "$left" "$top" opened-map.png
mapPart render.png 0 0 render-map.png
samePixels opened-map.png render-map.png || fail "the window's frame and plot differ from tarnwick-cli render"

# A rectangle: the band shows mid-drag; the file equals the command line's.
drag 150 150 450 350 dragging
mapPart dragging.png "$left" "$top" dragging-map.png
samePixels dragging-map.png render-map.png && fail "no rubber band in the middle of the drag"
answerDialog rect-out.txt
cli export tarn-ridge.dem --drag-rect 150 150 450 350 --format txt --thin 2 -o rect-ref.txt >/dev/null
cmp rect-out.txt rect-ref.txt || fail "the rectangle's file differs from tarnwick-cli export"

# A circle, after Redraw.
focusMain
xdotool key alt+r; sleep 0.5
xdotool key alt+a; sleep 0.3; xdotool key c; sleep 0.3
drag 480 350 560 400 circling
answerDialog circle-out.txt
cli export tarn-ridge.dem --drag-circle 480 350 560 400 --format txt --thin 2 -o circle-ref.txt >/dev/null
cmp circle-out.txt circle-ref.txt || fail "the circle's file differs from tarnwick-cli export"

# A rejected file: its message box, with the command line's text.
openFile again "$(windowsPath broken.dem)"
window "Error" >/dev/null
shot rejected
wine "$windows/tests/e2e/tarnwick_window_text.exe" Error | tr -d '\r' | grep -vx OK > rejected.txt
cli info broken.dem 2> rejected-ref.txt >/dev/null && fail "tarnwick-cli info accepts the broken file"
cmp rejected.txt rejected-ref.txt || fail "the message box says other than tarnwick-cli: $(cat rejected.txt)"
xdotool key Return; gone "Error"

# File, Exit ends the program with status 0.
exitByMenu

# tarnwick.exe FILE.dem (as Windows starts it for a file dropped on its
# icon): the note, then the map, with no Open dialog.
# With TARNWICK_E2E_OPEN=association the file is opened as the shell opens
# it, through .dem's association (an installed MSI's ProgID).
if [[ ${TARNWICK_E2E_OPEN:-} == association ]]; then
  wine start /wait "$(windowsPath tarn-ridge.dem)" 2>>"$work/wine.log" &
else
  wine "$exe" "$(windowsPath tarn-ridge.dem)" 2>>"$work/wine.log" &
fi
app=$!
window "Note:" >/dev/null; xdotool key Return; gone "Note:"
main=$(mainWindow)
sleep 1; shot started
read -r shotX shotY < <(frameAt started.png)
mapPart started.png "$((shotX - renderX))" "$((shotY - renderY))" started-map.png
samePixels started-map.png render-map.png || fail "the map of tarnwick.exe FILE.dem differs from tarnwick-cli render"
exitByMenu
echo "e2e: tarnwick.exe passed under Wine (screenshots in $work)"
