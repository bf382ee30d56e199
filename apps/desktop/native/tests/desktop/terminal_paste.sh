#!/usr/bin/env bash
# Pasting into a terminal (run it through scripts/desktop-session): into a window of class XTerm
# the program presses Control+Shift+V, which is also its own default palette shortcut. The chord
# must reach the terminal and paste there, and never open the palette: for Enter in the palette
# and for the paste-stack shortcut.
# Usage: terminal_paste.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET
set -uo pipefail
app=$1
paste_target=$2
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

count() { grep -c "$1" "$log"; }
pasted_is() { [[ "$(cat "$work/pasted" 2>/dev/null)" == "$1" ]]; }

# Welcomed already and the island off, so the palette is the window the shortcut opens.
mkdir -p "$(dirname "$db")"
start_app
kill "$pid"; wait "$pid" 2>/dev/null
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false}')"
start_app
main=$(xdotool search --name '^VORLIX$' | while read -r w; do
  xwininfo -id "$w" | grep -q 'Width: 920$' && echo "$w"; done | head -n 1)
[[ -n $main ]] || fail "no palette window"

"$paste_target" "$work/pasted" terminal &
helpers+=($!)
target=$(shown_window 60 'paste target') || fail "the terminal did not show"
[[ $(xprop -id "$target" WM_CLASS) == *'"xterm", "XTerm"'* ]] || fail "not of class XTerm"
xdotool windowactivate --sync "$target" >/dev/null 2>&1
wait_for 10 active_is "$target" || fail "the terminal did not get the focus"

text="terminal paste $RANDOM$RANDOM"
printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1  # it stays as the owner
recorded() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text = '$text'" 2>/dev/null) == 1 ]]; }
wait_for 10 recorded || fail "the copy did not reach the history"

# The palette over the terminal, the newest entry pasted with Enter.
shown=0
open_palette() {
  local lists
  lists=$(count "trace: main history_list ok")
  xdotool key ctrl+shift+v
  wait_for 10 active_is "$main" || fail "the palette shortcut did not bring up the palette"
  listed() { [[ $(count "trace: main history_list ok") -gt $lists ]]; }
  wait_for 20 listed || fail "the palette did not list the history"
  heard() { [[ $(count "trace: event main palette-shown delivered") -gt $shown ]]; }
  wait_for 20 heard || fail "the page did not hear palette-shown"
  shown=$(count "trace: event main palette-shown delivered")
}
open_palette
xdotool key Return
wait_for 10 pasted_is "$text" ||
  fail "Enter did not paste into the terminal (got '$(cat "$work/pasted" 2>/dev/null)')"
wait_for 10 unmapped "$main" || fail "the palette stayed up after the paste"
[[ $(count "trace: event main palette-shown delivered") -eq $shown ]] ||
  fail "the paste opened the palette again"
ok "Enter in the palette pastes into the terminal with Control+Shift+V, the palette stays away"

# The entry onto the paste stack (Control+S in the palette), then the paste-stack shortcut in
# the terminal pastes it there.
wait_for 10 active_is "$target" || fail "the terminal did not get the focus back"
open_palette
xdotool key ctrl+s
wait_for 10 logged "trace: main stack_add ok" || fail "the entry did not go onto the stack"
xdotool key ctrl+shift+v
wait_for 10 unmapped "$main" || fail "the palette shortcut did not hide the palette"
xdotool windowactivate --sync "$target" >/dev/null 2>&1
wait_for 10 active_is "$target" || fail "the terminal did not get the focus"
xdotool key ctrl+alt+v
wait_for 10 logged "trace: event main queue-pasted delivered" || fail "no queue-pasted"
wait_for 10 pasted_is "$text$text" ||
  fail "the paste-stack shortcut did not paste into the terminal (got '$(cat "$work/pasted" 2>/dev/null)')"
unmapped "$main" || fail "the stack paste opened the palette"
[[ $(count "trace: event main palette-shown delivered") -eq $shown ]] ||
  fail "the stack paste opened the palette"
ok "the paste-stack shortcut pastes into the terminal with Control+Shift+V, no palette"
echo "desktop terminal paste: all passed"
