# A Debian chroot of another release, made with debootstrap from this
# machine's own mirror and kept between runs, in which the project's own
# commands run on a copy of the tree. Sourced by tools/test-trixie; needs root.
#
#   orvane_chroot_open RELEASE   makes or reuses the chroot, mounts it, copies
#                                the tree in; sets ORVANE_CHROOT
#   orvane_chroot_install 'PKGS' installs packages inside (with the network)
#   orvane_chroot_run CMD...     runs CMD in the tree's copy, with no network
#   orvane_chroot_close          ends what runs inside, unmounts everything
#
# The caller runs in a mount namespace of its own (orvane_chroot_namespace), so
# the mounts are nobody else's business and cannot outlive it even when it is
# killed; orvane_chroot_close unmounts them all the same, on every exit.

ORVANE_CHROOT_CACHE=${ORVANE_CHROOT_CACHE:-/var/cache/orvane}
# Where the tree's copy lives inside; its build folders stay between runs.
ORVANE_CHROOT_TREE=/orvane
ORVANE_CHROOT=

# orvane_chroot_namespace "$0" "$@": re-runs the calling script in a mount
# namespace of its own, unless it already is in one.
orvane_chroot_namespace() {
  [ -n "${ORVANE_CHROOT_NAMESPACE:-}" ] && return 0
  ORVANE_CHROOT_NAMESPACE=1 exec unshare --mount --propagation private -- "$@"
}

# The mirror this machine's apt uses for its own release, as debootstrap takes
# it: the first URI of a deb822 source for the release, else of a one-line one.
orvane_chroot_mirror() {
  local codename=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '
      /^[[:space:]]*$/ { if (uris != "" && found) { print uris; exit } uris = ""; found = 0; next }
      tolower($1) == "uris:" { uris = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == want) found = 1 }
      END { if (uris != "" && found) print uris }' "$f"
  done | head -n 1 | grep . && return 0
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v want="$codename" '$1 == "deb" && $3 == want { print $2; exit }' | grep .
}

# The chroot's apt sources: each deb822 source of this machine's release,
# its suites renamed for the chroot's (bookworm-updates: trixie-updates).
orvane_chroot_sources() {
  local from=$1 to=$2 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v from="$from" -v to="$to" '
      function flush() { if (stanza != "" && found) printf "%s\n", stanza; stanza = ""; found = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^[[:space:]]*#/ { next }
      tolower($1) == "suites:" {
        line = "Suites:"
        for (i = 2; i <= NF; i++) {
          if ($i == from || index($i, from "-") == 1) { found = 1; sub("^" from, to, $i) }
          line = line " " $i
        }
        stanza = stanza line "\n"; next
      }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$f"
  done
}

orvane_chroot_mounts_under() {
  # Deepest first, so that /dev/pts goes before /dev.
  awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

orvane_chroot_unmount_all() {
  local dir=$1 m
  for m in $(orvane_chroot_mounts_under "$dir"); do
    umount "$m" 2>/dev/null || umount -l "$m" || echo "cannot unmount $m" >&2
  done
}

# Ends, by their ids, the processes whose root is the chroot (a daemon that a
# test forked and left): they would keep its mounts busy.
orvane_chroot_end_processes() {
  local dir=$1 p pids=()
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$dir" ] && pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] && return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  sleep 1
  kill -KILL "${pids[@]}" 2>/dev/null || true
}

# Made once from nothing, into a folder that is only renamed into place when
# debootstrap has finished, so that an interrupted run starts over.
orvane_chroot_bootstrap() {
  local release=$1 dir=$2 mirror
  [ -f "$dir/.orvane-bootstrapped" ] && return 0
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(orvane_chroot_mirror "$codename") || {
    echo "no apt source for $codename in /etc/apt: no mirror to bootstrap $release from" >&2
    return 1
  }
  echo "Making a Debian $release chroot from $mirror in $dir (once; kept for later runs)"
  local partial="$dir.partial"
  orvane_chroot_unmount_all "$partial"
  rm -rf --one-file-system "$partial" "$dir"
  debootstrap --variant=minbase "$release" "$partial" "$mirror" >"$dir.log" 2>&1 || {
    tail -n 20 "$dir.log" >&2
    echo "debootstrap failed; its log: $dir.log" >&2
    return 1
  }
  # A chroot that can be made again needs no sync after each file dpkg
  # writes, which makes installing its packages several times slower.
  echo force-unsafe-io >"$partial/etc/dpkg/dpkg.cfg.d/orvane-unsafe-io"
  orvane_chroot_sources "$codename" "$release" >"$partial/etc/apt/sources.list.d/debian.sources"
  [ -s "$partial/etc/apt/sources.list.d/debian.sources" ] && rm -f "$partial/etc/apt/sources.list"
  touch "$partial/.orvane-bootstrapped"
  mv "$partial" "$dir"
}

orvane_chroot_mount() {
  local dir=$1 m
  for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$dir/$m"
    mount --bind "/$m" "$dir/$m"
    mount --make-private "$dir/$m"
  done
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
}

# The tree as it is now, uncommitted changes included, over the copy of the
# last run: a file whose bytes changed is written anew (so make sees it as
# newer than its objects, whatever its own time), one that did not is left
# alone, one that went is removed; the build folders stay.
orvane_chroot_copy_tree() {
  local source=$1 dir=$2
  local tree="$dir$ORVANE_CHROOT_TREE" staged="$dir$ORVANE_CHROOT_TREE.staged"
  rm -rf --one-file-system "$staged"
  mkdir -p "$tree" "$staged"
  tar -C "$source" --exclude='./build' --exclude='./build-*' --exclude='./.git' \
    --exclude='./tests/artifacts' -cf - . | tar -C "$staged" -xf -
  (cd "$tree" && find . -path './build-*' -prune -o ! -type d -print) | while read -r f; do
    [ -e "$staged/$f" ] || rm -f "$tree/$f"
  done
  (cd "$staged" && find . ! -type d) | while read -r f; do
    cmp -s "$staged/$f" "$tree/$f" && continue
    mkdir -p "$(dirname "$tree/$f")"
    cp -P --no-preserve=timestamps "$staged/$f" "$tree/$f"
  done
  rm -rf --one-file-system "$staged"
}

orvane_chroot_open() {
  local release=$1 source
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  [ "$(id -u)" -eq 0 ] || { echo "a chroot needs root" >&2; return 1; }
  ORVANE_CHROOT="$ORVANE_CHROOT_CACHE/$release"
  mkdir -p "$ORVANE_CHROOT_CACHE"
  # One run at a time in one chroot: they would share its tree and builds.
  exec 8>"$ORVANE_CHROOT_CACHE/$release.lock"
  flock -n 8 || { echo "waiting for another run in the $release chroot"; flock 8; }
  # What a killed run may have left, before anything is removed or mounted.
  orvane_chroot_end_processes "$ORVANE_CHROOT"
  orvane_chroot_unmount_all "$ORVANE_CHROOT"
  orvane_chroot_bootstrap "$release" "$ORVANE_CHROOT"
  orvane_chroot_mount "$ORVANE_CHROOT"
  orvane_chroot_copy_tree "$source" "$ORVANE_CHROOT"
}

orvane_chroot_close() {
  [ -n "$ORVANE_CHROOT" ] || return 0
  orvane_chroot_end_processes "$ORVANE_CHROOT"
  orvane_chroot_unmount_all "$ORVANE_CHROOT"
}

# A clean environment (nothing of this machine's display, sound server or
# session bus; ORVANE_TEST_JOBS, the suite's count of parallel tests, passes),
# no terminal to ask, and stdin closed. ORVANE_CHROOT_WRAP, when
# set, is the command the chroot runs under.
ORVANE_CHROOT_WRAP=()
orvane_chroot_exec() {
  "${ORVANE_CHROOT_WRAP[@]}" chroot "$ORVANE_CHROOT" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" CI="${CI:-}" DEBIAN_FRONTEND=noninteractive \
    ${ORVANE_TEST_JOBS:+ORVANE_TEST_JOBS="$ORVANE_TEST_JOBS"} \
    /bin/bash -c 'cd "$0" && exec "$@"' "$ORVANE_CHROOT_TREE" "$@" </dev/null
}

# orvane_chroot_install 'PACKAGES': the words are read inside, after
# tools/lib/deps.sh, so its lists may be named ('$ORVANE_BUILD_PACKAGES') and
# its names are the chroot's release's.
orvane_chroot_install() {
  orvane_chroot_exec bash -c ". tools/lib/deps.sh && orvane_install $1"
}

# No network inside: the X servers and session buses the tests start have
# abstract socket names, which a network namespace keeps apart from those of
# tests running on this machine meanwhile. Its loopback device is brought up.
orvane_chroot_run() {
  local ORVANE_CHROOT_WRAP=(unshare --net -- sh -c 'ip link set lo up 2>/dev/null; exec "$@"' sh)
  orvane_chroot_exec "$@"
}
