#!/usr/bin/env bash
# What `cmake --install` lays out, into a directory of the test's own (the system is not touched):
# both programs in bin, the manuals, a desktop entry that desktop-file-validate accepts and
# AppStream metainfo that appstreamcli accepts (also in its form with a homepage and screenshot),
# agreeing on the file types and the version, the icon at each size made from keld31.xpm, the file
# type, the copyright file and changelog; the installed tavro-cli runs from anywhere.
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
share/applications/org.tavro.Tavro.desktop
share/doc/tavro/changelog.gz
share/doc/tavro/copyright
share/icons/hicolor/128x128/apps/tavro.png
share/icons/hicolor/16x16/apps/tavro.png
share/icons/hicolor/32x32/apps/tavro.png
share/icons/hicolor/48x48/apps/tavro.png
share/icons/hicolor/64x64/apps/tavro.png
share/man/man1/tavro-cli.1.gz
share/man/man1/tavro.1.gz
share/metainfo/org.tavro.Tavro.metainfo.xml
share/mime/packages/tavro.xml"
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual
expected:
$expected"

desktop=$root/share/applications/org.tavro.Tavro.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -qx 'Exec=tavro %f' "$desktop" || fail "the desktop entry does not hand tavro the file"
grep -qx 'MimeType=audio/x-voc;audio/wav;audio/x-wav;' "$desktop" || fail "the desktop entry's MimeType"
grep -qx 'Categories=AudioVideo;Audio;AudioVideoEditing;Player;Recorder;' "$desktop" ||
  fail "the desktop entry's Categories"

# The metainfo as the build wrote it, and with a homepage, which adds the screenshot.
metainfo=$root/share/metainfo/org.tavro.Tavro.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
cmake -DTAVRO_METAINFO_IN="$source_dir/resources/linux/org.tavro.Tavro.metainfo.xml.in" \
  -DTAVRO_METAINFO_OUT="$work/homepage.metainfo.xml" -DPROJECT_VERSION="$version" -DTAVRO_RELEASE_DATE=2026-01-01 \
  -DTAVRO_HOMEPAGE=https://tavro.example/ -P "$source_dir/resources/linux/metainfo.cmake" || fail "metainfo.cmake"
grep -q '<image>https://tavro.example/docs/window.png</image>' "$work/homepage.metainfo.xml" ||
  fail "no screenshot under the homepage in the metainfo"
out=$(appstreamcli validate --no-net "$work/homepage.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate (homepage): $out"
# It launches the desktop entry, offers its file types, and is the release of this version.
xq() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
[ "$(xq 'string(//launchable[@type="desktop-id"])')" = org.tavro.Tavro.desktop ] || fail "the metainfo's launchable"
types="MimeType=$(xq '//provides/mediatype/text()' | tr '\n' ';')"
[ "$types" = "$(grep '^MimeType=' "$desktop")" ] || fail "the metainfo offers $types, the desktop entry another"
[ "$(xq 'string(//releases/release[1]/@version)')" = "$version" ] || fail "the metainfo's release is not $version"

# The copyright file in Debian's machine-readable form, MIT for all, its text LICENSE's; the
# changelog's latest entry is this version, compressed reproducibly (no time in the gzip header).
copyright=$root/share/doc/tavro/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in copyright-format 1.0"
grep -qx 'Files: \*' "$copyright" && grep -qx 'License: MIT' "$copyright" ||
  fail "the copyright file gives not MIT for all"
cmp -s <(sed -n '/^License: MIT$/,$p' "$copyright" | sed -n '/^ Permission/,$p' | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") || fail "the copyright file's MIT text is not LICENSE's"
changelog=$root/share/doc/tavro/changelog.gz
zcat "$changelog" | head -n 1 | grep -q "^tavro ($version) " || fail "the changelog does not start at $version"
[ "$(od -An -tx1 -j4 -N4 "$changelog" | tr -d ' ')" = 00000000 ] || fail "changelog.gz carries a time stamp"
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
