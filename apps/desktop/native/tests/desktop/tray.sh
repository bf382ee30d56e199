#!/usr/bin/env bash
# The tray icon over D-Bus (run it through scripts/desktop-session): with a StatusNotifier watcher
# on the session bus the program registers its item, titled "VORLIX", whose menu lists the five
# entries; clicking "pause" turns the entry into "Resume Clipboard History" and the title into
# "VORLIX – paused", and nothing is written about a missing tray host; its icon is the picture
# compiled into the program; "Quit VORLIX" ends it with status 0.
# Usage: tray.sh PATH-TO-VORLIX PATH-TO-SNI-WATCHER
set -uo pipefail
app=$1
watcher=$2
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8

"$watcher" >"$work/watcher" 2>&1 &
helpers+=($!)
watching() { grep -q '^watching' "$work/watcher"; }
wait_for 10 watching || fail "the watcher did not get its name"

"$app" >"$log" 2>&1 &
pid=$!
registered() { grep -q '^item ' "$work/watcher"; }
wait_for 60 registered || fail "no tray item registered"
read -r _ sender path < <(grep '^item ' "$work/watcher")
grep -q '^tray:' "$log" && fail "a tray line on stderr although a host is there"

item() {
  gdbus call --session --dest "$sender" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
menu=$(item Menu | grep -o "'/[^']*'" | tr -d "'")
[[ -n "$menu" ]] || fail "the item has no menu"
layout() {
  gdbus call --session --dest "$sender" --object-path "$menu" \
    --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []'
}
labels() { layout | grep -o "'label': <'[^']*'>\|'type': <'separator'>" | tr '\n' ' '; }
want="'label': <'Open VORLIX'> 'label': <'Pause Clipboard History'> 'type': <'separator'> \
'label': <'Settings…'> 'label': <'Quit VORLIX'> "
[[ "$(labels)" == "$want" ]] || fail "menu: $(labels)"
[[ "$(item Title)" == "(<'VORLIX'>,)" ]] || fail "title $(item Title)"
ok "the tray item is titled VORLIX and its menu lists the five entries"

# The picture comes with the program itself (written to its data folder for the host to load),
# not from an installation or the source tree.
icon=$(item IconName | grep -o "'[^']*'" | tr -d "'")
[[ $icon == "$XDG_DATA_HOME/app.vorlix.desktop/"* ]] ||
  fail "the icon is '$icon', not the program's own copy in its data folder"
[[ $(identify -format '%m %wx%h' "$icon" 2>/dev/null) == "PNG 44x44" ]] ||
  fail "the icon $icon is not a 44x44 PNG"
ok "the tray icon is the program's own 44x44 picture, in its data folder"

pause_id=$(layout | grep -o "(\([0-9]*\), {'label': <'Pause Clipboard History'>" | grep -o '^([0-9]*' | tr -d '(')
gdbus call --session --dest "$sender" --object-path "$menu" \
  --method com.canonical.dbusmenu.Event "$pause_id" clicked '<int32 0>' 0 >/dev/null ||
  fail "the click was refused"
resumed() { labels | grep -q "Resume Clipboard History"; }
wait_for 10 resumed || fail "pause did not turn the entry into Resume: $(labels)"
paused_title() { [[ "$(item Title)" == "(<'VORLIX – paused'>,)" ]]; }
wait_for 10 paused_title || fail "title $(item Title)"
ok "pause from the tray: Resume Clipboard History, title VORLIX – paused"

entry_id() { layout | grep -o "(\([0-9]*\), {'label': <'$1'>" | grep -o '^([0-9]*' | tr -d '('; }
gdbus call --session --dest "$sender" --object-path "$menu" \
  --method com.canonical.dbusmenu.Event "$(entry_id 'Quit VORLIX')" clicked '<int32 0>' 0 \
  >/dev/null 2>&1
wait_exit 30 || fail "Quit VORLIX did not end the program"
[[ $status -eq 0 ]] || fail "Quit VORLIX: exit status $status"
ok "Quit VORLIX ends the program with status 0"
echo "desktop tray: all passed"
