#!/usr/bin/env bash
# TarnelMac --demo, sent SIGTERM once its handler is in place, quits through its normal
# teardown and exits 0 instead of dying by the signal.
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen \
  "$app" --demo >"$home/out.log" 2>&1 &
pid=$!

# Wait until the process catches SIGTERM (bit 15 of SigCgt), at most 20 s.
for _ in $(seq 200); do
  caught=$(awk '/^SigCgt:/ {print $2}' /proc/$pid/status 2>/dev/null)
  [ -n "$caught" ] && (( (16#$caught >> 14) & 1 )) && break
  sleep 0.1
done
sleep 1  # let the window come up, so the quit runs the whole teardown
kill -TERM $pid
for _ in $(seq 300); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
  echo "TarnelMac still running 30 s after SIGTERM"; kill -KILL $pid; exit 1
fi
wait $pid; status=$?
if [ $status -ne 0 ]; then
  echo "TarnelMac exited with $status after SIGTERM"; cat "$home/out.log"; exit 1
fi
echo "TarnelMac quit cleanly after SIGTERM"
