#!/usr/bin/env bash
# Builds Tarnwick's MSI with wixl (msitools) from packaging/tarnwick.wxs, then
# adds what wixl cannot write: the condition that leaves .dem's default alone
# where another program owns it (Condition table: the DemDefault feature at
# level 0 when DEMOWNER was found).
#   packaging/make_msi.sh VERSION OUT.msi TARNWICK_EXE TARNWICK_CLI_EXE README LICENCE
set -euo pipefail
[[ $# -eq 6 ]] || { echo "usage: packaging/make_msi.sh VERSION OUT.msi EXE CLI_EXE README LICENCE" >&2; exit 2; }
version=$1 out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# wixl takes the files by names relative to where it runs: they are staged.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$3" "$stage/tarnwick.exe"; cp "$4" "$stage/tarnwick-cli.exe"; cp "$5" "$stage/README.md"; cp "$6" "$stage/LICENSE.txt"
(cd "$stage" && wixl -a x64 -D Version="$version" -D Exe=tarnwick.exe -D Cli=tarnwick-cli.exe -D Readme=README.md \
  -D Licence=LICENSE.txt -o "$out" "$here/tarnwick.wxs")
msibuild "$out" \
  -q 'CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)' \
  -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('DemDefault', 0, 'DEMOWNER')"
