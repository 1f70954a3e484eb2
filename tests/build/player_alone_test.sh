#!/usr/bin/env bash
# The hand build a user runs, on a machine with the player's build packages
# only: the packages that only the tests and the benchmarks use are hidden
# from CMake here, as if they were not installed.
#  1. `cmake -S SOURCE -B DIR` with no options configures, and the build makes
#     the player and its two modules.
#  2. With the tests and the benchmarks asked for, the configuration still
#     succeeds and names each part it leaves out and the package it misses.
#  3. Without GStreamer's and libpulse's development files, the configuration
#     leaves both adapters out, saying so, and the player alone builds.
#   player_alone_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

hidden=()
for package in GTest benchmark X11 Python3; do
  hidden+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done

# A fresh configuration each time; the objects of the last run stay for speed.
# Its builds take the two processors CTest counts this test as, so a parallel
# run's other tests keep theirs.
jobs=2
player="$work/player"
rm -f "$player/CMakeCache.txt"
cmake -S "$source" -B "$player" "${hidden[@]}" >"$work/player-configure.log" 2>&1 ||
  { cat "$work/player-configure.log"; fail "cmake -S -B does not configure without the test packages"; }
cmake --build "$player" -j"$jobs" >"$work/player-build.log" 2>&1 ||
  { tail -50 "$work/player-build.log"; fail "the player does not build"; }
for file in orvane orvane-gstreamer.so orvane-pulseaudio.so; do
  [ -s "$player/$file" ] || fail "the build made no $file"
done
for target in head_test tick_bench; do
  [ ! -e "$player/$target" ] || fail "$target was built though nobody asked for it"
done

asked="$work/asked"
rm -rf "$asked"
cmake -S "$source" -B "$asked" "${hidden[@]}" -DORVANE_TESTS=ON -DORVANE_BENCH=ON \
  >"$work/asked-configure.log" 2>&1 ||
  { cat "$work/asked-configure.log"; fail "asking for tests and benchmarks breaks the configuration"; }
for said in "tests are left out" "Google Benchmark" "libX11"; do
  grep -q "$said" "$work/asked-configure.log" || fail "the configuration does not say: $said"
done
rm -rf "$asked"

# pkg-config finds no GStreamer and no libpulse: a folder of links to every
# other .pc file stands for the system's. The player's folder is configured
# again so, which rebuilds nothing of the core; the next run's first step
# configures it afresh with both adapters.
pcdir="$work/bare-pkgconfig"
rm -rf "$pcdir" "$player/CMakeCache.txt" "$player"/orvane-*.so "$player/orvane"
mkdir -p "$pcdir"
for pc in /usr/lib/x86_64-linux-gnu/pkgconfig/*.pc /usr/lib/pkgconfig/*.pc /usr/share/pkgconfig/*.pc; do
  case $(basename "$pc") in gstreamer-*|libpulse*) continue ;; esac
  [ -e "$pc" ] && ln -sf "$pc" "$pcdir/"
done
PKG_CONFIG_LIBDIR="$pcdir" cmake -S "$source" -B "$player" "${hidden[@]}" \
  >"$work/bare-configure.log" 2>&1 ||
  { cat "$work/bare-configure.log"; fail "the player does not configure without its adapters' packages"; }
for said in "GStreamer adapter (orvane-gstreamer.so) is left out" \
            "PulseAudio adapter (orvane-pulseaudio.so) is left out"; do
  grep -q "$said" "$work/bare-configure.log" || fail "the configuration does not say: $said"
done
cmake --build "$player" -j"$jobs" >"$work/bare-build.log" 2>&1 ||
  { tail -50 "$work/bare-build.log"; fail "the player does not build without its adapters"; }
[ -s "$player/orvane" ] || fail "the build without adapters made no orvane"
for file in orvane-gstreamer.so orvane-pulseaudio.so; do
  [ ! -e "$player/$file" ] || fail "the build without its packages made $file"
done
rm -rf "$pcdir"
