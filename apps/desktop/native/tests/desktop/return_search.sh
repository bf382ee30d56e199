#!/usr/bin/env bash
# Return pressed the moment a search is typed acts on that search's answer (run it through
# scripts/desktop-session): over many showings, each after a fresh copy that the search must skip
# (the row highlighted before the answer), the palette is called up by its shortcut, a word held
# by one older entry is typed with no delay and Return follows at once; the entry the word finds
# is what lands in the client that was in front. Every other showing the word is typed as soon as
# the palette holds the keyboard, before its opening list is in.
# Usage: return_search.sh PATH-TO-VORLIX PATH-TO-PASTE-TARGET [SHOWINGS]
set -uo pipefail
app=$1
paste_target=$2
showings=${3:-20}
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

welcomed_start
main=$(window_of 920 600) || fail "no palette window"
start_paste_target "$paste_target"
# The newest entry: a copy of a text held already moves that entry up rather than adding a row.
newest_is() {
  [[ $(sqlite3 "$db" "SELECT text FROM items ORDER BY used_at DESC, id DESC LIMIT 1" 2>/dev/null) == "$1" ]]
}
copy() {  # copy TEXT WHAT
  printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 20 newest_is "$1" || fail "$2: the copy '$1' was not recorded"
}
# Words no decoy ("decoy N"), other word or palette command holds, not even as scattered letters
# (a command that matches is listed above the entries, and Return runs it): two q's, then rare
# letters; each word once, so that it finds the one entry copied for it.
letters=jkvwxz
declare -A used
word() {
  local k
  w=qq
  for k in 1 2 3 4 5; do w+=${letters:RANDOM%${#letters}:1}; done
  [[ -z ${used[$w]:-} ]] || word
}

for ((i = 1; i <= showings; i++)); do
  what="showing $i"
  word
  used[$w]=1
  # The paste target in front first: a copy made while the palette is still the active window
  # counts as the program's own and is not recorded.
  target_to_front "$what"
  copy "pick $w" "$what"
  copy "decoy $i" "$what"  # newer: the row highlighted until the search answers
  xdotool key ctrl+a BackSpace
  wait_for 10 eval '[[ ! -s $work/pasted ]]' || fail "$what: the paste target was not emptied"
  lists=$(count "trace: main history_list ok")
  xdotool key ctrl+shift+v
  wait_for 60 mapped "$main" || fail "$what: the shortcut did not show the palette"
  wait_for 30 active_is "$main" || fail "$what: the palette did not get the keyboard"
  if ((i % 2 == 0)); then
    wait_for 30 more_than "trace: main history_list ok" "$lists" || fail "$what: no list"
  fi
  xdotool type --delay 0 "$w"
  xdotool key Return
  pasted() { [[ $(cat "$work/pasted" 2>/dev/null) == "pick $w" ]]; }
  wait_for 30 pasted || fail "$what: Return pasted '$(cat "$work/pasted" 2>/dev/null)', not 'pick $w'"
  wait_for 10 unmapped "$main" || fail "$what: the palette stayed up after the paste"
done
ok "$showings showings: Return right after the search pasted the entry it found"
echo "desktop return after search: all passed"
