#!/usr/bin/env bash
# A full disk (run it through scripts/desktop-session, as root: the data folder lives on a small
# tmpfs of its own). Copies made while the file system is full are not saved and the user is told
# once: the tray's title and one "monitor-changed" to the page (held while the page is hidden and
# given to it once when it is shown), one line of each kind on standard
# error however many copies fail. When space returns the program recovers by itself: the title
# comes back, the copy still on the clipboard is saved, later copies are saved, and the database
# is sound with every earlier entry in it.
# Usage: storage.sh PATH-TO-VORLIX PATH-TO-SNI-WATCHER; exits 77 when no tmpfs can be mounted.
set -uo pipefail
app=$1
watcher=$2
source "$(dirname "$0")/lib.sh"
export LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$XDG_DATA_HOME"
if ! mount -t tmpfs -o size=64m,mode=0700 vorlix-test "$XDG_DATA_HOME" 2>/dev/null; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi
finish() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; fi
  umount -l "$XDG_DATA_HOME" 2>/dev/null
  cleanup
}
trap finish EXIT
data=$XDG_DATA_HOME/app.vorlix.desktop
db=$data/vorlix.db

start_watcher "$watcher"
# Welcomed already and without the island, so that no window of ours is in front of the copies.
start_app
stop_app
sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '{\"onboarded\":true,\"island\":false}')"
start_app
registered() { [[ $(grep -c '^item ' "$work/watcher") == 2 ]]; }  # once per start
wait_for 60 registered || fail "no tray item registered"
read -r _ sender path < <(grep '^item ' "$work/watcher" | tail -1)
title() {
  gdbus call --session --dest "$sender" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Title
}
title_is() { [[ "$(title)" == "(<'$1'>,)" ]]; }

# copy TEXT: another client owns the clipboard with TEXT (its requests counted in $work/xclip.N).
copies=0
copy() {
  copies=$((copies + 1))
  printf '%s' "$1" | xclip -selection clipboard -i -verbose >"$work/xclip.$copies" 2>&1 &
  helpers+=($!)
}
# Once the program has asked the latest copy's owner for something, it has begun capturing it.
asked() { grep -q 'request number 2' "$work/xclip.$copies"; }
count() { sqlite3 "$db" "SELECT count(*) FROM items WHERE text = '$1'" 2>/dev/null; }
saved() { [[ $(count "$1") == 1 ]]; }

# The palette's first frame is drawn unseen after the other windows'; until then it hears events
# at once, and the counts below are of events held for a hidden palette.
wait_for 120 logged "trace: page main warmed" || fail "the palette was never drawn unseen"
copy "kept before the disk filled"
wait_for 30 saved "kept before the disk filled" || fail "the first copy was not saved"
ok "a copy is saved while there is room"

# Fill the file system to the last block.
dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=1M status=none 2>/dev/null
dd if=/dev/zero of="$XDG_DATA_HOME/filler-rest" bs=4k status=none 2>/dev/null
[[ $(df --output=avail "$XDG_DATA_HOME" | tail -1 | tr -d ' ') -lt 8 ]] || fail "the disk did not fill"

big() { local s; s=$(printf '%*s' 4000 ''); printf '%s' "${s// /$1 }"; }  # tens of kilobytes
for n in 1 2 3 4; do
  copy "$(big "copy $n while full")"
  wait_for 30 asked || fail "copy $n was never read"
done
wait_for 30 title_is "VORLIX – disk full, copies not saved" || fail "tray title $(title)"
ok "the tray's title says that copies are not saved"
wait_for 30 logged "trace: event main monitor-changed held" || fail "the page was not told"
ok "the page is told (held for the hidden palette)"

# Space returns: the last copy, still on the clipboard, is saved without another copy.
rm -f "$XDG_DATA_HOME/filler" "$XDG_DATA_HOME/filler-rest"
wait_for 30 title_is "VORLIX" || fail "the title stayed $(title)"
wait_for 30 saved "$(big "copy 4 while full")" || fail "the copy on the clipboard was not saved"
ok "recovers by itself: title back, the copy on the clipboard saved"
copy "after the disk had room again"
wait_for 30 saved "after the disk had room again" || fail "a later copy was not saved"
ok "later copies are saved"

[[ $(grep -c '^copies are not saved: ' "$log") == 1 ]] || fail "the full disk was told $(grep -c '^copies are not saved: ' "$log") times"
[[ $(grep -c '^capture skipped: ' "$log") == 1 ]] || fail "$(grep -c '^capture skipped: ' "$log") capture lines for 4 refused copies"
[[ $(grep -c 'trace: event main monitor-changed held' "$log") == 2 ]] || fail "the page was told $(grep -c 'trace: event main monitor-changed held' "$log") times"
ok "one line of each kind on standard error, the page told once on and once off"
xdotool key ctrl+shift+v
wait_for 60 logged "trace: event main monitor-changed delivered" || fail "the shown palette was not told"
told=$(grep -c 'trace: event main monitor-changed delivered' "$log")
[[ $told == 1 ]] || fail "the shown palette was told $told times"
ok "the palette hears of it once, when shown"

stop_app
[[ $(sqlite3 "$db" "PRAGMA integrity_check") == ok ]] || fail "integrity check: $(sqlite3 "$db" "PRAGMA integrity_check" | head -3)"
saved "kept before the disk filled" || fail "the entry saved before is gone"
for n in 1 2 3; do [[ $(count "$(big "copy $n while full")") == 0 ]] || fail "copy $n was saved"; done
ok "the database is sound and holds every entry saved before"
echo "desktop storage: all passed"
