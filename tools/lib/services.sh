# Starts the real services the tests and a headless run need, each private to
# one temporary folder: an X server (Xvfb) and a PulseAudio server with a null
# sink. Sourced; orvane_stop_services ends what was started.

ORVANE_SERVICE_PIDS=()

# orvane_start_xvfb DIR: a virtual screen; exports DISPLAY.
orvane_start_xvfb() {
  local dir=$1 n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: an X server resets when its last client leaves, and turns
    # away whoever connects meanwhile (the next test's player, say). setsid:
    # a Ctrl-C in the terminal is for the player, which closes on it; the
    # server goes after it, in orvane_stop_services.
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    ORVANE_SERVICE_PIDS+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    echo "Xvfb did not start on :$n" >&2
    return 1
  done
  echo "no free X display number" >&2
  return 1
}

# orvane_start_pulse DIR: a sound server with the null sink "orvane_test";
# exports the variables that let every client in this shell find it.
orvane_start_pulse() {
  local dir=$1
  mkdir -p "$dir/pulse-runtime" "$dir/pulse-home"
  chmod 700 "$dir/pulse-runtime"
  export XDG_RUNTIME_DIR="$dir/pulse-runtime" PULSE_RUNTIME_PATH="$dir/pulse-runtime"
  export HOME="$dir/pulse-home"
  setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=orvane_test" \
    --load=module-always-sink >"$dir/pulse.log" 2>&1 &
  ORVANE_SERVICE_PIDS+=($!)
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the PulseAudio server did not start; see $dir/pulse.log" >&2
  return 1
}

orvane_stop_services() {
  local p
  for p in "${ORVANE_SERVICE_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  # A service that forked itself (the session bus) is no child to wait for.
  for p in "${ORVANE_SERVICE_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  ORVANE_SERVICE_PIDS=()
}
