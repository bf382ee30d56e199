#!/usr/bin/env bash
# A first start shows the welcome and never a blank window (run it through
# scripts/desktop-session): on a fresh data folder, without and then with a compositor, every
# window of the program is watched from before it starts, and none may be seen on the screen
# before its page has drawn; the island opens with the welcome, which takes Return.
# Usage: first_start.sh PATH-TO-VORLIX PATH-TO-BLANK-WATCH PATH-TO-FRAME-WATCH
set -uo pipefail
app=$1
blank_watch=$2
frame_watch=$3
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
island_drawn() { grep -q '^drawn 920x640' "$work/seen"; }

# first_start WHAT: a first start on an empty data folder, watched from before it.
first_start() {
  rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  "$blank_watch" >"$work/seen" 2>&1 &
  local watcher=$!
  helpers+=($watcher)
  wait_for 60 grep -q watching "$work/seen" || fail "$1: the watch did not start"
  spawn_app
  # A loaded machine took over two minutes to show the first start's welcome.
  wait_for 300 island_drawn || fail "$1: the island was not seen drawn at 920x640 ($(tr '\n' ' ' <"$work/seen"))"
  wait_for 300 welcomed || fail "$1: no welcome took Return"
  if grep -q '^blank' "$work/seen"; then
    fail "$1: a window was seen before its page drew: $(grep '^blank' "$work/seen" | tr '\n' ' ')"
  fi
  ok "$1: the welcome came up in a window first seen drawn"
  halt_app
  kill "$watcher" 2>/dev/null
}

"$frame_watch" composited && fail "a compositor runs"
first_start plain
start_compositor "$frame_watch"
first_start composited
echo "desktop first start: all passed"
