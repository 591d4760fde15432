# Waiting for a state, for the tests' and the benchmarks' shell scripts (sourced): on a busy
# machine anything may take long, so a script waits for what it needs to see, up to a bound
# that only says when to give up.

now_ms() { date +%s%3N; }

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; false if it has
# not within SECONDS.
wait_until() {
  local give_up=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$give_up" ] || return 1
    sleep 0.05
  done
}

# start_xvfb_in DIR WIDTHxHEIGHT: an X server of its own, its display number and log in DIR;
# exports DISPLAY and sets xvfb_pid; false if it did not start.
start_xvfb_in() {
  local dir=$1 size=$2
  rm -f "$dir/display"
  # -displayfd: the server picks a free display number and writes it once it takes clients.
  # -noreset: a server that resets when its last client leaves turns away a client that comes
  # meanwhile ("x11 not available"), as the next one in a script does on a busy machine.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  wait_until 30 test -s "$dir/display" || return 1
  DISPLAY=":$(head -n 1 "$dir/display")"
  export DISPLAY
}
