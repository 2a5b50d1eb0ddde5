#!/usr/bin/env bash
# Runs the real TarnelUSBButtons on a machine without the microscope (or without USB at all) and
# checks its command line, its lines and its exit statuses. Usage: blackbox_test.sh <TarnelUSBButtons>
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

check() {  # check <name> <condition...>
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $name"
        failures=$((failures + 1))
    fi
}

usage="Usage: $tool [--vid 0x1b3f] [--pid 0x2002] [--location 0x12345678] [--poll-ms 50] [--photo 1] [--debug]
stdout protocol:
  EVENT ZOOM_IN
  EVENT ZOOM_OUT
  EVENT PHOTO
  RAW ZOOM 31 00 / 32 00 / 33 00
  STATUS ..."

for arguments in "--help" "-h" "--vid 0x1b3f --debug --help"; do
    # shellcheck disable=SC2086
    "$tool" $arguments >"$work/out" 2>"$work/err"
    status=$?
    check "usage exit status for '$arguments'" test "$status" -eq 0
    check "usage writes nothing to stdout for '$arguments'" test ! -s "$work/out"
    check "usage text for '$arguments'" test "$(cat "$work/err")" = "$usage"
done

# Without the microscope: the Starting line, then the not-found ERROR line, exit 2.
while IFS='|' read -r arguments starting location; do
    # shellcheck disable=SC2086
    timeout 20 "$tool" $arguments >"$work/out" 2>"$work/err"
    status=$?
    check "exit status 2 for '$arguments'" test "$status" -eq 2
    check "Starting line for '$arguments'" test "$(sed -n 1p "$work/out")" = "STATUS $starting"
    check "ERROR line for '$arguments'" test "$(sed -n 2p "$work/out")" = \
        "ERROR Cannot open USB device VID_${location}: 0xe00002f0"
    check "nothing else on stdout for '$arguments'" test "$(wc -l <"$work/out")" -eq 2
    check "nothing on stderr for '$arguments'" test ! -s "$work/err"
done <<'CASES'
|Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1|1B3F PID_2002 location=0x00000000
--poll-ms 5 --photo 7|Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=20ms photo=1|1B3F PID_2002 location=0x00000000
--vid 0x11B3F --pid 015477 --poll-ms 21 --photo 0|Starting USB button helper VID_1B3F PID_1B3F location=0x00000000 poll=21ms photo=0|1B3F PID_1B3F location=0x00000000
--location 0x01230000 --debug --vid|Starting USB button helper VID_1B3F PID_2002 location=0x01230000 poll=50ms photo=1|1B3F PID_2002 location=0x01230000
--poll-ms abc --pid 0x2002 --bogus|Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1|1B3F PID_2002 location=0x00000000
CASES

# Output goes to a pipe (as in the viewer) and still arrives line by line, whole.
check "lines through a pipe" test "$("$tool" --vid 6975 | cut -d' ' -f1 | tr '\n' ' ')" = "STATUS ERROR "

echo "$passed passed, $failures failed"
test "$failures" -eq 0
