#!/usr/bin/env bash
# The palette opened by its shortcut again and again is drawn and hears the keyboard every time
# (run it through scripts/desktop-session): under a compositor, 50 times in a row with a copy
# in between, the page is drawn after the window's mapping (how soon is bench/'s business), the
# keys "qqq" typed then reach the search field (it asks for the history again and finds the one
# entry holding them), and Return, pressed at once, pastes that entry into the client that was in
# front, not the row that was highlighted before the search answered. Then, hidden by its
# shortcut while its page was still busy with the chord's first keys, the palette shown again
# hears the first key typed.
# Usage: palette_opens.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET PATH-TO-FRAME-WATCH [TIMES]
set -uo pipefail
app=$1
paste_target=$2
frame_watch=$3
times=${4:-50}
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

start_compositor "$frame_watch"
welcomed_start
main=$(window_of 920 600) || fail "no palette window"
"$frame_watch" "$main" >"$work/frames" 2>&1 &
helpers+=($!)
wait_for 10 grep -q watching "$work/frames" || fail "the frame watch did not start"

start_paste_target "$paste_target"
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items" 2>/dev/null) -eq $1 ]]; }
target_to_front
printf 'qqq needle' | xclip -selection clipboard -i >/dev/null 2>&1
wait_for 10 stored 1 || fail "the first copy was not recorded"

for ((i = 1; i <= times; i++)); do
  target_to_front
  xdotool key ctrl+a BackSpace
  changed=$(count "trace: event main history-changed delivered")
  # "qq" in every copy: had the first key typed been lost, "qq" would find the newest copy first.
  printf 'qq hay %s' "$i" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 10 stored $((i + 1)) || fail "open $i: the copy was not recorded"

  drawn=$(grep -c '^drawn' "$work/frames")
  lists=$(count "trace: main history_list ok")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$main" || fail "open $i: the shortcut did not show the palette"
  # The palette hears of the copy, while hidden (kept drawn under the compositor) or once shown.
  wait_for 30 more_than "trace: event main history-changed delivered" "$changed" ||
    fail "open $i: the palette did not hear of the copy"
  drawn_again() { [[ $(grep -c '^drawn' "$work/frames") -gt $drawn ]]; }
  # The first showing composites the page for the first time, which alone takes long on a
  # loaded machine.
  wait_for 60 drawn_again || fail_undrawn "$main" "open $i: the palette's page was not drawn"
  # The list it shows when opened, then the one the typed key asks for.
  wait_for 20 more_than "trace: main history_list ok" "$lists" || fail "open $i: no list"
  lists=$(count "trace: main history_list ok")
  xdotool type qqq
  wait_for 10 more_than "trace: main history_list ok" "$lists" ||
    fail "open $i: the key typed did not reach the search field"
  xdotool key Return
  pasted() { [[ "$(cat "$work/pasted" 2>/dev/null)" == "qqq needle" ]]; }
  wait_for 10 pasted || fail "open $i: Return did not paste the entry found (got '$(cat "$work/pasted" 2>/dev/null)')"
  wait_for 10 unmapped "$main" || fail "open $i: the palette stayed up after the paste"
done
ok "$times opens: each drawn (at most $(grep '^drawn' "$work/frames" | cut -d' ' -f2 | sort -n | tail -n 1) ms after the mapping), the key typed reached the search field and Return pasted"

# The palette hidden by its shortcut while its page is still busy with the chord's Control and
# Shift (its web process held stopped until the window is down, as a page busy drawing would be)
# hears the first key typed once it is shown again.
web=$(pgrep -P "$pid" -f WebKitWebProcess | tr '\n' ' ')
[[ -n $web ]] || fail "no web process under the program"
open_palette() {  # from the paste target, by the shortcut: shown, focused, its list in
  local lists
  target_to_front
  lists=$(count "trace: main history_list ok")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$main" || fail "$1: the shortcut did not show the palette"
  wait_for 30 active_is "$main" || fail "$1: the palette did not get the focus"
  wait_for 20 more_than "trace: main history_list ok" "$lists" || fail "$1: no list"
}
for round in 1 2 3; do
  open_palette "round $round"
  focus=$(count "trace: event main window-focus delivered")
  kill -STOP $web
  xdotool key ctrl+shift+v
  hidden=0
  wait_for 30 unmapped "$main" && hidden=1
  kill -CONT $web
  ((hidden)) || fail "round $round: the shortcut did not hide the palette"
  # The page hears of the lost focus after the keys that came before it.
  wait_for 30 more_than "trace: event main window-focus delivered" "$focus" ||
    fail "round $round: the page did not hear that the palette lost the focus"
  open_palette "round $round, shown again"
  lists=$(count "trace: main history_list ok")
  xdotool type x
  wait_for 10 more_than "trace: main history_list ok" "$lists" ||
    fail "round $round: the first key typed after the hiding did not reach the search field"
  xdotool key ctrl+shift+v
  wait_for 30 unmapped "$main" || fail "round $round: the shortcut did not hide the palette"
done
ok "hidden by its shortcut while its page was busy, the palette shown again heard the first key (3 times)"
echo "desktop palette opens: all passed"
