# Shared by the desktop tests (sourced): a private home in $work, the program's output in $log,
# the program's process in $pid and the helper clients' in $helpers, all ended on exit.
work=$(mktemp -d)
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache VORLIX_TRACE=1
mkdir -p "$HOME"
log=$work/log
pid=
helpers=()

cleanup() {
  local p
  for p in $pid "${helpers[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  # Anything else left in the background by a failed step would keep the runner's output open.
  kill $(jobs -p) 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program log"; grep -v '^dbus-daemon' "$log" | tail -n 40
  exit 1
}
ok() { echo "ok: $*"; }

# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    (( SECONDS >= deadline )) && return 1
    sleep 0.1
  done
}
logged() { grep -qF "$1" "$log"; }

# Starts the program ($app) in the background and waits until it and its main page are up.
launch() {
  "$app" >"$log" 2>&1 &
  pid=$!
  wait_for 120 logged "trace: ready" || fail "start-up did not finish"
  wait_for 60 logged "trace: page main loaded" || fail "the main page did not load"
}

# wait_exit SECONDS: true once the program ($pid) has ended; its exit status is then in $status.
wait_exit() {
  ended() { ! kill -0 "$pid" 2>/dev/null || [[ $(ps -o stat= -p "$pid") == Z* ]]; }
  wait_for "$1" ended || return 1
  wait "$pid"
  status=$?
  pid=
}
