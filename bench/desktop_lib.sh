# Shared by the desktop benchmarks (sourced inside scripts/desktop-session): a private home in
# $work, the measured program's process tree, its CPU ticks, wake-ups and PSS, and another
# application in front. Expects $app (the program) and sets $pid, $log, $db, $front_win.
work=$(mktemp -d)
helpers=()
pid=
cleanup() {
  local p
  for p in $pid "${helpers[@]}"; do kill "$p" 2>/dev/null; done
  kill $(jobs -p) 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache VORLIX_TRACE=1
mkdir -p "$HOME"
db=$XDG_DATA_HOME/app.vorlix.desktop/vorlix.db
hz=$(getconf CLK_TCK)

# A process and every process below it. Processes a program has D-Bus start for it (outside its
# tree) are added through $extra_pids.
extra_pids=()
tree_of() {
  local p=$1
  echo "$p"
  for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do tree_of "$c"; done
}
measured() {
  tree_of "$pid"
  local p
  for p in "${extra_pids[@]}"; do tree_of "$p"; done
}
# User and system ticks of all measured processes.
ticks() {
  local sum=0 p f
  for p in $(measured); do
    read -r -a f < <(sed 's/^.*) //' /proc/"$p"/stat 2>/dev/null)
    [[ ${#f[@]} -gt 12 ]] && sum=$((sum + f[11] + f[12]))
  done
  echo "$sum"
}
# Ticks per process name, "name ticks,…", for a later diff with ticks_apart.
ticks_by_name() {
  local p f
  for p in $(measured); do
    read -r -a f < <(sed 's/^.*) //' /proc/"$p"/stat 2>/dev/null)
    [[ ${#f[@]} -gt 12 ]] && echo "$(cat /proc/"$p"/comm 2>/dev/null) $((f[11] + f[12]))"
  done | awk '{t[$1] += $2} END {for (n in t) print n, t[n]}' | sort
}
# The same per thread, "process/thread ticks" (names as the kernel keeps them, 15 characters), so
# that a figure tells which thread of which process the time went to.
ticks_by_thread() {
  local p t f
  for p in $(measured); do
    for t in /proc/"$p"/task/*; do
      read -r -a f < <(sed 's/^.*) //' "$t"/stat 2>/dev/null)
      [[ ${#f[@]} -gt 12 ]] && echo "$(cat /proc/"$p"/comm 2>/dev/null)/$(tr ' ' _ <"$t"/comm 2>/dev/null) $((f[11] + f[12]))"
    done
  done | awk '{t[$1] += $2} END {for (n in t) print n, t[n]}' | sort
}
ticks_apart() {  # BEFORE AFTER (outputs of ticks_by_name or ticks_by_thread)
  join -a 2 -e 0 -o 0,1.2,2.2 <(echo "$1") <(echo "$2") |
    awk '$3 - $2 > 0 {printf "%s%s %d", sep, $1, $3 - $2; sep = ", "} END {print ""}'
}
# Context switches of each thread of the measured processes, "tid count" lines: each switch is a
# wake-up. wakeups_since SNAPSHOT counts those since (threads that ended meanwhile are not counted).
wakeup_snapshot() {
  local p t
  for p in $(measured); do
    for t in /proc/"$p"/task/*; do
      awk -v t="${t##*/}" '/^(non)?voluntary_ctxt_switches:/ {n += $2} END {print t, n + 0}' "$t"/status 2>/dev/null
    done
  done | sort
}
wakeups_since() {
  join -a 2 -e 0 -o 0,1.2,2.2 <(echo "$1") <(wakeup_snapshot) | awk '{n += $3 - $2} END {print n + 0}'
}
# A field of smaps_rollup (Pss, Pss_Anon) summed over the measured processes, in KiB.
rollup_kib() {
  local sum=0 p kb
  for p in $(measured); do
    kb=$(awk -v f="$1:" '$1 == f {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null)
    [[ -n "$kb" ]] && sum=$((sum + kb))
  done
  echo "$sum"
}
pss_kib() { rollup_kib Pss; }
pss_parts() {
  local p kb
  for p in $(measured); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null)
    [[ -n "$kb" ]] && echo "$(cat /proc/"$p"/comm 2>/dev/null) $((kb / 1024))"
  done | paste -sd, - | sed 's/,/, /g'
}
# PSS also holds the processes' share of library pages, which shrinks as other programs on the
# machine map the same libraries (WebKit, Mesa): the private part is printed beside it.
pss_mib() {
  local kb
  kb=$(pss_kib)
  echo "$((kb / 1024)) MiB ($(pss_parts); $(($(rollup_kib Pss_Anon) / 1024)) MiB of it private)"
}
load() { cut -d' ' -f1 /proc/loadavg; }
wait_log() {
  local deadline=$((SECONDS + 120))
  until grep -qF "$1" "$2"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}
settings() {
  sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES('settings', '$1')"
}

# Another application in front, as a user copying from it would have.
xmessage -geometry 300x100+0+0 -name front "a window in front" &
helpers+=($!)
front_win=
for _ in $(seq 100); do
  front_win=$(xdotool search --sync --limit 1 --name '^front$' 2>/dev/null | head -1) && [[ -n $front_win ]] && break
  sleep 0.1
done
to_front() { xdotool windowactivate --sync "$front_win" 2>/dev/null; }

# first_start: creates the database the settings go into, then ends the program.
first_start() {
  log=$work/first.log
  "$app" >"$log" 2>&1 &
  pid=$!
  wait_log "trace: ready" "$log" || { echo "start-up failed"; tail "$log"; exit 1; }
  stop
}
# start NAME: the program with its main page loaded and start-up settled, another window in front.
start() {
  log=$work/$1.log
  "$app" >"$log" 2>&1 &
  pid=$!
  wait_log "trace: page main loaded" "$log" || { echo "page did not load"; tail "$log"; exit 1; }
  settle
}
# Start-up work (page loads, the first reads) ends within seconds; what is left is the program at rest.
settle() {
  sleep ${SETTLE_EXTRA:-0}
  sleep 8
  to_front
  sleep 1
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }
# copy_text TEXT / copy_file MIME FILE: another client takes the clipboard (xclip forks and stays
# the owner until the next copy takes it over).
copy_text() { printf "%s" "$1" | xclip -selection clipboard >/dev/null 2>&1; }
copy_file() { xclip -selection clipboard -t "$1" -i "$2" >/dev/null 2>&1; }
