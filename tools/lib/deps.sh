# Debian packages the player needs to build, run and test, by their Debian 12
# names; ORVANE_RENAMED_PACKAGES gives a later release's name where it differs.
# Sourced by tools/run, tools/test, tools/package and tools/test-trixie;
# installs only what is missing.
ORVANE_BUILD_PACKAGES="build-essential cmake pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev qt6-qpa-plugins libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-pulseaudio
  libpulse-dev libjpeg62-turbo-dev libexpat1-dev libfontconfig-dev fonts-liberation"
ORVANE_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev gstreamer1.0-tools pulseaudio
  pulseaudio-utils xvfb xdotool x11-utils x11-xserver-utils imagemagick python3 procps
  desktop-file-utils appstream dbus-daemon dbus-bin playerctl openbox xfwm4 weston sway qt6-wayland
  lintian man-db python3-dbus fuse3 python3-fusepy python3-mutagen at-spi2-core python3-pyatspi
  libx11-6 libxtst6"
# What tools/test-trixie needs on this machine to make its chroot.
ORVANE_CHROOT_PACKAGES="debootstrap"

# One line a package whose name is not Debian 12's in a later release: its
# Debian 12 name, then RELEASE=NAME for each release that names it otherwise
# (the release's VERSION_CODENAME in /etc/os-release; NAME "-" where that
# release needs no such package), for example
#   libfoo1-dev trixie=libfoo-dev
ORVANE_RENAMED_PACKAGES="
"

ORVANE_RELEASE=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")

# The name this machine's release gives the package Debian 12 names $1.
orvane_package_name() {
  local name=$1 line word
  while read -r line; do
    set -- $line
    [ "${1:-}" = "$name" ] || continue
    shift
    for word in "$@"; do
      [ "${word%%=*}" = "$ORVANE_RELEASE" ] && name=${word#*=}
    done
  done <<<"$ORVANE_RENAMED_PACKAGES"
  echo "$name"
}

orvane_install() {
  local missing=() p
  for p in "$@"; do
    p=$(orvane_package_name "$p")
    [ "$p" = - ] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing; run as root, or install them: ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
