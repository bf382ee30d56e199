#!/usr/bin/env bash
# Copies wake no hidden floating page, and the palette shows the newest of them from its first
# frame on (run it through scripts/desktop-session): with the island and the peek off, copies do
# not reach the hidden peek's page; the palette, kept drawn while hidden under a compositor, hears
# of each, and the first frame it draws after the shortcut already lists the newest copy. The newest copy of each
# round is a colour no other part of the palette and none of the rows it lists before has, so its
# swatch tells the fresh list from the one the palette had when hidden; every first frame must show
# it, over SHOWINGS showings (50 unless given).
# Usage: hidden_pages.sh PATH-TO-VORLIX PATH-TO-FRAME-WATCH [SHOWINGS]
set -uo pipefail
app=$1
frame_watch=$2
showings=${3:-50}
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

start_compositor "$frame_watch"
welcomed_start '"peekOnCopy":false'
wait_for 120 logged "trace: page peek ready" || fail "the peek's page did not come up"
# The palette is drawn once, unseen, at start; it is hidden again after that.
wait_for 120 logged "trace: page main warmed" || fail "the palette was not warmed"
main=$(window_of 920 600) || fail "no palette window"
told() { grep -E "trace: event (peek|island) history-changed delivered" "$log" | wc -l; }
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text LIKE '$1'" 2>/dev/null) -eq $2 ]]; }
# watch COLOUR: the frame watch, reporting how much of COLOUR each first drawn frame shows.
watch() {
  [[ -n ${watcher:-} ]] && kill "$watcher" 2>/dev/null
  FRAME_WATCH_COLOUR=$1 "$frame_watch" "$main" >"$work/frames" 2>&1 &
  watcher=$!
  helpers+=($watcher)
  wait_for 10 grep -q watching "$work/frames" || fail "the frame watch did not start"
}
# first_frame_shows COLOUR ROUND: after the shortcut, the palette's first drawn frame holds the
# colour's swatch (its row, and the preview of the highlighted first row).
first_frame_shows() {
  wait_for 60 grep -q '^drawn' "$work/frames" ||
    fail_undrawn "$main" "round $2: the palette's page was not drawn"
  local seen
  seen=$(awk '/^drawn/ { print $4; exit }' "$work/frames")
  ((seen >= 40)) || fail "round $2: the first frame after the shortcut lacks the newest copy (#$1: $seen pixels)"
}
# Colours far apart (steps of 85 in each channel, the watch allows 40), none grey, pale, dark or
# near the accent's orange, so that no other part of the palette has them; used in turn, a colour
# comes back only once its last row has long left the part of the list shown.
colours=()
for r in 00 55 aa ff; do for g in 00 55 aa ff; do for b in 00 55 aa ff; do
  hi=0 lo=255
  for c in $r $g $b; do ((16#$c > hi)) && hi=$((16#$c)); ((16#$c < lo)) && lo=$((16#$c)); done
  ((hi - lo >= 85 && hi >= 170 && lo < 170)) || continue
  [[ $r$g$b == 00ff00 || $r$g == ffaa || $r$g == ff55 ]] && continue
  colours+=("$r$g$b")
done; done; done

# Round 1: the palette was never shown since start.
watch 00ff00
before=$(told)
for i in 1 2 3; do
  printf 'quiet %s' "$i" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 30 stored "quiet $i" 1 || fail "copy $i was not recorded"
done
printf '#00ff00' | xclip -selection clipboard -i >/dev/null 2>&1
wait_for 30 stored '#00ff00' 1 || fail "the colour was not recorded"
# Each copy's change event reaches the hidden peek, which holds it, and the concealed palette.
wait_for 30 more_than "trace: event peek history-changed held" 3 || fail "the copies were not announced"
wait_for 30 more_than "trace: event main history-changed delivered" 3 ||
  fail "the concealed palette did not hear of the copies"
[[ $(told) -eq $before ]] || fail "hidden pages were told of copies: $(($(told) - before)) events"
ok "four copies did not wake the hidden peek"

xdotool key ctrl+shift+v
first_frame_shows 00ff00 1
ok "the palette, shown, lists the copies from its first frame on"

# Every later round: the palette was shown before and hidden with the older list on it.
for ((round = 2; round <= showings; round++)); do
  colour=${colours[(round - 2) % ${#colours[@]}]}
  xdotool key Escape
  wait_for 30 unmapped "$main" || fail "round $round: Escape did not hide the palette"
  watch "$colour"
  printf 'quiet round %s' "$round" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 30 stored "quiet round $round" 1 || fail "round $round: the copy was not recorded"
  printf '#%s' "$colour" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 30 stored "#$colour" 1 || fail "round $round: the colour was not recorded"
  xdotool key ctrl+shift+v
  first_frame_shows "$colour" "$round"
done
ok "shown after copies, the palette's first frame listed the newest in each of $showings showings"
echo "desktop hidden pages: all passed"
