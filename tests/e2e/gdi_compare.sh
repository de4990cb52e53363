#!/usr/bin/env bash
# Our GDI against Windows' own: the probe of tests/gdi draws what the program
# draws on a real window DC, once as tarnwick_gdi_probe.exe under Wine (on
# Xvfb) and once on our layer; the pixels read back must be the same.
#   tests/e2e/gdi_compare.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$windows/gdi-compare
rm -rf "$work" && mkdir -p "$work"

# The display first: Wine's desktop process starts with the first program
# and keeps the display it found.
. "$(dirname "$0")/x_session.sh"
startDisplay
trap 'kill $xvfb 2>/dev/null || true' EXIT
. "$(dirname "$0")/wine_prefix.sh" "$windows"

"$native/tests/gdi/tarnwick_gdi_probe" >"$work/ours.txt"
wine "$windows/tests/gdi/tarnwick_gdi_probe.exe" | tr -d '\r' >"$work/windows.txt"
[[ $(grep -c '^case ' "$work/windows.txt") -gt 30 ]] || fail "the Windows GDI probe drew nothing"
if ! diff -u "$work/windows.txt" "$work/ours.txt" >"$work/difference.txt"; then
  head -60 "$work/difference.txt" >&2
  fail "our layer draws other pixels than Windows' GDI (above: - Windows, + ours)"
fi
echo "gdi: $(grep -c '^case ' "$work/ours.txt") cases drawn alike by Windows' GDI and ours"
