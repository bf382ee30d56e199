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

# shown_window SECONDS TITLE: the id of a shown window with that title, once there is one. A
# search ends on an X error when a window it walks is destroyed meanwhile (another client's
# start-up windows come and go), so a failed search is made again.
shown_window() {
  local title=$2 found=
  search_shown() { found=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1); [[ -n $found ]]; }
  wait_for "$1" search_shown || return 1
  echo "$found"
}

# start_paste_target PATH: the paste target (paste_target.c), writing what is pasted into it to
# $work/pasted, shown; its window in $target. target_to_front [WHAT]: brought to the front through
# the window manager, and the active window.
start_paste_target() {
  "$1" "$work/pasted" &
  helpers+=($!)
  target=$(shown_window 20 'paste target') || fail "the paste target did not show"
}
target_to_front() {
  xdotool windowactivate --sync "$target" >/dev/null 2>&1
  wait_for 10 active_is "$target" || fail "${1:+$1: }the paste target did not get the focus"
}

# ---- windows (the window tests) -------------------------------------------------------------
# The program's window titled VORLIX of the given size, mapped or not.
window_sized() {
  local w
  for w in $(xdotool search --name '^VORLIX$' 2>/dev/null); do
    xwininfo -id "$w" | grep -q "Width: $1\$" && xwininfo -id "$w" | grep -q "Height: $2\$" &&
      { echo "$w"; return 0; }
  done
  return 1
}
# window_of W H: the program's window of that size, once it exists (a loaded machine may take
# seconds to create or size it after the page is ready).
window_of() {
  wait_for 60 window_sized "$1" "$2" >/dev/null || return 1
  window_sized "$1" "$2"
}
# Shown: mapped and managed (the palette, hidden under a compositor, stays mapped unmanaged and
# off the screen, its page kept drawn).
mapped() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  grep -q IsViewable <<<"$info" && ! grep -q 'Override Redirect State: yes' <<<"$info"
}
# fail_undrawn WINDOW MESSAGE: fails, keeping in ${VORLIX_SHOTS:-/tmp} what the window shows, its
# properties and what the frame watch ($work/frames) saw, so that a window never seen drawn can be
# told from one drawn unseen.
fail_undrawn() {
  local keep=${VORLIX_SHOTS:-/tmp} name
  name=undrawn-$(basename "$0" .sh)
  import -window "$1" "$keep/$name.png" 2>/dev/null
  { xwininfo -id "$1"; xprop -id "$1"; echo "--- frame watch"; cat "$work/frames"; } >"$keep/$name.txt" 2>&1
  fail "$2 (kept in $keep/$name.png and .txt)"
}
unmapped() { ! mapped "$1"; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# count PATTERN: how many lines of the program's output hold it.
count() { grep -cF "$1" "$log"; }
more_than() { [[ $(count "$1") -gt $2 ]]; }
# spawn_app: the program ($app) in the background as $pid, its output in a $log emptied first.
# The background job truncates the file only once it runs, so without the emptying here a wait
# that follows could find the lines of an earlier start still in $log and go on before this
# start has even connected to the display.
spawn_app() {
  : >"$log"
  "$app" >"$log" 2>&1 &
  pid=$!
}
# typed_reach_search LABEL TEXT WHAT: TEXT typed reaches the search of the page in window LABEL
# (it asks for its list again) and nothing reaches the editor whose text is kept in $work/typed.
typed_reach_search() {
  local lists
  lists=$(count "trace: $1 history_list ok")
  xdotool type "$2"
  wait_for 20 more_than "trace: $1 history_list ok" "$lists" ||
    fail "$3: the letters typed did not reach the palette's search"
  [[ ! -s $work/typed ]] || fail "$3: the editor got '$(cat "$work/typed")'"
}
# launch_app: starts the program ($app) and waits until its palette's page is ready.
launch_app() {
  spawn_app
  wait_for 120 logged "trace: page main ready" || fail "the main page did not come up"
}
halt_app() { kill "$pid"; wait "$pid" 2>/dev/null; pid=; }
# welcomed_start [MEMBERS]: a start with the user welcomed, the island off and any further
# settings members given as JSON text (a first start creates the database the settings go into).
welcomed_start() {
  local db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db
  launch_app
  halt_app
  sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false${1:+,$1}}')"
  launch_app
}
# onboarded: the settings record says the user was welcomed; welcomed: Return taken by the welcome.
onboarded() {
  [[ $(sqlite3 "$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db" "SELECT json_extract(value, '$.onboarded') FROM settings WHERE key = 'settings'" 2>/dev/null) == 1 ]]
}
welcomed() { xdotool key Return; wait_for 2 onboarded; }
# A compositor, as a user's desktop has one: the windows are see-through then. FRAME-WATCH is
# the helper that tells whether it runs.
start_compositor() {
  xcompmgr -c >/dev/null 2>&1 &
  helpers+=($!)
  wait_for 10 "$1" composited || fail "the compositor did not start"
}

# start_app: the program ($app) in the background as $pid, once it is ready and its main page has
# loaded; stop_app ends it.
start_app() {
  spawn_app
  wait_for 120 logged "trace: ready" || fail "start-up did not finish"
  wait_for 60 logged "trace: page main loaded" || fail "the main page did not load"
}
stop_app() { kill "$pid"; wait "$pid" 2>/dev/null; pid=; }

# start_watcher PATH: the StatusNotifier watcher (sni_watcher.c), its output in $work/watcher.
start_watcher() {
  "$1" >"$work/watcher" 2>&1 &
  helpers+=($!)
  wait_for 60 grep -q '^watching' "$work/watcher" || fail "the watcher did not get its name"
}

# wait_exit SECONDS: true once the program ($pid) has ended; its exit status is then in $status.
wait_exit() {
  ended() { ! kill -0 "$pid" 2>/dev/null || [[ $(ps -o stat= -p "$pid") == Z* ]]; }
  wait_for "$1" ended || return 1
  wait "$pid"
  status=$?
  pid=
}
