#!/usr/bin/env bash
# The palette shown after the first start's welcome and a few copies is drawn, without a
# compositor (run it through scripts/desktop-session): on a fresh data folder the island opens
# with the welcome, Return takes it (and folds the island up), another client comes to the front
# and copies texts, an image, a text of megabytes, one too large to keep, a colour and a last
# text; the shortcut then shows the palette (in the island) listing them, and no frame of the
# window is ever blank meanwhile.
# Usage: first_showing.sh PATH-TO-VORLIX PATH-TO-FRAME-WATCH (the latter only tells whether a
# compositor runs)
set -uo pipefail
app=$1
frame_watch=$2
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db
"$frame_watch" composited && fail "a compositor runs"

spawn_app
# A loaded machine took over two minutes to show the first start's welcome.
wait_for 300 logged "trace: island stack_get ok" || fail "the first start did not open the island"
island=$(window_of 920 640) || fail "the island is not open at 920x640"
wait_for 300 welcomed || fail "no welcome took Return"

xmessage -geometry 300x100+0+0 -name front "a window in front" &
helpers+=($!)
front=$(xdotool search --sync --limit 1 --name '^front$' 2>/dev/null | head -1)
[[ -n $front ]] || fail "no window in front"
xdotool windowactivate --sync "$front" >/dev/null 2>&1
wait_for 10 active_is "$front" || fail "the window in front did not get the focus"
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items" 2>/dev/null) -ge $1 ]]; }
copies=0
copy() {  # copy [TYPE] < DATA: one copy, waited for until stored
  xclip -selection clipboard -i ${1:+-t "$1"} >/dev/null 2>&1
  copies=$((copies + 1))
  wait_for 60 stored "$copies" || fail "copy $copies was not recorded"
}
printf 'first text' | copy
printf 'second text, a little longer' | copy
convert -size 200x120 gradient:red-blue png:- | copy image/png
printf 'third text' | copy
head -c 1400000 /dev/urandom | base64 -w 100 | copy
# Beyond what is kept; offered until the program has asked for it once.
head -c 2300000 /dev/urandom | base64 -w 100 >"$work/huge.txt"
timeout 60 xclip -quiet -loops 1 -selection clipboard -i "$work/huge.txt" >/dev/null 2>&1
printf '#00ff00' | copy
printf 'the newest text' | copy
ok "seven copies recorded"

# green: a shot of the island's part of the screen (a shot of the window itself asks the server
# for the window's contents, which made the fault go away); true when it shows the colour's swatch (its row, below the newest).
# A shot of one or two colours (the window's plain background) is counted in $blanks.
blanks=0
green() {
  local colours n at
  at=$(xwininfo -id "$island" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "+" y}')
  import -window root -crop "920x640+$at" "$work/shot.png" 2>/dev/null || return 1
  colours=$(convert "$work/shot.png" -format %k info: 2>/dev/null)
  [[ $colours =~ ^[0-9]+$ ]] && ((colours <= 2)) && { ((blanks++)); cp "$work/shot.png" "$work/blank.png"; }
  n=$(convert "$work/shot.png" -fuzz 15% -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  [[ $n =~ ^[0-9]+$ ]] && ((n > 100))
}
opened=$(count "trace: event island island-open-app delivered")
xdotool key ctrl+shift+v
wait_for 60 more_than "trace: event island island-open-app delivered" "$opened" ||
  fail "the shortcut did not open the palette"
blanks=0
wait_for 90 green || fail_undrawn "$island" "the palette never listed the newest copies"
# A few more shots: a blank frame may come after a first drawn one.
for _ in 1 2 3 4 5; do green; done
if ((blanks > 0)); then
  cp "$work/blank.png" "${VORLIX_SHOTS:-/tmp}/first-showing-blank.png"
  fail "the palette was seen blank in $blanks shots (one in ${VORLIX_SHOTS:-/tmp}/first-showing-blank.png)"
fi
ok "the shortcut after the welcome and the copies showed the palette drawn, with the newest copy"
echo "desktop first showing: all passed"
