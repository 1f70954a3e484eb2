# Starts the real services the tests and a headless run need, each private to
# one temporary folder: an X server (Xvfb) and a PulseAudio server with a null
# sink. Sourced; orvane_stop_services ends what was started.

ORVANE_SERVICE_PIDS=()

# orvane_start_xvfb DIR: a virtual screen; exports DISPLAY. The server picks
# a free display number itself and writes it once it takes connections
# (-displayfd), so servers started side by side (a test run's own and each
# end-to-end test's) never race for one.
orvane_start_xvfb() {
  local dir=$1 display=
  # -noreset: an X server resets when its last client leaves, and turns
  # away whoever connects meanwhile (the next test's player, say). setsid:
  # a Ctrl-C in the terminal is for the player, which closes on it; the
  # server goes after it, in orvane_stop_services.
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  ORVANE_SERVICE_PIDS+=($!)
  for _ in $(seq 1 600); do
    read -r display 2>/dev/null <"$dir/xvfb.display" && [ -n "$display" ] && break
    kill -0 "${ORVANE_SERVICE_PIDS[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "Xvfb did not start; see $dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$display"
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
  for _ in $(seq 1 600); do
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
