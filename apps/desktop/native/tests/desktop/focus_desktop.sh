#!/usr/bin/env bash
# The palette the shortcut shows holds the keyboard on a desktop as a file manager makes it (run it
# through scripts/desktop-session): with a desktop-type window behind everything, under openbox
# and under xfwm4, with the island off and on, the editor in front (brought there through the
# window manager as a taskbar does, once by a click and once by Alt+Tab) and the shortcut
# pressed: the palette takes the focus, the letters typed reach its search and none reach the
# editor, the first showing after start included. A shortcut pressed while the palette is shown
# but another window has the keyboard gives the palette the keyboard again.
# Usage: focus_desktop.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET PATH-TO-DESKTOP-WINDOW [SHOWINGS]
set -uo pipefail
app=$1
paste_target=$2
desktop_window=$3
showings=${4:-5}
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

"$desktop_window" >"$work/desktop" 2>&1 &
helpers+=($!)
wait_for 60 grep -q shown "$work/desktop" || fail "the desktop window did not show"

# Two applications: the editor typed into, and another one for Alt+Tab to come back from.
"$paste_target" "$work/typed" &
helpers+=($!)
editor=$(shown_window 60 'paste target') || fail "the editor did not show"
"$paste_target" "$work/other" &
helpers+=($!)
other=
other_shown() {
  other=$(xdotool search --onlyvisible --name '^paste target$' 2>/dev/null | grep -vx "$editor" | head -n 1)
  [[ -n $other ]]
}
wait_for 60 other_shown || fail "the second application did not show"
xdotool windowmove "$other" 500 300

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
wm_is() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$') || return 1
  xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qi "\"$1\""
}
# The session's window manager is openbox and the tests after this one expect it: hand the screen
# back from xfwm4 however this test ends. Started apart from this test's jobs, so the clean-up
# leaves it running.
restore_openbox() {
  wm_is openbox && return
  setsid openbox --replace --sm-disable </dev/null >/dev/null 2>&1 &
  disown
  wait_for 60 wm_is openbox || echo "openbox did not take the screen back from xfwm4"
}
trap 'restore_openbox; cleanup' EXIT
# bring_editor HOW: the editor in front and holding the keyboard, its text emptied.
bring_editor() {
  case $1 in
    click) xdotool mousemove --window "$editor" 200 30 click 1 ;;
    alt-tab)
      xdotool windowactivate "$other" >/dev/null 2>&1
      wait_for 10 focused "$other" || fail "$wm: the second application did not get the keyboard"
      xdotool key alt+Tab ;;
    *) xdotool windowactivate "$editor" >/dev/null 2>&1 ;;
  esac
  wait_for 10 focused "$editor" || fail "$wm, island $island: the editor ($editor) did not get the keyboard by $1 (X focus $(xdotool getwindowfocus -f 2>/dev/null), active $(xdotool getactivewindow 2>/dev/null), other $other, palette ${palette:-})"
  xdotool key ctrl+a BackSpace
  wait_for 10 eval '[[ ! -s $work/typed ]]' || fail "the editor's text was not emptied"
}
# press_shortcut PALETTE LABEL WHAT: the shortcut shows the palette and the letters typed then
# reach its search, none the editor.
press_shortcut() {
  local palette=$1 label=$2 what=$3 lists
  lists=$(count "trace: $label history_list ok")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$palette" || fail "$what: the shortcut did not show the palette"
  wait_for 20 focused "$palette" ||
    fail "$what: the palette did not get the keyboard (it is with $(xdotool getwindowfocus 2>/dev/null))"
  wait_for 20 more_than "trace: $label history_list ok" "$lists" || fail "$what: no list"
  typed_reach_search "$label" zq "$what"
}

for wm in openbox xfwm4; do
  if [[ $wm == xfwm4 ]]; then
    xfwm4 --replace >/dev/null 2>&1 &
    helpers+=($!)
    wait_for 60 wm_is xfwm4 || fail "xfwm4 did not take over"
  fi
  for island in false true; do
    # A start with the user welcomed: the first showing below is the first after start.
    rm -rf "$XDG_DATA_HOME"
    launch_app
    halt_app
    sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":$island}')"
    if [[ $island == true ]]; then
      spawn_app
      wait_for 120 logged "trace: page island ready" || fail "the island's page did not come up"
      palette=$(window_of 168 32) || fail "no island"
      label=island
    else
      launch_app
      palette=$(window_of 920 600) || fail "no palette window"
      label=main
    fi
    for ((i = 1; i <= showings; i++)); do
      how=activate
      ((i == 2)) && how=click
      ((i == 3)) && how=alt-tab
      what="$wm, island $island, showing $i (editor by $how)"
      bring_editor "$how"
      press_shortcut "$palette" "$label" "$what"
      # Pressed again with the palette holding the keyboard, the shortcut puts it away.
      if [[ $island == true ]]; then
        collapsed=$(count "trace: island island_collapsed ok")
        xdotool key ctrl+shift+v
        wait_for 30 more_than "trace: island island_collapsed ok" "$collapsed" ||
          fail "$what: the shortcut did not fold the island up"
      else
        xdotool key ctrl+shift+v
        wait_for 30 unmapped "$palette" || fail "$what: the shortcut did not hide the palette"
      fi
    done
    # Shown, then the keyboard taken by the editor: the shortcut gives it back to the palette.
    what="$wm, island $island, shown but not focused"
    bring_editor activate
    press_shortcut "$palette" "$label" "$what"
    bring_editor activate
    mapped "$palette" || fail "$what: the palette went away when the editor took the keyboard"
    press_shortcut "$palette" "$label" "$what, pressed again"
    halt_app
    ok "$wm, island $island: $showings showings and one while shown held the keyboard"
  done
done
echo "desktop focus with a desktop window: all passed"
