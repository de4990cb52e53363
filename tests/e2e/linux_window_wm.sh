#!/usr/bin/env bash
# The Linux program as a desktop user meets it: under a window manager
# (openbox) on Xvfb, started with a DEM named on its command line, driven
# through real X input (xdotool) only. The frame and title bar on the screen
# at its top left corner, the caption, no minimise or maximise asked for
# (_MOTIF_WM_HINTS), the map of `tarnwick FILE.dem` against tarnwick-cli
# render, dialog 102 modal over the main window and centred on it, a rejected
# file named on the command line showing its message box; File, Exit ending
# with status 0. Screenshots (the README's among them) are left in the work
# folder.
#   tests/e2e/linux_window_wm.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/e2e-linux-wm

. "$root/tests/e2e/x_session.sh"
startSession
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 150); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

cli() { "$build/src/tarnwick-cli" "$@"; }
# A window's client area on the screen (xdotool reports it relative to the
# frame the window manager put around it): X Y WIDTH HEIGHT.
clientArea() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'; }
frameExtents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }  # left right top bottom
# Only a close box: no MWM_FUNC_ALL (1), MINIMIZE (8) or MAXIMIZE (16)
# function and no minimise (32) or maximise (64) decoration; CLOSE (32) asked.
onlyCloseBox() {  # WINDOW NAME
  local flags functions decorations
  read -r flags functions decorations _ < <(xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')
  [[ -n $flags ]] || fail "$2 has no _MOTIF_WM_HINTS"
  (( (flags & 1) && !(functions & (1 | 8 | 16)) && (functions & 32) )) || fail "$2 offers the functions $functions"
  (( (flags & 2) && !(decorations & (1 | 32 | 64)) )) || fail "$2 asks for the decorations $decorations"
}

cd "$work"
"$build/src/tarnwick" tarn-ridge.dem 2>"$work/tarnwick.log" &
app=$!
window "Note:" >/dev/null; xdotool key Return; gone "Note:"
main=$(mainWindow)
[[ $(xdotool getwindowname "$main") == "$caption" ]] || fail "caption \"$(xdotool getwindowname "$main")\""
onlyCloseBox "$main" "the main window"

# The outer frame at the screen's corner, its title bar on the screen.
sleep 1
read -r x y width height < <(clientArea "$main")
read -r frameLeft frameRight frameTop frameBottom < <(frameExtents "$main")
(( frameTop > 0 )) || fail "no title bar (frame extents $frameLeft $frameRight $frameTop $frameBottom)"
(( x - frameLeft == 0 && y - frameTop == 0 )) || fail "the frame's corner is at $((x - frameLeft)),$((y - frameTop)), not 0,0"
(( width == 954 && height > 696 )) || fail "client area of $width x $height"
left=$x top=$((y + height - 696))  # the map below the menu bar
shot opened
convert opened.png -crop "$((width + frameLeft + frameRight))x$((height + frameTop + frameBottom))+0+0" +repage window.png
convert opened.png -crop "954x696+$left+$top" +repage opened-client.png
cli render tarn-ridge.dem -o render.png
samePixels opened-client.png render.png || fail "the map of tarnwick FILE.dem differs from tarnwick-cli render"

# Dialog 102: modal for the main window, centred on it, only a close box.
drag 150 150 450 350
dialog=$(window "Write File As")
onlyCloseBox "$dialog" "dialog 102"
xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "dialog 102 is not modal"
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" || fail "dialog 102 does not belong to the main window"
read -r dx dy dwidth dheight < <(clientArea "$dialog")
(( ${dx} + dwidth / 2 - (x + width / 2) < 60 && (x + width / 2) - dx - dwidth / 2 < 60 &&
   dy + dheight / 2 - (y + height / 2) < 60 && (y + height / 2) - dy - dheight / 2 < 60 )) ||
  fail "dialog 102 at $dx,$dy is not centred on the main window"
sleep 0.3; shot dialog
read -r dFrameLeft dFrameRight dFrameTop dFrameBottom < <(frameExtents "$dialog")
convert dialog.png -crop "$((dwidth + dFrameLeft + dFrameRight))x$((dheight + dFrameTop + dFrameBottom))+$((dx - dFrameLeft))+$((dy - dFrameTop))" +repage dialog-102.png
xdotool key Escape; gone "Write File As"
exitByMenu

# A rejected file named on the command line: the note, then its message box.
"$build/src/tarnwick" broken.dem 2>>"$work/tarnwick.log" &
app=$!
window "Note:" >/dev/null; xdotool key Return; gone "Note:"
box=$(window "Error")
onlyCloseBox "$box" "the message box"
shot rejected
cli info broken.dem >/dev/null 2>&1 && fail "tarnwick-cli info accepts the broken file"
xdotool key Return; gone "Error"
main=$(mainWindow)
exitByMenu
echo "e2e: the Linux window passed under a window manager (screenshots in $work)"
