#!/usr/bin/env bash
# Events sent to the island's page before it is ready reach it (run it through
# scripts/desktop-session): a first start in island mode opens the island with the welcome,
# which takes Return, folds the island up and is not shown again; the tray's "Settings…" in
# island mode opens the island on the settings; the palette shortcut folds the focused island
# and opens it again.
# Usage: island_events.sh PATH-TO-VORLIX PATH-TO-SNI-WATCHER
set -uo pipefail
app=$1
watcher=$2
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db

"$watcher" >"$work/watcher" 2>&1 &
helpers+=($!)
watching() { grep -q '^watching' "$work/watcher"; }
wait_for 10 watching || fail "the watcher did not get its name"

# First start: the island opens into the interface (920x640) with the welcome, which folds it up
# once finished.
"$app" >"$log" 2>&1 &
pid=$!
wait_for 120 logged "trace: page island ready" || fail "the island's page did not come up"
# Only the interface inside the island reads the paste stack.
wait_for 30 logged "trace: island stack_get ok" || fail "the first start did not open the island"
island=$(window_of 920 640) || fail "the island is not open at 920x640"
wait_for 10 active_is "$island" || fail "the open island does not have the focus"
logged "trace: island island_collapsed ok" && fail "the island folded up under the welcome"
wait_for 90 welcomed || fail "no welcome took Return"
wait_for 30 logged "trace: island island_collapsed ok" || fail "the finished welcome did not fold the island up"
ok "first start in island mode: the island opens with the welcome and folds up when it is finished"

# The island folded up, then the tray's Settings… opens it on the settings.
read -r _ sender path < <(grep '^item ' "$work/watcher")
item() {
  gdbus call --session --dest "$sender" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
menu=$(item Menu | grep -o "'/[^']*'" | tr -d "'")
settings_id=$(gdbus call --session --dest "$sender" --object-path "$menu" \
  --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' |
  grep -o "(\([0-9]*\), {'label': <'Settings…'>" | grep -o '^([0-9]*' | tr -d '(')
[[ -n $settings_id ]] || fail "no Settings… entry in the tray menu"
stats=$(count "trace: island history_stats ok")
gdbus call --session --dest "$sender" --object-path "$menu" \
  --method com.canonical.dbusmenu.Event "$settings_id" clicked '<int32 0>' 0 >/dev/null ||
  fail "the click was refused"
# Only the settings view reads the history's figures.
wait_for 30 more_than "trace: island history_stats ok" "$stats" ||
  fail "the tray's Settings… did not open the settings in the island"
ok "the tray's Settings… in island mode opens the island on the settings"

# The palette shortcut folds the focused island up; with no other application to take the
# keyboard back, the folded island lets it go, so that the shortcut pressed again opens it.
collapsed=$(count "trace: island island_collapsed ok")
opened=$(count "trace: event island island-open-app delivered")
xdotool key ctrl+shift+v
wait_for 30 more_than "trace: island island_collapsed ok" "$collapsed" ||
  fail "the shortcut did not fold the focused island up"
xdotool key ctrl+shift+v
wait_for 30 more_than "trace: event island island-open-app delivered" "$opened" ||
  fail "the shortcut pressed again did not open the folded island"
ok "the palette shortcut folds the focused island and, pressed again, opens it"
echo "desktop island events: all passed"
