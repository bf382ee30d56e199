#!/usr/bin/env bash
# The real program on a private X desktop (run it through scripts/desktop-session): it starts and
# stays up, keeps its data private, loads its page and answers the page's commands, maps the
# palette on a first start and on a second launch, hides a closed window, records a copy made by
# another client, starts hidden once the user has been welcomed, and refuses to open the data
# folder a second time when the running copy cannot be reached.
# Usage: smoke.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
work=$(mktemp -d)
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache VORLIX_TRACE=1
mkdir -p "$HOME"
data=$XDG_DATA_HOME/app.vorlix.desktop
db=$data/vorlix.db
log=$work/log
pid=

cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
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
alive() { kill -0 "$pid" 2>/dev/null; }
# Window ids titled VORLIX; with --onlyvisible only the mapped ones.
windows() { xdotool search "$@" --name '^VORLIX$' 2>/dev/null; }
visible_count() { windows --onlyvisible | wc -l; }
main_visible() { [[ $(visible_count) -ge 1 ]]; }
none_visible() { [[ $(visible_count) -eq 0 ]]; }

start() {
  "$app" >"$log" 2>&1 &
  pid=$!
  wait_for 120 logged "trace: ready" || fail "start-up did not finish"
  wait_for 60 logged "trace: page main loaded" || fail "the main page did not load"
}
stop() {
  kill "$pid"; wait "$pid" 2>/dev/null; pid=
}

# ---- first start --------------------------------------------------------------------------
start
wait_for 30 logged "trace: main settings_get ok" || fail "the page's first command got no answer"
ok "page loaded and the bridge answers"
sleep 2
alive || fail "the program ended"
ok "stays up"

[[ $(stat -c %a "$data") == 700 ]] || fail "data folder mode $(stat -c %a "$data")"
[[ $(stat -c %a "$db") == 600 ]] || fail "database mode $(stat -c %a "$db")"
ok "data folder 0700, database 0600"

[[ $(windows | wc -l) -ge 3 ]] || fail "the three windows are not there"
wait_for 20 main_visible || fail "a first start does not show the palette"
main=$(windows --onlyvisible | head -n 1)
geometry=$(xdotool getwindowgeometry "$main" | grep Geometry)
[[ "$geometry" == *920x600* ]] || fail "palette $geometry, want 920x600"
[[ $(visible_count) -eq 1 ]] || fail "peek or island shown at start"
ok "palette shown on the first start, 920x600, peek and island hidden"

# A close request (Alt+F4 in openbox) hides the window; nothing ends.
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers alt+F4
wait_for 20 none_visible || fail "the close request did not hide the palette"
sleep 1
alive || fail "the program ended after a close request"
[[ -n $(windows) ]] || fail "the close request destroyed the window"
ok "close request hides the palette"

# A second launch ends with 0 and the running copy maps the palette.
timeout 60 "$app" >"$work/second.log" 2>&1
status=$?
[[ $status -eq 0 ]] || { cat "$work/second.log"; fail "second launch exit status $status"; }
wait_for 20 main_visible || fail "the second launch did not bring up the palette"
ok "second launch exits 0 and maps the palette"

# Another client copies: the copy reaches the history. Copies made while the program's own
# window is in front are not recorded, so the palette is closed first.
xdotool key --clearmodifiers alt+F4
wait_for 20 none_visible || fail "the close request did not hide the palette"
text="smoke copy $RANDOM$RANDOM"
copied_at=$(date +%s%N)
# xclip stays behind to serve the copy: it must not keep the test runner's output open.
printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1
recorded() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text = '$text'" 2>/dev/null) == 1 ]]; }
wait_for 10 recorded || fail "the copy did not reach the history"
echo "ok: a copy made with xclip is in the history after $(( ($(date +%s%N) - copied_at) / 1000000 )) ms"

# Without the running copy reachable (no session bus), a second copy must not open the database.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 60 "$app" >"$work/third.log" 2>&1
status=$?
[[ $status -eq 1 ]] || { cat "$work/third.log"; fail "unreachable second copy exit status $status"; }
grep -q "already running" "$work/third.log" || fail "no message: $(cat "$work/third.log")"
ok "a second copy that cannot reach the first exits 1 and says why"
stop

# ---- a start after the welcome: every window stays hidden ---------------------------------
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true}')"
start
sleep 2
none_visible || fail "a window is shown although the user was welcomed"
[[ $(windows | wc -l) -ge 3 ]] || fail "the windows are not there"
ok "welcomed: starts with every window hidden"
stop
echo "desktop smoke: all passed"
