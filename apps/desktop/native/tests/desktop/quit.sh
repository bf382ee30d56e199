#!/usr/bin/env bash
# Ending the real program the way a session does (run it through scripts/desktop-session): kill
# (SIGTERM), Control+C in its terminal (SIGINT) and that terminal closing (SIGHUP) each end it
# with status 0, as the tray's Quit does, and not by the signal.
# Usage: quit.sh PATH-TO-VORLIX
set -uo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
# Job control: without it a background job starts with SIGINT ignored, unlike a program started
# from a terminal.
set -m

for signal in TERM INT HUP; do
  start_app
  kill -s "$signal" "$pid"
  wait_exit 30 || fail "SIG$signal did not end the program"
  [[ $status -eq 0 ]] || fail "SIG$signal: exit status $status, want 0"
  ok "SIG$signal ends the program with status 0"
done
echo "desktop quit: all passed"
