#!/usr/bin/env bash
# The packages of scripts/package as a user gets them, installing nothing on
# this machine: the .deb's files, its desktop entry, man pages and lintian's
# verdict, a tarnwick-cli unpacked from it that opens the sample; the .zip's
# tarnwick.exe through the whole Windows end-to-end run under Wine and its
# tarnwick-cli.exe exporting as the Linux one does; the MSI's tables, and the
# MSI installed, used, upgraded and removed under Wine (msi_under_wine.sh).
#   tests/package/check_packages.sh DIST_DIR NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
dist=$(cd "$1" && pwd)
native=$2 windows=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "package: $*" >&2; exit 1; }
deb=$(ls "$dist"/tarnwick_*.deb)
zip=$(ls "$dist"/tarnwick-*-windows-x64.zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

listed=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in usr/bin/tarnwick usr/bin/tarnwick-cli usr/share/applications/tarnwick.desktop \
            usr/share/icons/hicolor/scalable/apps/tarnwick.svg usr/share/doc/tarnwick/README.md \
            usr/share/doc/tarnwick/copyright usr/share/doc/tarnwick/changelog.gz \
            usr/share/man/man1/tarnwick.1.gz usr/share/man/man1/tarnwick-cli.1.gz \
            usr/share/mime/packages/tarnwick.xml; do
  grep -qx "\./$path" <<<"$listed" || fail "$(basename "$deb") has no $path"
done

dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work/deb/usr/share/applications/tarnwick.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=tarnwick %f' "$work/deb/usr/share/applications/tarnwick.desktop" || fail "the desktop entry passes no file"
# The file type as a file manager sees it: a MIME database built from the
# package's definition names *.dem files so and offers Tarnwick for them.
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$work/deb/usr/share/mime/packages/tarnwick.xml" "$work/mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" || fail "the file type definition is not valid"
grep -q '^application/x-usgs-dem:\*\.dem$' "$work/mime/globs" || fail "*.dem is not application/x-usgs-dem"
grep -q 'MimeType=application/x-usgs-dem;' "$work/deb/usr/share/applications/tarnwick.desktop" ||
  fail "the desktop entry does not offer Tarnwick for application/x-usgs-dem"
for page in tarnwick tarnwick-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/deb/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man page $page: $warnings"
done
[[ $("$work/deb/usr/bin/tarnwick-cli" --version) == "tarnwick-cli 1.4" ]] || fail "tarnwick-cli --version"
"$work/deb/usr/bin/tarnwick-cli" info "$root/samples/tarn-ridge.dem" | grep -qx "Total # Points: 152591" ||
  fail "the packaged tarnwick-cli does not open the sample"

lintian "$deb" 2>/dev/null | tee "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors on $(basename "$deb")"

mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
[[ $(cd "$work/zip" && ls | sort | tr '\n' ' ') == "LICENSE.txt README.md tarnwick-cli.exe tarnwick.exe " ]] ||
  fail "the zip holds $(ls "$work/zip")"
"$root/tests/e2e/windows_program.sh" "$native" "$windows" "$work/zip/tarnwick.exe"
# The zip's command line says what this build lacks, and refuses it so.
. "$root/tests/e2e/wine_prefix.sh" "$windows"
wine "$work/zip/tarnwick-cli.exe" --help | grep -q "This Windows build has no GEOS" || fail "tarnwick-cli.exe --help"
for lacking in "--threads 2" "--t-srs EPSG:4326"; do
  # shellcheck disable=SC2086
  out=$(wine "$work/zip/tarnwick-cli.exe" export "$(winepath -w "$root/samples/tarn-ridge.dem")" --rect 0 0 1 1 \
        $lacking -o x.csv 2>&1 || true)
  grep -q "this Windows build has no" <<<"$out" || fail "tarnwick-cli.exe $lacking: $out"
done

msi=$(ls "$dist"/tarnwick-*-x64.msi)
"$root/tests/package/msi_tables.sh" "$msi"
"$root/tests/package/msi_under_wine.sh" "$native" "$windows" "$msi"
echo "package: $(basename "$deb"), $(basename "$zip") and $(basename "$msi") passed"
