#!/usr/bin/env bash
# The global shortcuts and the floating windows of the real program on a private X desktop (run
# it through scripts/desktop-session): the palette shortcut pressed with xdotool maps and focuses
# the palette over another client and pressed again hides it; the paste-stack shortcut acts once,
# on release; a copy in another client maps the peek in the corner without taking the focus; with
# the island setting on the island is mapped 168x32 at the top centre and opened by the palette
# shortcut; the peek is on every desktop each time it shows; a desktop without a StatusNotifier
# host costs one line on stderr; a shortcut that
# another client holds is reported as taken and the program starts all the same.
# Usage: shortcuts.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET PATH-TO-KEY-GRABBER
set -uo pipefail
app=$1
paste_target=$2
key_grabber=$3
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

halt() { kill "$pid"; wait "$pid" 2>/dev/null; pid=; }

# Welcomed already, so nothing is shown at start; the paste target is in front.
mkdir -p "$(dirname "$db")"
start_app
halt
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false}')"
start_app
lines=$(grep -c '^tray: ' "$log")
[[ $lines -eq 1 ]] || fail "want one tray line on stderr without a StatusNotifier host, got $lines"
logged "shortcut registration failed" && fail "the default shortcuts were refused"
ok "starts without a tray host with one line on stderr, shortcuts registered"

"$paste_target" "$work/pasted" &
helpers+=($!)
target=$(shown_window 20 'paste target') || fail "the paste target did not show"
xdotool windowactivate --sync "$target" >/dev/null 2>&1
wait_for 10 active_is "$target" || fail "the paste target did not get the focus"

main=$(window_of 920 600) || fail "no palette window"
xdotool key ctrl+shift+v
wait_for 10 mapped "$main" || fail "the palette shortcut did not map the palette"
wait_for 10 active_is "$main" || fail "the palette shortcut did not focus the palette"
ok "ctrl+shift+v maps and focuses the palette"
sleep 0.3
xdotool key ctrl+shift+v
wait_for 10 unmapped "$main" || fail "the palette shortcut pressed again did not hide it"
ok "ctrl+shift+v again hides it"

# The paste-stack shortcut acts on release only: held, nothing; let go, one "queue-pasted"
# (the stack is empty here, and its outcome says so).
xdotool windowactivate --sync "$target" >/dev/null 2>&1
wait_for 10 active_is "$target" || fail "the paste target did not get the focus back"
xdotool keydown ctrl+alt+v; sleep 0.6
logged "queue-pasted" && fail "the paste-stack shortcut acted before its release"
xdotool keyup ctrl+alt+v
wait_for 10 logged "trace: event main queue-pasted delivered" || fail "no queue-pasted on release"
sleep 0.5
[[ $(grep -c "trace: event main queue-pasted delivered" "$log") -eq 1 ]] || fail "more than one paste"
ok "ctrl+alt+v answers once, on release"

# A copy in another client (island off, peekOnCopy on, "glass" style) maps the 560x420 notice
# 14 from the right and 34 below the top, and the client keeps the focus.
printf 'peek me' | xclip -selection clipboard -i >/dev/null 2>&1  # it stays as the owner
peek=
peek_up() { peek=$(window_sized 560 420) && mapped "$peek"; }
wait_for 10 peek_up || fail "a copy did not map the peek"
eval "$(xdotool getwindowgeometry --shell "$peek")"
[[ $X -eq 1026 && $Y -eq 34 ]] || fail "peek at $X,$Y, want 1026,34"
sleep 0.5
active_is "$target" || fail "the peek took the focus from the client"
ok "a copy maps the peek at the top right corner without taking the focus"

# On every desktop each time it shows, also after it has hidden itself once.
on_all_desktops() { xprop -id "$1" _NET_WM_DESKTOP | grep -q '= 4294967295$'; }
wait_for 5 on_all_desktops "$peek" || fail "the peek is not on every desktop"
wait_for 20 unmapped "$peek" || fail "the peek did not hide itself"
printf 'peek again' | xclip -selection clipboard -i >/dev/null 2>&1
wait_for 10 mapped "$peek" || fail "a second copy did not map the peek"
wait_for 5 on_all_desktops "$peek" ||
  fail "shown again, the peek is not on every desktop: $(xprop -id "$peek" _NET_WM_DESKTOP _NET_WM_STATE)"
ok "the peek is on every desktop each time it shows"
halt

# Island on (the default): mapped 168x32 at the top centre of the 1600-wide screen; the palette
# shortcut opens the interface inside it, focused, and pressed there folds it up.
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true}')"
start_app
island=
island_up() { island=$(window_sized 168 32) && mapped "$island"; }
wait_for 60 island_up || fail "the island is not mapped at 168x32"
eval "$(xdotool getwindowgeometry --shell "$island")"
[[ $X -eq 716 && $Y -eq 0 ]] || fail "island at $X,$Y, want 716,0"
ok "island on: 168x32 at the top centre"
xdotool windowactivate --sync "$target" >/dev/null 2>&1
wait_for 10 active_is "$target" || fail "the paste target did not get the focus"
xdotool key ctrl+shift+v
opened() { [[ -n $(window_sized 920 640) ]]; }
wait_for 10 opened || fail "the palette shortcut did not open the island to 920x640"
wait_for 10 active_is "$island" || fail "the opened island did not get the focus"
# Its new size and its new place may arrive one after the other.
open_placed() { eval "$(xdotool getwindowgeometry --shell "$island")"; [[ $X -eq 340 && $Y -eq 0 ]]; }
wait_for 30 open_placed || fail "open island at $X,$Y, want 340,0"
ok "island mode: the palette shortcut opens the island 920x640 at the top centre, focused"
sleep 0.3
xdotool key ctrl+shift+v
wait_for 10 logged "trace: event island island-collapse delivered" ||
  fail "the palette shortcut on the focused island did not fold it up"
ok "pressed again on the focused island it sends island-collapse"
halt

# Another client holds Control+Shift+V: the palette shortcut is reported as taken, the program
# starts all the same.
"$key_grabber" >"$work/grabber.out" &
helpers+=($!)
grabbed() { grep -q grabbed "$work/grabber.out"; }
wait_for 10 grabbed || fail "the key grabber did not take Control+Shift+V"
start_app
logged "shortcut registration failed: CommandOrControl+Shift+V: the shortcut is taken by another program" ||
  fail "a shortcut held by another client was not reported as taken"
ok "a shortcut another client holds is reported as taken"
halt
echo "desktop shortcuts: all passed"
