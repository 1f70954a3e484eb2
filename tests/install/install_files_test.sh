#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads
# from it: the menu entry and the AppStream metadata pass their validators,
# name the installed command and icon, and carry the build's version; the
# icon is there at every hicolor size, each a picture of that size.
#   install_files_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
prefix=$(mktemp -d /tmp/orvane-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/orvane" ] || fail "no executable in $prefix/bin"
for module in orvane-gstreamer.so orvane-pulseaudio.so; do
  [ -n "$(find "$prefix" -path "*/orvane/$module")" ] || fail "no $module in $prefix"
done

desktop="$prefix/share/applications/orvane.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "orvane %U" ] || fail "Exec is '$(key Exec)', not the installed command with URIs"
for type in audio/mpeg audio/x-wav audio/ogg audio/x-mpegurl application/xspf+xml; do
  case ";$(key MimeType)" in *";$type;"*) ;; *) fail "MimeType '$(key MimeType)' lacks $type" ;; esac
done
[ "$(key Icon)" = orvane ] || fail "Icon is '$(key Icon)'"
[ "$(key Categories)" = "AudioVideo;Audio;Player;" ] || fail "Categories are '$(key Categories)'"
for k in Name GenericName Comment; do [ -n "$(key $k)" ] || fail "no $k"; done

metainfo="$prefix/share/metainfo/orvane.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" ||
  fail "the metadata's release is not $version"
grep -q '<launchable type="desktop-id">orvane.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch orvane.desktop"
grep -q "<screenshot type=\"default\">" "$metainfo" || fail "no screenshot"

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvane.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x${size}" ] ||
    fail "$icon is $(identify -format '%m %wx%h' "$icon")"
done
echo "installed files valid"
