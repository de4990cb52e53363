#!/usr/bin/env bash
# Makes (once) and starts the Wine prefix the Windows runs use, in the build
# folder given: Wine's own fonts in the prefix (the dialogs' "MS Sans Serif"
# and the caption glyphs come from them), windows undecorated and unmanaged
# (there is no window manager: a managed window waits on one at every close),
# no Mono or Gecko downloads. Source it: it exports WINEPREFIX and WINEDEBUG.
#   . tests/e2e/wine_prefix.sh BUILD_DIR
tarnwick_wine_prefix() {
  local dir
  dir=$(cd "$1" && pwd)
  export WINEPREFIX=$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  if [[ ! -f $WINEPREFIX/.tarnwick-ready ]]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tarnwick-ready"
  fi
  # One persistent server and one finished start: a test runner that waits on
  # its children's pipes would otherwise wait on the server they leave behind.
  # A server still ending (just killed) takes the first start with it: the
  # next one finds a new server.
  local attempt
  for attempt in 1 2 3; do
    wineserver -p 2>/dev/null || true  # already running: it is kept
    wine cmd /c exit >/dev/null 2>&1 && return 0
    sleep 1
  done
  echo "wine does not start in $WINEPREFIX" >&2
  return 1
}
tarnwick_wine_prefix "$1"
