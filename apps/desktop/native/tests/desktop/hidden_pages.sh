#!/usr/bin/env bash
# Copies wake no hidden page (run it through scripts/desktop-session): with the island and the
# peek off, copies reach neither the hidden palette's page nor the peek's, and the hidden island
# hears only the notice of each copy, not the change events; the palette, once shown, hears of
# them once and lists the newest.
# Usage: hidden_pages.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

welcomed_start '"peekOnCopy":false'
wait_for 120 logged "trace: page peek ready" || fail "the peek's page did not come up"
told() { grep -E "trace: event (main|peek|island) history-changed delivered" "$log" | wc -l; }
before=$(told)
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text LIKE 'quiet %'" 2>/dev/null) -eq $1 ]]; }
for i in 1 2 3; do
  printf 'quiet %s' "$i" | xclip -selection clipboard -i >/dev/null 2>&1
  wait_for 30 stored "$i" || fail "copy $i was not recorded"
done
# Each copy's change event reaches the hidden palette, which holds it.
wait_for 30 more_than "trace: event main history-changed held" 2 || fail "the copies were not announced"
[[ $(told) -eq $before ]] || fail "hidden pages were told of copies: $(($(told) - before)) events"
ok "three copies woke neither the hidden palette nor the hidden peek, and the hidden island only with their notices"

lists=$(count "trace: main history_list ok")
xdotool key ctrl+shift+v
wait_for 30 more_than "trace: event main history-changed delivered" 0 ||
  fail "the palette, shown, did not hear of the copies"
[[ $(count "trace: event main history-changed delivered") -eq 1 ]] ||
  fail "the palette heard of the copies $(count "trace: event main history-changed delivered") times"
wait_for 30 more_than "trace: main history_list ok" "$lists" || fail "the palette listed nothing"
ok "the palette, shown, hears of the copies once"
echo "desktop hidden pages: all passed"
