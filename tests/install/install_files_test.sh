#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads
# from it: the menu entry and the AppStream metadata pass their validators
# with nothing to remark, are named by the program's id and name each other,
# the installed command and icon, and carry the build's version; the
# icon is there at every hicolor size, each a picture of that size; the
# manual page reads without a warning and names the modules' folder; the
# copyright and the changelog are there, compressed as Debian's are.
#   install_files_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
prefix=$(mktemp -d /tmp/orvane-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/orvane" ] || fail "no executable in $prefix/bin"
for module in orvane-gstreamer.so orvane-pulseaudio.so; do
  [ -n "$(find "$prefix" -path "*/orvane/$module")" ] || fail "no $module in $prefix"
done

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "orvane %U" ] || fail "Exec is '$(key Exec)', not the installed command with URIs"
for type in audio/mpeg audio/x-wav audio/ogg audio/x-mpegurl application/xspf+xml; do
  case ";$(key MimeType)" in *";$type;"*) ;; *) fail "MimeType '$(key MimeType)' lacks $type" ;; esac
done
[ "$(key Icon)" = orvane ] || fail "Icon is '$(key Icon)'"
[ "$(key Categories)" = "AudioVideo;Audio;Player;" ] || fail "Categories are '$(key Categories)'"
for k in Name GenericName Comment; do [ -n "$(key $k)" ] || fail "no $k"; done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
# Any remark fails it, the pedantic ones and the infos included.
remarks=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
  fail "appstreamcli rejects $metainfo: $remarks"
! grep -q '^[EWIP]: ' <<<"$remarks" || fail "appstreamcli remarks on $metainfo: $remarks"
installed=$(cd "$prefix/share" && echo metainfo/* applications/*)
[ "$installed" = "metainfo/$id.metainfo.xml applications/$id.desktop" ] ||
  fail "the metadata and the entry installed are $installed"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" ||
  fail "the metadata's release is not $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
grep -Eq '<developer id="[a-z.]+">|<developer_name>' "$metainfo" || fail "no developer"

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvane.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x${size}" ] ||
    fail "$icon is $(identify -format '%m %wx%h' "$icon")"
done
man_page="$prefix/share/man/man1/orvane.1.gz"
[ -f "$man_page" ] || fail "no manual page"
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
module_dir="$(cached CMAKE_INSTALL_PREFIX)/$(cached CMAKE_INSTALL_LIBDIR)/orvane"
LC_ALL=C MANWIDTH=200 man -l "$man_page" | grep -qF "$module_dir/orvane-gstreamer.so" ||
  fail "the manual page does not name $module_dir"
[ -f "$prefix/share/doc/orvane/copyright" ] || fail "no copyright file"
head -1 "$prefix/share/doc/orvane/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not machine-readable"
[ "$(gzip -dc "$prefix/share/doc/orvane/changelog.gz" | head -1)" = "orvane ($version) unstable; urgency=medium" ] ||
  fail "the changelog does not begin with $version"
echo "installed files valid"
