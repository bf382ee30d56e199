#!/usr/bin/env bash
# The see-through palette over a busy desktop (run it through scripts/desktop-session): under a
# compositor that does not blur (xcompmgr), over a wallpaper of black text on white and over its
# negative, in both themes, the page's text keeps 7:1 against the blended panel and the desktop's
# own text shows through at under 1.3:1, at any pixel of the clipboard view, the settings (also
# at the smallest size) and the palette inside the island. Each measurement compares a shot over
# the wallpaper with one over its negative (panel_contrast.c). Then, with the window manager
# claiming to blur behind windows that ask, the palette and the copy card ask, and the panel keeps
# the opacity setting as it is.
# Usage: see_through.sh PATH-TO-VORLIX FRAME-WATCH WALLPAPER PANEL-CONTRAST BLUR-HINT [LANGUAGE]
# With VORLIX_SHOTS set, the screen over the plain wallpaper is kept there for each case.
set -uo pipefail
app=$1
frame_watch=$2
wallpaper=$3
probe=$4
blur_hint=$5
language=${6:-en}
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db
declare -A text_colour=([dark]=e6eaf2 [light]=161a22)

# A steady caret: a blinking one would differ between the two shots of a case.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink = false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

start_compositor "$frame_watch"
line='the quick brown fox jumps over the lazy dog, 0123456789 – readable text behind the window'
for i in $(seq -w 1 54); do printf 'Line %s of the desktop: %s; %s\n' "$i" "$line" "$line"; done >"$work/wall.txt"
# Not smoothed: every pixel of it is black or white, and white or black in the negative.
convert -size 1600x1000 xc:white +antialias -font DejaVu-Sans -pointsize 17 -fill black \
  -annotate +8+20 "$(cat "$work/wall.txt")" -depth 8 -type TrueColor "PPM:$work/wall.ppm" ||
  fail "the wallpaper could not be made"
"$wallpaper" "$work/wall.ppm" >"$work/wallpaper" 2>&1 &
wall=$!
helpers+=($wall)
shown() { [[ $(grep -c "^shown $1" "$work/wallpaper") -gt $2 ]]; }
wait_for 30 shown plain 0 || fail "the wallpaper was not shown"

# A few entries, so that rows, chips and the preview show.
launch_app
halt_app
settings() {
  sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"language\":\"$language\",$1}')"
}
settings '"island":false'
launch_app
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items" 2>/dev/null) -eq $1 ]]; }
n=0
for text in 'A note to paste later' 'https://example.org/see-through' '#3b82f6' \
  'SELECT id, title FROM items WHERE pinned = 1;'; do
  printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1
  n=$((n + 1))
  wait_for 30 stored $n || fail "copy $n was not recorded"
done
halt_app
xdotool mousemove 5 995  # the pointer's hover would highlight a row

# screen WINDOW "L T R B" OUT: the screen's pixels of the window, less L T R B pixels at its
# edges, once two shots in a row agree and differ from the picture AWAY (a change asked for has
# been drawn). The limit only ends a wait that will never be met.
screen() {
  local win=$1 away=${4:-} l t r b x y w h until=$((SECONDS + 180))
  read -r l t r b <<<"$2"
  read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
  grab() {
    import -window root "$work/full.png" 2>/dev/null &&
      convert "$work/full.png" -crop "$((w - l - r))x$((h - t - b))+$((x + l))+$((y + t))" +repage -depth 8 "PPM:$1"
  }
  grab "$work/last.ppm"
  while ((SECONDS < until)); do
    grab "$work/next.ppm"
    if cmp -s "$work/last.ppm" "$work/next.ppm" && { [[ -z $away ]] || ! cmp -s "$work/next.ppm" "$away"; }; then
      mv "$work/next.ppm" "$3"
      return 0
    fi
    mv "$work/next.ppm" "$work/last.ppm"
  done
  return 1
}

# probe_shots NAME THEME WINDOW "L T R B" CORNER: the window over the wallpaper and over its
# negative, both taken apart by the probe into $result.
flips=0
probe_shots() {
  local name=$1 theme=$2 win=$3 crop=$4 corner=$5
  screen "$win" "$crop" "$work/plain.ppm" "${previous:-}" || fail "$name: the window never came to rest"
  [[ -n ${VORLIX_SHOTS:-} ]] && cp "$work/full.png" "$VORLIX_SHOTS/see-through-$language-$name.png"
  kill -USR1 "$wall"
  wait_for 30 shown negative "$flips" || fail "$name: the negative was not shown"
  screen "$win" "$crop" "$work/negative.ppm" "$work/plain.ppm" || fail "$name: no shot over the negative"
  kill -USR1 "$wall"
  flips=$((flips + 1))
  wait_for 30 shown plain "$flips" || fail "$name: the wallpaper did not come back"
  screen "$win" "$crop" "$work/back.ppm" "$work/negative.ppm" || fail "$name: no shot over the wallpaper again"
  previous=$work/back.ppm
  result=$("$probe" "$work/plain.ppm" "$work/negative.ppm" "${text_colour[$theme]}" "$corner") ||
    fail "$name: the probe failed"
}
# measure NAME THEME WINDOW "L T R B" CORNER: probe_shots, and the desktop must not show, the
# text must.
measure() {
  local name=$1 theme=$2 desktop text
  probe_shots "$@"
  read -r _ desktop _ _ _ text _ <<<"$result"
  if ! awk -v d="$desktop" -v t="$text" 'BEGIN { exit !(d < 1.3 && t >= 7) }'; then
    local keep=${VORLIX_SHOTS:-/tmp}
    convert "$work/plain.ppm" "$keep/see-through-$name-plain.png"
    convert "$work/negative.ppm" "$keep/see-through-$name-negative.png"
    fail "$name: the desktop's text shows at $desktop:1 and the page's text stands at $text:1 ($result; shots in $keep/see-through-$name-*.png)"
  fi
  ok "$name: the desktop's text shows at $desktop:1, the page's text stands at $text:1 (the panel over white and black: ${result#*panel })"
}

for theme in dark light; do
  # The palette window.
  settings "\"island\":false,\"theme\":\"$theme\""
  launch_app
  main=$(window_of 920 600) || fail "no palette window"
  "$frame_watch" "$main" >"$work/frames" 2>&1 &
  helpers+=($!)
  wait_for 30 grep -q watching "$work/frames" || fail "the frame watch did not start"
  lists=$(count "trace: main history_list ok")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$main" || fail "the shortcut did not show the palette"
  drawn() { grep -q '^drawn' "$work/frames"; }
  wait_for 90 drawn || fail_undrawn "$main" "the palette's page was not drawn"
  wait_for 60 more_than "trace: main history_list ok" "$lists" || fail "the palette listed nothing"
  previous=
  measure "$theme-clipboard" "$theme" "$main" "0 0 0 0" 16
  stats=$(count "trace: main history_stats ok")
  xdotool key ctrl+comma
  wait_for 60 more_than "trace: main history_stats ok" "$stats" || fail "the settings did not open"
  measure "$theme-settings" "$theme" "$main" "0 0 0 0" 16
  # Resized, the window also leaves xcompmgr's shadow where it was: at its first size that shadow
  # dims what shows through it, here the bare wallpaper does.
  xdotool windowsize "$main" 720 440
  small() { xwininfo -id "$main" | grep -q 'Width: 720$'; }
  wait_for 30 small || fail "the palette did not take 720x440"
  measure "$theme-settings-720x440" "$theme" "$main" "0 0 0 0" 16
  halt_app

  # The palette inside the island: the card under the strip's header (whose face moves).
  settings "\"island\":true,\"theme\":\"$theme\""
  spawn_app
  wait_for 120 logged "trace: page island ready" || fail "the island's page did not come up"
  stacks=$(count "trace: island stack_get ok")
  xdotool key ctrl+shift+v
  island=$(window_of 920 640) || fail "the island did not open"
  wait_for 60 more_than "trace: island stack_get ok" "$stacks" || fail "the island's palette did not start"
  previous=
  measure "$theme-island" "$theme" "$island" "6 32 6 6" 20
  halt_app
done
# A window manager that blurs behind windows that ask (xcompmgr still blurs nothing).
"$blur_hint" || fail "the blur hint could not be listed"
settings '"island":false,"theme":"dark","opacity":82'
launch_app
main=$(window_of 920 600) || fail "no palette window"
peek=$(window_of 430 118) || fail "no copy card window"
asks() { xprop -id "$1" _KDE_NET_WM_BLUR_BEHIND_REGION | grep -q CARDINAL; }
asks "$main" && asks "$peek" || fail "the palette and the copy card do not ask for blur"
xdotool key ctrl+shift+v
wait_for 60 mapped "$main" || fail "the shortcut did not show the palette"
xdotool windowsize "$main" 720 440  # away from xcompmgr's shadow (see above)
wait_for 30 small || fail "the palette did not take 720x440"
previous=
probe_shots blurred dark "$main" "0 0 0 0" 16
# The dark --bg (0b0e14) at 82 % over white, to whole steps.
panel=${result#*panel }
[[ ${panel%% *} == 37393e ]] || fail "the panel is not at 82 % where the desktop is blurred ($result)"
ok "where the window manager blurs, the palette and the copy card ask for it and the panel keeps 82 %"
halt_app
echo "desktop see_through: all passed"
