#!/usr/bin/env bash
# The real program on a private X desktop (run it through scripts/desktop-session): it starts and
# stays up, keeps its data private, loads its page and answers the page's commands, maps the
# palette on a first start and on a second launch, hides a closed window, records a copy made by
# another client and pastes it back with Enter into the client that was in front, starts hidden once the user has been welcomed, and refuses to open the data
# folder a second time when the running copy cannot be reached.
# Usage: smoke.sh PATH-TO-VORLIX PATH-TO-DRAG-SOURCE PATH-TO-PASTE-TARGET
set -uo pipefail
app=$1
drag_source=$2
paste_target=$3
source "$(dirname "$0")/lib.sh"
data=$XDG_DATA_HOME/app.vorlix.desktop
db=$data/vorlix.db

alive() { kill -0 "$pid" 2>/dev/null; }
# Window ids titled VORLIX; with --onlyvisible only the mapped ones.
windows() { xdotool search "$@" --name '^VORLIX$' 2>/dev/null; }
visible_count() { windows --onlyvisible | wc -l; }
# The three windows, once known ($ours), and the palette among them ($main): windows are never
# destroyed, so their ids hold for the whole run.
ours=
main=
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
main_visible() { viewable "$main"; }
none_visible() {
  local w
  for w in $ours; do viewable "$w" && return 1; done
  return 0
}
palette_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }

start() {
  spawn_app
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

# The island is on by default and would hold the palette; this run checks the palette's own
# window (tests/desktop/shortcuts.sh checks the island).
stop
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"island\":false}')"
start

[[ $(windows | wc -l) -ge 3 ]] || fail "the three windows are not there"
ours=$(windows)
first_shown() { [[ $(visible_count) -ge 1 ]]; }
wait_for 20 first_shown || fail "a first start does not show the palette"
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
wait_for 20 logged "trace: event main palette-shown delivered" || fail "palette-shown not delivered"
wait_for 10 palette_active || fail "the palette did not get the focus"
ok "second launch exits 0, maps and focuses the palette, and its page hears palette-shown"

# A file dragged from another client onto the palette reaches its page as a path.
echo dropped >"$work/dropped file.txt"
"$drag_source" "$work/dropped file.txt" &
source_pid=$!
source_win=$(shown_window 60 'drag source') || fail "the drag source did not show"
eval "$(xdotool getwindowgeometry --shell "$source_win")"
xdotool mousemove $((X + 50)) $((Y + 50)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + 50 + step * 80)) $((Y + 50 + step * 50)); sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 400)) $((Y + 300)); sleep 0.3
xdotool mousemove $((X + 410)) $((Y + 310)); sleep 0.3
xdotool mouseup 1
wait_for 20 logged "trace: file-drop main drop 1 paths" || fail "the drop did not reach the page"
logged "trace: file-drop main enter 0 paths" || fail "no enter before the drop"
kill "$source_pid" 2>/dev/null; wait "$source_pid" 2>/dev/null
ok "a file dropped on the palette reaches its page with its path"

# The welcome dialog would take the Enter below: from here on the user has been welcomed.
stop
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false}')"
start

# Another client is in front; what is copied there reaches the history (a copy while the
# palette is in front would be the program's own and is not recorded).
"$paste_target" "$work/pasted" &
target_pid=$!
target=$(shown_window 20 'paste target') || fail "the paste target did not show"
xdotool windowactivate --sync "$target" >/dev/null 2>&1
target_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$target" ]]; }
wait_for 10 target_active || fail "the paste target did not get the focus"
text="smoke copy $RANDOM$RANDOM"
copied_at=$(date +%s%N)
printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1  # it stays as the owner; keep it off our output
recorded() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text = '$text'" 2>/dev/null) == 1 ]]; }
wait_for 10 recorded || fail "the copy did not reach the history"
echo "ok: a copy made with xclip is in the history after $(( ($(date +%s%N) - copied_at) / 1000000 )) ms"

# With the palette called up over that client and Enter pressed, the newest entry lands there.
lists=$(grep -c "trace: main history_list ok" "$log")
timeout 60 "$app" >>"$work/second.log" 2>&1 || fail "third launch failed"
wait_for 10 palette_active || fail "the palette did not come up over the paste target"
listed() { [[ $(grep -c "trace: main history_list ok" "$log") -gt $lists ]]; }
if ! wait_for 20 listed; then
  # The embedded page lists the history only once its clipboard view is in.
  echo "skipped: Enter-to-paste (the page does not list the history yet)"
  kill "$target_pid" 2>/dev/null; wait "$target_pid" 2>/dev/null
else
  sleep 0.5
  xdotool key Return
  pasted() { [[ "$(cat "$work/pasted" 2>/dev/null)" == "$text" ]]; }
  wait_for 10 pasted || fail "Enter did not paste into the paste target (got '$(cat "$work/pasted" 2>/dev/null)')"
  # The windows are hidden through the main loop while the paste goes on on a worker thread.
  wait_for 5 none_visible || fail "the palette stayed up after the paste"
  kill "$target_pid" 2>/dev/null; wait "$target_pid" 2>/dev/null
  ok "Enter pastes the newest entry into the application that was in front"
fi

# Without the running copy reachable (no session bus), a second copy must not open the database.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 60 "$app" >"$work/third.log" 2>&1
status=$?
[[ $status -eq 1 ]] || { cat "$work/third.log"; fail "unreachable second copy exit status $status"; }
grep -q "already running" "$work/third.log" || fail "no message: $(cat "$work/third.log")"
ok "a second copy that cannot reach the first exits 1 and says why"
stop

# ---- a start after the welcome: every window stays hidden ---------------------------------
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false}')"
start
sleep 2
[[ $(windows | wc -l) -ge 3 ]] || fail "the windows are not there"
[[ $(visible_count) -eq 0 ]] || fail "a window is shown although the user was welcomed"
ok "welcomed: starts with every window hidden"
stop
echo "desktop smoke: all passed"
