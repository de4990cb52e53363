#!/usr/bin/env bash
# The MSI's tables as msiinfo reads them, without Windows or Wine: the
# ProgID, its command and icon, .dem's Open With entry and its default (on
# the feature left out where HKCR\.dem already names an owner), the
# shortcuts, the major upgrade and the uninstall entry's properties. With no
# MSI given, one is built from stand-in files with packaging/make_msi.sh.
# Skipped (77) where msitools and wixl are not installed.
#   tests/package/msi_tables.sh [MSI]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v msiinfo >/dev/null && command -v wixl >/dev/null || { echo "msitools or wixl not installed: skipped"; exit 77; }
fail() { echo "msi tables: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
msi=${1:-}
if [[ -z $msi ]]; then
  for f in tarnwick.exe tarnwick-cli.exe README.md LICENSE.txt; do echo "$f" >"$work/$f"; done
  msi=$work/tarnwick.msi
  "$root/packaging/make_msi.sh" 1.4 "$msi" "$work/tarnwick.exe" "$work/tarnwick-cli.exe" "$work/README.md" \
    "$work/LICENSE.txt"
fi
table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
row() { table "$1" | grep -qF -- "$2" || fail "the $1 table has no row with: $2"; }

row File $'tarnwick.exe\t'
row File $'tarnwick-cli.exe\t'
row File 'LICENSE.txt'
row Directory $'INSTALLDIR\tProgramFiles64Folder\tTarnwick'
row Registry $'Software\\Classes\\Tarnwick.DEM\t\tUSGS DEM elevation model'
row Registry $'Software\\Classes\\Tarnwick.DEM\\shell\\open\\command\t\t"[INSTALLDIR]tarnwick.exe" "%1"'
row Registry $'Software\\Classes\\Tarnwick.DEM\\DefaultIcon\t\t"[INSTALLDIR]tarnwick.exe",0'
row Registry $'Software\\Classes\\.dem\\OpenWithProgids\tTarnwick.DEM\t'
row Registry $'Software\\Classes\\.dem\t\tTarnwick.DEM\tDemDefault'
row RegLocator $'DemOwner\t0\t.dem\t'
row AppSearch $'DEMOWNER\tDemOwner'
row Condition $'DemDefault\t0\tDEMOWNER'
row FeatureComponents $'DemDefault\tDemDefault'
row Shortcut $'TarnwickShortcut\tProgramMenuFolder\tTarnwick\t'
row Shortcut $'TarnwickPrompt\tProgramMenuFolder\tTarnwick command prompt\t'
row Shortcut '/k set "PATH=[INSTALLDIR];%PATH%"'
row Upgrade $'\t1.4\t\t\t2\t\tWIX_DOWNGRADE_DETECTED'
row InstallExecuteSequence 'RemoveExistingProducts'
row Property $'ARPPRODUCTICON\ttarnwick.exe'
row Property $'Manufacturer\tTarnwick developers'
row Property $'ALLUSERS\t1'
echo "msi tables: $(basename "$msi") holds what Windows Installer needs"
