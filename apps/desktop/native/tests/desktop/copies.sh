#!/usr/bin/env bash
# Copies that come quickly one after another (run it through scripts/desktop-session): bursts of
# texts copied by one xclip after another, at least 25 ms apart, all reach the history, the last
# one of each burst included.
# Usage: copies.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

# Whether the history holds an item with exactly this text.
stored() { [[ $(sqlite3 "$db" "SELECT count(*) FROM items WHERE text = '$1'" 2>/dev/null) -ge 1 ]]; }
owned_by_xclip() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$1" ]]; }
# xclip_copy TEXT: xclip takes the clipboard and keeps it until the next copy takes it over.
# Waiting until it owns the clipboard keeps the copies in order on a loaded machine (a forked
# xclip may take it late): that wait is on the event, polled every 5 ms (wait_for's 100 ms would
# space the copies far wider than the stream under test) with a 30 s limit. The 25 ms after it is
# not a wait but the pace of the stream itself: the copies come at least that far apart.
xclip_copy() {
  local deadline=$((SECONDS + 30))
  printf %s "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  until owned_by_xclip "$1"; do
    ((SECONDS < deadline)) || fail "xclip did not take the clipboard for $1"
    sleep 0.005
  done
  sleep 0.025
}
# all_stored NAME COUNT: the newest copy is awaited, then every one of them must be there.
all_stored() {
  local i missing=()
  wait_for 120 stored "$1-$2" || fail "the last copy of burst $1 was never stored"
  for ((i = 1; i <= $2; i++)); do stored "$1-$i" || missing+=("$1-$i"); done
  ((${#missing[@]} == 0)) || fail "burst $1: ${#missing[@]} of $2 copies lost: ${missing[*]}"
  ok "burst $1: all $2 copies stored, the last one included"
}

welcomed_start

for burst in first second; do
  for ((i = 1; i <= 30; i++)); do xclip_copy "$burst-$i"; done
  all_stored "$burst" 30
done

echo "desktop copies: all passed"
