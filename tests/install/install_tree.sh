#!/usr/bin/env bash
# What `cmake --install` lays out, into a directory of the test's own (the system is not touched):
# both programs in bin, the manuals, a desktop entry that desktop-file-validate accepts, the icon
# at each size made from keld31.xpm, the file type; the installed tavro-cli runs from anywhere.
# Usage: bash install_tree.sh BUILD_DIR VERSION
set -u
build=${1:?usage: install_tree.sh BUILD_DIR VERSION}
version=${2:?usage: install_tree.sh BUILD_DIR VERSION}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
root=$work/root/usr

expected="bin/tavro
bin/tavro-cli
share/applications/tavro.desktop
share/icons/hicolor/128x128/apps/tavro.png
share/icons/hicolor/16x16/apps/tavro.png
share/icons/hicolor/32x32/apps/tavro.png
share/icons/hicolor/48x48/apps/tavro.png
share/icons/hicolor/64x64/apps/tavro.png
share/man/man1/tavro-cli.1.gz
share/man/man1/tavro.1.gz
share/mime/packages/tavro.xml"
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual
expected:
$expected"

desktop=$root/share/applications/tavro.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -qx 'Exec=tavro %f' "$desktop" || fail "the desktop entry does not hand tavro the file"
grep -qx 'MimeType=audio/x-voc;audio/wav;audio/x-wav;' "$desktop" || fail "the desktop entry's MimeType"
grep -qx 'Categories=AudioVideo;Audio;AudioVideoEditing;' "$desktop" || fail "the desktop entry's Categories"

for size in 16 32 48 64 128; do
  got=$(identify -format '%wx%h %m' "$root/share/icons/hicolor/${size}x$size/apps/tavro.png" 2>&1)
  [ "$got" = "${size}x$size PNG" ] || fail "icon at $size: $got"
done
python3 "$source_dir/resources/tools/make_icons.py" --check || fail "the icons are not made from keld31.xpm"
# The 32-pixel icon is the picture itself.
ae=$(compare -metric AE "$source_dir/resources/bitmaps/keld31.xpm" "$root/share/icons/hicolor/32x32/apps/tavro.png" null: 2>&1)
[ "$ae" = 0 ] || fail "the 32-pixel icon differs from keld31.xpm in $ae pixels"

xmllint --noout "$root/share/mime/packages/tavro.xml" || fail "the file type is not well-formed XML"
grep -q 'value="Creative Voice File\\x1a"' "$root/share/mime/packages/tavro.xml" || fail "the file type's magic"

for page in tavro tavro-cli; do
  zcat "$root/share/man/man1/$page.1.gz" | grep -q "\"tavro $version\"" || fail "$page.1 does not carry version $version"
done
(cd / && "$root/bin/tavro-cli" --version) >"$work/version" 2>&1
[ "$(cat "$work/version")" = "tavro-cli $version" ] || fail "installed tavro-cli --version: $(cat "$work/version")"

[ "$failures" -eq 0 ] || exit 1
echo PASS
