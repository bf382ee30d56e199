#!/usr/bin/env bash
# Every frame of the see-through palette replaces the last one (run it through
# scripts/desktop-session): under a compositor, after switching to the settings and back and
# moving the highlight over the rows, the palette's pixels are those of the same view opened
# fresh. A frame blended over the previous one leaves the other view and the old highlight
# showing through and fails the comparison.
# Usage: frames.sh PATH-TO-VORLIX PATH-TO-FRAME-WATCH
set -uo pipefail
app=$1
frame_watch=$2
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

start_compositor "$frame_watch"
launch() {
  launch_app
  main=$(window_of 920 600) || fail "no palette window"
  xwininfo -id "$main" | grep -q "Depth: 32" || fail "the palette is not see-through"
}

# A history of a few texts and a colour, dated days ago so that no "just now" turns into "1 min".
welcomed_start
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items" 2>/dev/null) -eq $1 ]]; }
for i in 1 2 3 4 5; do
  printf 'Entry %s: a longer text, so that the preview fills a few lines of the box on the right' "$i" |
    xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 30 stored "$i" || fail "copy $i was not recorded"
done
printf '#ff8800' | xclip -selection clipboard -i >/dev/null 2>&1
wait_for 30 stored 6 || fail "the colour was not recorded"
halt_app
sqlite3 "$db" "UPDATE items SET created_at = created_at - 259200000, used_at = used_at - 259200000"
xdotool mousemove 5 995  # the pointer's hover would highlight a row

# open: shows the palette by its shortcut and waits until its page is drawn.
open_palette() {
  local drawn
  drawn=$(grep -c '^drawn' "$work/frames")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$main" || fail "the shortcut did not show the palette"
  drawn_again() { [[ $(grep -c '^drawn' "$work/frames") -gt $drawn ]]; }
  # On a loaded machine the first drawing after start takes long.
  wait_for 90 drawn_again || fail_undrawn "$main" "the palette's page was not drawn"
}
# settled FILE: a shot of the palette once three in a row are the same but for the search field's
# blinking caret (some tens of pixels; a view or highlight still fading differs in thousands): its
# animations have ended. Under load a shot takes long enough that three in a row rarely catch the
# caret in one phase. The limit only ends a wait that will never be met: under load a late redraw
# can take seconds.
settled() {
  local same=0 until=$((SECONDS + 180)) differ
  import -window "$main" "$work/a.png"
  while ((SECONDS < until && same < 2)); do
    import -window "$main" "$work/b.png"
    differ=$(compare -metric AE -fuzz 2% "$work/a.png" "$work/b.png" null: 2>&1)
    if [[ $differ =~ ^[0-9]+$ ]] && ((differ <= 100)); then
      ((same++))
    else
      same=0
    fi
    mv "$work/b.png" "$work/a.png"
  done
  ((same == 2)) || fail "the palette never came to rest"
  mv "$work/a.png" "$1"
}

# The view used, then: settings and back, the highlight down two rows and up again.
launch
"$frame_watch" "$main" >"$work/frames" 2>&1 &
helpers+=($!)
wait_for 30 grep -q watching "$work/frames" || fail "the frame watch did not start"
open_palette
stats=$(count "trace: main history_stats ok")
xdotool key ctrl+comma
wait_for 60 more_than "trace: main history_stats ok" "$stats" || fail "the settings did not open"
settled "$work/settings.png"
lists=$(count "trace: main history_list ok")
xdotool key ctrl+1
wait_for 60 more_than "trace: main history_list ok" "$lists" || fail "the clipboard view did not come back"
settled "$work/back.png"
for key in Down Down Up Up; do
  xdotool key $key
  settled "$work/$key.png"
done
cp "$work/Up.png" "$work/used.png"
halt_app

# The same view opened fresh.
launch
"$frame_watch" "$main" >"$work/frames" 2>&1 &
helpers+=($!)
wait_for 30 grep -q watching "$work/frames" || fail "the frame watch did not start"
open_palette
settled "$work/fresh.png"
halt_app

# A caret or the smoothed edges of icons and corners may differ (up to some hundreds of pixels
# seen); a frame left behind differs over tens of thousands.
differ=$(compare -metric AE -fuzz 6% "$work/used.png" "$work/fresh.png" null: 2>&1)
if [[ ! $differ =~ ^[0-9]+$ ]] || ((differ > 2000)); then
  keep=${VORLIX_SHOTS:-/tmp}
  cp "$work/used.png" "$keep/frames-used.png"; cp "$work/fresh.png" "$keep/frames-fresh.png"
  fail "after switching views and rows the palette differs from a fresh one in $differ pixels (shots in $keep/frames-*.png)"
fi
ok "after switching views and rows the palette matches a fresh one ($differ pixels differ)"
echo "desktop frames: all passed"
