# Debian 12 packages the player needs to build, run and test. Sourced by
# tools/run and tools/test; installs only what is missing.
ORVANE_BUILD_PACKAGES="build-essential cmake pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev qt6-qpa-plugins libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  libpulse-dev libjpeg62-turbo-dev libfontconfig-dev fonts-liberation"
ORVANE_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev gstreamer1.0-tools pulseaudio
  pulseaudio-utils xvfb xdotool x11-utils x11-xserver-utils imagemagick python3 procps
  desktop-file-utils appstream dbus-daemon dbus-bin playerctl openbox xfwm4 weston qt6-wayland
  lintian man-db python3-dbus fuse3 python3-fusepy sway"

orvane_install() {
  local missing=() p
  for p in "$@"; do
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
