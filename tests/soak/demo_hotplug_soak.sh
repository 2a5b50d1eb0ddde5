#!/usr/bin/env bash
# Soak: TarnelMac --demo (offscreen, scratch home) through 100 unplug/plug cycles of the
# simulated microscope (SIGUSR1 toggles) and 50 sleep/wake cycles (SIGUSR2 toggles). Afterwards
# its open file descriptors and threads must be back to where they were, and its resident
# memory may have grown by less than 5 %. Every step waits on what can be seen from outside:
# the simulated camera streams on a thread named "tarnel-simcam", which exists exactly while
# the camera runs.
#
#   demo_hotplug_soak.sh TARNELMAC [PLUG_CYCLES] [SLEEP_CYCLES]
set -u
app=$1
plugCycles=${2:-100}
sleepCycles=${3:-50}
scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$scratch/out.log" ] && tail -n 20 "$scratch/out.log"
  exit 1
}

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
  XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME/TARNEL" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The smallest size keeps the soak about the life cycle, not the decoder, on a busy machine.
printf '[General]\nTarnelLastResolution=640x480@30\n' >"$XDG_CONFIG_HOME/TARNEL/TARNEL.conf"

streaming() { grep -qx tarnel-simcam /proc/"$pid"/task/*/comm 2>/dev/null; }
# wait_for WHAT SECONDS COMMAND...: polls every 50 ms.
wait_for() {
  local what=$1 tries=$(($2 * 20)); shift 2
  while ! "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "TarnelMac died while waiting for: $what"
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "timed out waiting for: $what"
    sleep 0.05
  done
}
not() { ! "$@"; }
fds() { ls /proc/"$pid"/fd | wc -l; }
threads() { ls /proc/"$pid"/task | wc -l; }
rssKb() { awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status; }

# cycle SIGNAL: the camera goes away on the first signal and comes back on the second.
cycle() {
  kill -"$1" "$pid"
  wait_for "camera stopped after $1" 20 not streaming
  kill -"$1" "$pid"
  wait_for "camera back after $1" 30 streaming
}

"$app" --demo >"$scratch/out.log" 2>&1 &
pid=$!
wait_for "the first stream" 60 streaming

# A few rounds first, so that what is made once and kept (caches, pools) is in the baseline.
for _ in 1 2; do cycle USR1; done
cycle USR2
sleep 2
baseFds=$(fds) baseThreads=$(threads) baseRss=$(rssKb)
echo "baseline: $baseFds fds, $baseThreads threads, $baseRss kB resident"

start=$(date +%s)
for ((i = 1; i <= plugCycles; i++)); do cycle USR1; done
echo "$plugCycles unplug/plug cycles in $(($(date +%s) - start)) s"
start=$(date +%s)
for ((i = 1; i <= sleepCycles; i++)); do cycle USR2; done
echo "$sleepCycles sleep/wake cycles in $(($(date +%s) - start)) s"

# Helper processes and idle pool threads come and go; what leaked stays.
settled() { [ "$(fds)" -le "$baseFds" ] && [ "$(threads)" -le "$baseThreads" ]; }
tries=0
while ! settled && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
endFds=$(fds) endThreads=$(threads) endRss=$(rssKb)
echo "after: $endFds fds, $endThreads threads, $endRss kB resident"
[ "$endFds" -le "$baseFds" ] || fail "open descriptors grew from $baseFds to $endFds: $(ls -l /proc/$pid/fd)"
[ "$endThreads" -le "$baseThreads" ] || fail "threads grew from $baseThreads to $endThreads"
[ $((endRss * 100)) -lt $((baseRss * 105)) ] || fail "resident memory grew from $baseRss kB to $endRss kB (5 % allowed)"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "TarnelMac exited with $status after SIGTERM"
echo "soak passed"
