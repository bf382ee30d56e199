#!/usr/bin/env bash
# The floating windows follow the island setting (run it through scripts/desktop-session): with
# the island off and nothing pasted as a list, the program starts without an island; switched on
# in the settings, the island appears and takes the copies' notices while the peek is removed;
# switched off again, the island is removed and the first copy after it shows the peek's notice.
# Twice over, so that a window made a second time works as the first did.
# Usage: island_switch.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

# Another application in front, so that copies get the peek's notice.
xmessage -geometry 300x100+0+0 -name front "a window in front" &
helpers+=($!)
front=$(xdotool search --sync --limit 1 --name '^front$' 2>/dev/null | head -1)
[[ -n $front ]] || fail "no window in front"

copied=0
copy() {
  copied=$((copied + 1))
  xdotool windowactivate --sync "$front" 2>/dev/null
  printf 'switch copy %s' "$copied" | xclip -selection clipboard -i >/dev/null 2>&1
}
welcomed_start '"afterPaste":"off"'
wait_for 120 logged "trace: page peek ready" || fail "the peek's page did not come up"
logged "trace: page island" && fail "an island page was loaded with the island off"
# copy_shows_peek: copies and waits for the peek's notice; $shown is the time it took (ms).
copy_shows_peek() {
  local started peek
  started=$(date +%s%N)
  copy
  peek=$(window_of 560 420) || return 1
  wait_for 60 mapped "$peek" || return 1
  shown=$((($(date +%s%N) - started) / 1000000))
}
copy_shows_peek || fail "a copy did not show the peek"
preloaded=$shown
ok "island off: the peek's page is loaded, no island's; a copy shows it (${shown} ms)"

# The palette stays open on the settings view (Control+comma) while copies come from the window
# in front; the island's switch is the fifth row of "General", at the palette's right edge.
xdotool key ctrl+shift+v
palette=$(window_of 920 600) || fail "no palette window"
wait_for 30 mapped "$palette" || fail "the palette did not open"
xdotool key ctrl+comma
wait_for 30 logged "trace: main history_stats ok" || fail "the settings view did not open"
switch_island() {
  local sets
  sets=$(count "trace: main settings_set ok")
  xdotool mousemove --window "$palette" 877 304 click 1
  wait_for 30 more_than "trace: main settings_set ok" "$sets" || fail "the switch saved nothing"
}
island_setting() { sqlite3 "$db" "SELECT json_extract(value, '$.island') FROM settings WHERE key = 'settings'" 2>/dev/null; }
delivered() { count "trace: event $1 delivered"; }

for round in 1 2; do
  islands=$(count "trace: page island ready")
  peeks_gone=$(count "trace: window peek destroyed")
  switch_island
  [[ $(island_setting) == 1 ]] || fail "round $round: the island was not switched on"
  wait_for 120 more_than "trace: page island ready" "$islands" || fail "round $round: no island page"
  island=$(window_of 168 32) || fail "round $round: no collapsed island"
  wait_for 30 mapped "$island" || fail "round $round: the island is not shown"
  wait_for 30 more_than "trace: window peek destroyed" "$peeks_gone" ||
    fail "round $round: the peek was kept"
  notices=$(delivered "island island-copied")
  copy
  wait_for 30 more_than "trace: event island island-copied delivered" "$notices" ||
    fail "round $round: the island did not hear of the copy"
  ok "round $round: switched on, the island appears and hears of copies; the peek is gone"

  destroyed=$(count "trace: window island destroyed")
  peeks=$(count "trace: page peek ready")
  switch_island
  [[ $(island_setting) == 0 ]] || fail "round $round: the island was not switched off"
  wait_for 30 more_than "trace: window island destroyed" "$destroyed" ||
    fail "round $round: the island was kept"
  window_sized 168 32 >/dev/null && fail "round $round: an island window is left"
  items=$(delivered "peek peek-item")
  copy_shows_peek || fail "round $round: the first copy did not show the peek"
  # Shown only once its page is ready, and after its item.
  more_than "trace: page peek ready" "$peeks" || fail "round $round: the peek showed before its page"
  more_than "trace: event peek peek-item delivered" "$items" ||
    fail "round $round: the peek showed without its item"
  ok "round $round: switched off, the island is gone and the first copy shows the peek (${shown} ms; ${preloaded} ms with its page loaded before)"
done
grep -q 'CRITICAL\|WARNING' "$log" && fail "GTK or WebKit complained"
echo "desktop island switch: all passed"
