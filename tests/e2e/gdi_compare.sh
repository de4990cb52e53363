#!/usr/bin/env bash
# Our GDI against Windows' own: the probe of tests/gdi draws what the program
# draws on a real window DC, once as tarnwick_gdi_probe.exe under Wine (on
# Xvfb) and once on our layer; the pixels read back must be the same.
#   tests/e2e/gdi_compare.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR   (WINEPREFIX set)
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$windows/gdi-compare
rm -rf "$work" && mkdir -p "$work"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$native/tests/gdi/tarnwick_gdi_probe" >"$work/ours.txt"
DISPLAY=$display wine "$windows/tests/gdi/tarnwick_gdi_probe.exe" | tr -d '\r' >"$work/windows.txt"
[[ $(grep -c '^case ' "$work/windows.txt") -gt 30 ]] || { echo "gdi: the Windows probe drew nothing" >&2; exit 1; }
if ! diff -u "$work/windows.txt" "$work/ours.txt" >"$work/difference.txt"; then
  echo "gdi: our layer draws other pixels than Windows' GDI (- Windows, + ours):" >&2
  head -60 "$work/difference.txt" >&2
  exit 1
fi
echo "gdi: $(grep -c '^case ' "$work/ours.txt") cases drawn alike by Windows' GDI and ours"
