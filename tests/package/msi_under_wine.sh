#!/usr/bin/env bash
# The MSI as a Windows user (or an administrator deploying it silently) gets
# it, under Wine: installed with msiexec /qn, its files, ProgID, Open With
# entry, .dem default, uninstall entry and shortcuts in place; the installed
# tarnwick-cli.exe exporting the sample byte for byte as the Linux one does;
# tarnwick.exe through the whole Windows end-to-end run, its DEM opened
# through the association as the shell opens it; a newer MSI installed over
# it leaving one installation; msiexec /x removing all of it; and a .dem
# default that another program set left alone, install and uninstall alike.
#   tests/package/msi_under_wine.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR MSI
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
msi=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "msi: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
. "$root/tests/e2e/wine_prefix.sh" "$windows"
folder="$WINEPREFIX/drive_c/Program Files/Tarnwick"
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

install() { wine msiexec /i "$(winepath -w "$1")" /qn || fail "msiexec /i $(basename "$1") failed"; }
uninstall() { wine msiexec /x "$(winepath -w "$1")" /qn || fail "msiexec /x $(basename "$1") failed"; }
value() { wine reg query "$1" ${2:+/v "$2"} ${3:-} 2>/dev/null | tr -d '\r'; }
has() { value "$@" >/dev/null && [[ -n $(value "$@") ]]; }
entries() { value "$uninstallKey" "" /s | grep -c 'DisplayName *REG_SZ *Tarnwick$' || true; }
shortcuts() { find "$WINEPREFIX/drive_c" -iname 'Tarnwick*.lnk' | wc -l; }

# Another program owns .dem: Tarnwick joins Open With and leaves the default.
wine reg add 'HKCR\.dem' /ve /d Other.DEM /f >/dev/null 2>&1
install "$msi"
value 'HKCR\.dem' "" /ve | grep -q 'REG_SZ *Other.DEM$' || fail "the installer took .dem's default from its owner"
value 'HKCR\.dem\OpenWithProgids' Tarnwick.DEM | grep -q Tarnwick.DEM || fail "Tarnwick is not in .dem's Open With"
uninstall "$msi"
value 'HKCR\.dem' "" /ve | grep -q 'REG_SZ *Other.DEM$' || fail "the uninstaller took .dem's default from its owner"
! value 'HKCR\.dem\OpenWithProgids' Tarnwick.DEM | grep -q Tarnwick.DEM || fail "Tarnwick stayed in .dem's Open With"
wine reg delete 'HKCR\.dem' /f >/dev/null 2>&1

# No owner: the whole installation.
install "$msi"
for f in tarnwick.exe tarnwick-cli.exe README.md LICENSE.txt; do [[ -f "$folder/$f" ]] || fail "no $f installed"; done
value 'HKCR\Tarnwick.DEM' "" /ve | grep -q 'USGS DEM elevation model' || fail "no ProgID Tarnwick.DEM"
command=$(value 'HKCR\Tarnwick.DEM\shell\open\command' "" /ve | sed -n 's/.*REG_SZ *//p')
[[ $command == '"C:\Program Files\Tarnwick\tarnwick.exe" "%1"' ]] || fail "the ProgID's command is $command"
value 'HKCR\Tarnwick.DEM\DefaultIcon' "" /ve | grep -q 'tarnwick.exe",0' || fail "the ProgID has no icon"
value 'HKCR\.dem' "" /ve | grep -q 'REG_SZ *Tarnwick.DEM$' || fail ".dem does not open with Tarnwick by default"
value 'HKCR\.dem\OpenWithProgids' Tarnwick.DEM | grep -q Tarnwick.DEM || fail "Tarnwick is not in .dem's Open With"
listing=$(value "$uninstallKey" "" /s)
for field in 'DisplayName *REG_SZ *Tarnwick' 'DisplayVersion *REG_SZ *1.4' 'Publisher *REG_SZ *Tarnwick developers'; do
  grep -q "$field" <<<"$listing" || fail "the uninstall entry has no ${field%% *}"
done
[[ $(shortcuts) -eq 2 ]] || fail "$(shortcuts) Start-menu shortcuts, not the program's and the command prompt's"
{ echo "== the registry after msiexec /i"; value 'HKCR\Tarnwick.DEM' "" /s; value 'HKCR\.dem' "" /s; } >"$windows/msi-registry.txt"

# The installed command line, byte for byte the Linux one's.
cp "$root/samples/tarn-ridge.dem" "$work/"
"$native/src/tarnwick-cli" export "$work/tarn-ridge.dem" --rect 550000 5185000 555000 5189000 -o "$work/linux.csv" >/dev/null
wine "$folder/tarnwick-cli.exe" export "$(winepath -w "$work/tarn-ridge.dem")" --rect 550000 5185000 555000 5189000 \
  -o "$(winepath -w "$work/windows.csv")" >/dev/null || fail "the installed tarnwick-cli.exe failed"
cmp "$work/linux.csv" "$work/windows.csv" || fail "the installed tarnwick-cli.exe writes other bytes than the Linux one"

# The installed program end to end, its DEM opened through the association.
wineserver -k 2>/dev/null || true
TARNWICK_E2E_OPEN=association "$root/tests/e2e/windows_program.sh" "$native" "$windows" "$folder/tarnwick.exe"
. "$root/tests/e2e/wine_prefix.sh" "$windows"

# A newer package over it: one installation, the newer one.
mkdir "$work/files"
(cd "$work/files" && msiextract "$msi" >/dev/null)
files=$(find "$work/files" -name tarnwick.exe -printf '%h\n')
"$root/packaging/make_msi.sh" 1.4.1 "$work/newer.msi" "$files/tarnwick.exe" "$files/tarnwick-cli.exe" "$files/README.md" \
  "$files/LICENSE.txt"
install "$work/newer.msi"
[[ $(entries) -eq 1 ]] || fail "$(entries) installations after the newer package"
value "$uninstallKey" "" /s | grep -q 'DisplayVersion *REG_SZ *1.4.1' || fail "the newer package did not replace the older"

# Uninstalled: nothing left.
uninstall "$work/newer.msi"
[[ ! -e $folder ]] || fail "the program's folder stayed: $(ls "$folder")"
! has 'HKCR\Tarnwick.DEM' "" /ve || fail "the ProgID stayed"
! has 'HKCR\.dem' "" /ve || fail ".dem's default stayed"
! value 'HKCR\.dem\OpenWithProgids' Tarnwick.DEM | grep -q Tarnwick.DEM || fail "Tarnwick stayed in .dem's Open With"
[[ $(entries) -eq 0 ]] || fail "the uninstall entry stayed"
[[ $(shortcuts) -eq 0 ]] || fail "the shortcuts stayed"
echo "msi: $(basename "$msi") installed, opened a DEM by association, upgraded and uninstalled under Wine"
