#!/usr/bin/env bash
# tarnwick-cli copied where the PROJ module is missing, and where a file of
# that name is no library: info and an export in longitude and latitude say
# which, the loader's reason included, and nothing is written. Copied with
# its module beside it, it reads systems.
#   module_missing.sh TARNWICK_CLI SAMPLE.dem
set -euo pipefail
cli=$1 dem=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/lib/tarnwick/modules"
cp "$cli" "$root/bin/tarnwick-cli"

expect() {  # expect WHAT TEXT: the text is in what was said
  if [[ $1 != *"$2"* ]]; then
    printf 'expected: %s\nsaid: %s\n' "$2" "$1" >&2
    exit 1
  fi
}

check() {  # check REASON: info and export --t-srs both give it
  local said status=0
  said=$("$root/bin/tarnwick-cli" info "$dem")
  expect "$said" "CRS: no coordinate system: $1"
  said=$("$root/bin/tarnwick-cli" export "$dem" --rect 0 0 9999999 9999999 --t-srs EPSG:4326 \
    -o "$root/out.csv" 2>&1) || status=$?
  [[ $status == 1 ]] || { echo "export --t-srs gave status $status" >&2; exit 1; }
  expect "$said" "tarnwick-cli: --t-srs and --s-srs: $1"
  [[ ! -e $root/out.csv ]] || { echo "a point file was written" >&2; exit 1; }
}

check "this build reads no coordinate systems (no libtarnwick_proj.so beside it)"
echo "not a library" > "$root/lib/tarnwick/modules/libtarnwick_proj.so"
check "coordinate systems cannot be read: $root/lib/tarnwick/modules/libtarnwick_proj.so: "
# The module copied beside the program is found there.
rm "$root/lib/tarnwick/modules/libtarnwick_proj.so"
cp "$(dirname "$cli")/../lib/tarnwick/modules/libtarnwick_proj.so" "$root/bin/"
said=$("$root/bin/tarnwick-cli" info "$dem")
expect "$said" "CRS: EPSG:"
echo "module_missing: both reported, and the module beside the program found"
