#!/usr/bin/env bash
# The data folder's files (run it through scripts/desktop-session). Under umask 000 the pages'
# storage that WebKit's processes write is still the owner's alone: the "webkit" folders 0700,
# the local-storage files (with their -wal and -shm) 0600. A history database that is a symbolic
# link is refused with a message naming it, and nothing is written where the link points.
# Usage: files.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
data=$XDG_DATA_HOME/app.vorlix.desktop
webkit=$data/webkit
umask 000

# Every folder under webkit 0700 and every file 0600; the offenders are listed in $work/wide.
private() {
  find "$webkit" \( -type d ! -perm 0700 \) -o \( -type f ! -perm 0600 \) >"$work/wide"
  [[ ! -s "$work/wide" ]]
}
storage_written() { compgen -G "$webkit/data/localstorage/*.localstorage" >/dev/null; }

start_app
wait_for 60 storage_written || fail "the page stored nothing in local storage"
wait_for 30 private || fail "wider than the owner's: $(xargs -r stat -c '%a %n' <"$work/wide")"
ok "under umask 000 the webkit folders are 0700 and the local-storage files 0600"
stop_app
# What an earlier version left behind is narrowed at the next start.
chmod 0777 "$webkit" "$webkit/data"
chmod 0666 "$webkit"/data/localstorage/*
start_app
wait_for 30 private || fail "not narrowed at start: $(xargs -r stat -c '%a %n' <"$work/wide")"
ok "wider modes left by an earlier run are narrowed"
stop_app

mv "$data/vorlix.db" "$work/moved.db"
rm -f "$data/vorlix.db-wal" "$data/vorlix.db-shm"
ln -s "$work/elsewhere.db" "$data/vorlix.db"
"$app" >"$log" 2>&1 &
pid=$!
wait "$pid"
status=$?
pid=
[[ $status != 0 ]] || fail "started on a linked database"
logged "$data/vorlix.db is a symbolic link" || fail "no message names the link"
[[ ! -e "$work/elsewhere.db" && ! -e "$work/elsewhere.db-wal" ]] || fail "the link's target was written"
ok "a database that is a symbolic link is refused with a message, its target left alone"
echo "desktop files: all passed"
