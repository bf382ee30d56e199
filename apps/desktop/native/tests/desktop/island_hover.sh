#!/usr/bin/env bash
# The island's hover follows the pointer (run it through scripts/desktop-session): the pointer
# watch runs only once the pointer has entered the island window, so the pointer coming over
# the collapsed island sends "island-hover" and leaving it sends it again, three times over.
# Usage: island_hover.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

launch_app
halt_app
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true}')"
launch_app
wait_for 120 logged "trace: page island ready" || fail "the island's page did not come up"
island=$(window_of 168 32) || fail "no collapsed island"
wait_for 20 mapped "$island" || fail "the island is not shown"
eval "$(xdotool getwindowgeometry --shell "$island")"

hovers() { count "trace: event island island-hover delivered"; }
xdotool mousemove 5 500
for round in 1 2 3; do
  before=$(hovers)
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  wait_for 20 more_than "trace: event island island-hover delivered" "$before" ||
    fail "round $round: the pointer over the island sent no hover"
  before=$(hovers)
  xdotool mousemove 5 500
  wait_for 20 more_than "trace: event island island-hover delivered" "$before" ||
    fail "round $round: the pointer leaving the island sent no hover"
done
ok "the island's hover follows the pointer in and out, three times"

echo "desktop island hover: all passed"
