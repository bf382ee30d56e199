#!/usr/bin/env bash
# The first shortcut after the welcome opens the palette (run it through scripts/desktop-session):
# a first start on a fresh data folder in island mode shows the welcome in the opened island;
# Return presses "Get started", which folds the island and gives the keyboard back; three texts
# copied from another client are recorded; the first Control+Shift+V then opens the island into
# the interface, drawn and holding the keyboard, and the letters typed reach its search. Once
# without a compositor and once with one.
# Usage: first_shortcut.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET PATH-TO-FRAME-WATCH
set -uo pipefail
app=$1
paste_target=$2
frame_watch=$3
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

"$paste_target" "$work/typed" &
helpers+=($!)
editor=$(shown_window 60 'paste target') || fail "the editor did not show"

stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items" 2>/dev/null) -eq $1 ]]; }
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# More than 24 colours on the window: its page drew more than a plain panel.
drawn() { [[ $(import -window "$1" -colors 256 -format '%k' info: 2>/dev/null) -gt 24 ]]; }

for compositor in without with; do
  what="$compositor a compositor"
  [[ $compositor == with ]] && start_compositor "$frame_watch"
  rm -rf "$XDG_DATA_HOME"
  xdotool windowactivate "$editor" >/dev/null 2>&1
  wait_for 10 focused "$editor" || fail "$what: the editor did not get the keyboard"
  spawn_app
  wait_for 300 logged "trace: page island ready" || fail "$what: the island's page did not come up"
  island=$(window_of 920 640) || fail "$what: the first start did not open the island"
  wait_for 30 focused "$island" || fail "$what: the island with the welcome does not have the keyboard"
  wait_for 90 welcomed || fail "$what: no welcome took Return"
  # Finished, the welcome folds the island up and the keyboard goes back to the editor.
  wait_for 30 focused "$editor" ||
    fail "$what: the keyboard did not go back to the editor after the welcome (it is with $(xdotool getwindowfocus 2>/dev/null))"
  for i in 1 2 3; do
    printf 'copied %s' "$i" | xclip -selection clipboard -i >/dev/null 2>&1
    wait_for 20 stored "$i" || fail "$what: the copy $i from another client was not recorded"
  done

  opened=$(count "trace: event island island-open-app delivered")
  lists=$(count "trace: island history_list ok")
  xdotool key ctrl+shift+v
  wait_for 30 more_than "trace: event island island-open-app delivered" "$opened" ||
    fail "$what: the first shortcut after the welcome did not open the island"
  wait_for 30 window_sized 920 640 >/dev/null || fail "$what: the island did not open to 920x640"
  wait_for 30 focused "$island" ||
    fail "$what: the opened island does not have the keyboard (it is with $(xdotool getwindowfocus 2>/dev/null))"
  wait_for 30 drawn "$island" || fail_undrawn "$island" "$what: the opened island was not drawn"
  wait_for 20 more_than "trace: island history_list ok" "$lists" || fail "$what: no list"
  typed_reach_search island copied "$what"
  halt_app
  ok "$what: the first shortcut after the welcome opened the island, drawn and holding the keyboard"
done
echo "desktop first shortcut: all passed"
