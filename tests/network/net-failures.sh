#!/bin/bash
# A network game that cannot start, fills up or loses its host: each case
# runs game processes on this machine (UDP on 127.0.0.1, free ports) and
# checks what a user sees: the exit code and the lines in words.
#
# usage: net-failures.sh GAME DISC WORK CASE
#
# CASE is one of:
#   no-host           a guest with no host at its port ends with exit 1 and
#                     "network: cannot reach the host at 127.0.0.1:P", said
#                     within its time-out (and 2 s) of starting to ask
#   not-an-address    a guest whose host is not an address ends with exit 1
#                     and says so
#   late-host         a guest started before its host joins it once the host
#                     is up
#   session-full      a second guest finds the session full (exit 1, "network:
#                     the session is full"); the host names the guest that
#                     joined and the one it refused
#   host-killed       a killed host: its guest ends with exit 1 and "network:
#                     the host left", and counts no peer at its last frame
#   host-interrupted  the same for a host ended with Ctrl-C; the host itself
#                     ends with exit 0
#   bind-foreign      --net-bind to an address this machine does not have is
#                     refused with exit 2
#   port-taken        a host whose port another program holds hosts on a free
#                     port and reports that port as its game port
#   two-hosts         two hosts started together run different map instances
#
# Every wait is bounded (a peer that hangs fails the case), all processes are
# always ended, and each peer has its own flash folder under WORK, where its
# output is kept too. Guests that wait for a host use a short connection
# time-out ("connection_timeout_delay") so that the case stays quick.
set -u
game=$1
disc=$2
work=$3
case_name=$4
limit=${NET_FAILURES_LIMIT:-60}
# The guests' connection time-out, in seconds.
timeout=2

rm -rf "$work"
mkdir -p "$work"
# A copy of the disc without the health-and-safety pages, so that start-up
# does not hold on them.
cp -r "$disc" "$work/disc" || exit 1
rm -rf "$work/disc/Warning"
disc=$work/disc
pids=()

end_all() {
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2> /dev/null
    done
}
trap end_all EXIT

fail() {
    echo "net failures ($case_name): $*"
    for out in "$work"/*.out "$work"/*.err; do
        [ -e "$out" ] && { echo "--- $out"; cat "$out"; }
    done
    exit 1
}

# Starts a peer named who with the given arguments; its pid in $pid, its
# standard output in WORK/who.out and its standard error in WORK/who.err.
start() {
    local who=$1
    shift
    "$game" --disc "$disc" --flash "$work/flash-$who" --retrace real "$@" > "$work/$who.out" 2> "$work/$who.err" &
    pid=$!
    pids+=("$pid")
}

# Waits up to the limit for a line matching the pattern in file, while pid
# runs; the first match in $line.
wait_for_line() {
    local file=$1 pattern=$2 pid=$3 ticks=0
    while :; do
        line=$(grep -E -m1 "$pattern" "$file" 2> /dev/null)
        [ -n "$line" ] && return 0
        kill -0 "$pid" 2> /dev/null || { line=$(grep -E -m1 "$pattern" "$file" 2> /dev/null); [ -n "$line" ] && return 0; fail "$(basename "$file") has no line '$pattern' and its peer ended"; }
        [ $ticks -ge $((limit * 10)) ] && fail "$(basename "$file") has no line '$pattern' after $limit seconds"
        sleep 0.1
        ticks=$((ticks + 1))
    done
}

# wait_for_exit PID WHO: bounded by $limit, exit code in $code.
. "$(dirname "$0")/wait-for-exit.sh"

# A UDP port no socket of this machine holds now, in $port.
free_port() {
    local candidate hex
    for _ in $(seq 1 200); do
        candidate=$((20000 + RANDOM % 30000))
        hex=$(printf '%04X' "$candidate")
        if ! grep -q ":$hex " /proc/net/udp 2> /dev/null; then
            port=$candidate
            return 0
        fi
    done
    fail "no free UDP port found"
}

# Starts a host on a free port; its pid in $host_pid and its port in $port.
start_host() {
    local who=$1
    start "$who" --net-port 0 /server
    host_pid=$pid
    wait_for_line "$work/$who.out" '^network: game port [0-9]+$' "$host_pid"
    port=${line##* }
}

# The number of lines of file that match the pattern.
count_lines() {
    grep -E -c "$2" "$1" 2> /dev/null
}

# The guest's summary must count no peer at its last frame.
expect_no_peer() {
    grep -q 'summary:.*, net peers 0,' "$work/$1.out" || fail "the $1 does not end with no peer"
}

case $case_name in
no-host)
    free_port
    # The guest gives up the time-out after it starts asking, not later: a
    # longer time-out here, so that the bound below tells a doubled one
    # apart on a loaded machine.
    no_host_timeout=4
    start guest --net-port "$port" /connect=127.0.0.1 /connection_timeout_delay=$no_host_timeout
    wait_for_line "$work/guest.out" "^network: joining the host at 127\.0\.0\.1:$port$" "$pid"
    asked=$(date +%s%N)
    wait_for_line "$work/guest.err" '^network: cannot reach the host' "$pid"
    waited_ms=$((($(date +%s%N) - asked) / 1000000))
    [ "$waited_ms" -le $(((no_host_timeout + 2) * 1000)) ] ||
        fail "the guest gave up $waited_ms ms after it started asking, not within the ${no_host_timeout} s time-out"
    wait_for_exit "$pid" guest
    [ "$code" -eq 1 ] || fail "the guest ended with $code, not 1"
    [ "$(count_lines "$work/guest.err" '^network: ')" -eq 1 ] || fail "the guest said not one network line"
    grep -Eq "^network: cannot reach the host at 127\.0\.0\.1:$port( |$)" "$work/guest.err" ||
        fail "the guest did not say it cannot reach 127.0.0.1:$port"
    expect_no_peer guest
    echo "a guest with no host: exit 1 after $waited_ms ms, $(grep '^network: ' "$work/guest.err")"
    ;;
not-an-address)
    # An empty name: no address, and nothing to look up.
    start guest /connect=
    wait_for_exit "$pid" guest
    [ "$code" -eq 1 ] || fail "the guest ended with $code, not 1"
    grep -q '^network: cannot reach the host "": not an address$' "$work/guest.err" ||
        fail "the guest did not say the host is not an address"
    echo "a host that is not an address: exit 1, $(grep '^network: ' "$work/guest.err")"
    ;;
late-host)
    free_port
    # The guest waits up to 30 s for the host, which comes once the guest
    # has been asking for a second.
    start guest --net-port "$port" --frames 60 /connect=127.0.0.1 /connection_timeout_delay=30
    guest_pid=$pid
    wait_for_line "$work/guest.out" "^network: joining the host at 127\.0\.0\.1:$port$" "$guest_pid"
    sleep 1
    start host --net-port "$port" /server
    host_pid=$pid
    wait_for_exit "$guest_pid" guest
    [ "$code" -eq 0 ] || fail "the guest ended with $code, not 0"
    grep -q '^network: connected as client 1$' "$work/guest.out" || fail "the guest did not join"
    grep -q "^network: hosting on port $port$" "$work/host.out" || fail "the host did not host on port $port"
    kill -INT "$host_pid"
    wait_for_exit "$host_pid" host
    echo "a host that came late: the guest joined it on port $port"
    ;;
session-full)
    start_host host
    start guest1 --net-port "$port" /connect=127.0.0.1
    wait_for_line "$work/guest1.out" '^network: connected as client 1$' "$pid"
    start guest2 --net-port "$port" /connect=127.0.0.1 /connection_timeout_delay=$timeout
    wait_for_exit "$pid" "second guest"
    [ "$code" -eq 1 ] || fail "the second guest ended with $code, not 1"
    grep -Eq '^network: the session is full( |$)' "$work/guest2.err" || fail "the second guest did not say the session is full"
    wait_for_line "$work/host.err" '^network: guest 1 joined$' "$host_pid"
    wait_for_line "$work/host.err" '^network: a guest at 127\.0\.0\.1:[0-9]+ was refused: the session is full( |$)' "$host_pid"
    echo "a full session: the second guest ended with exit 1; the host said: $line"
    ;;
host-killed | host-interrupted)
    start_host host
    start guest --net-port "$port" /connect=127.0.0.1 /connection_timeout_delay=$timeout
    guest_pid=$pid
    wait_for_line "$work/guest.out" '^network: connected as client 1$' "$guest_pid"
    wait_for_line "$work/host.err" '^network: guest 1 joined$' "$host_pid"
    # The guest plays a little before its host goes.
    wait_for_line "$work/guest.out" '^network: map [0-9A-Fa-f]{16} instance [0-9]+$' "$guest_pid"
    sleep 1
    if [ "$case_name" = host-killed ]; then
        kill -KILL "$host_pid"
    else
        kill -INT "$host_pid"
        wait_for_exit "$host_pid" host
        [ "$code" -eq 0 ] || fail "the interrupted host ended with $code, not 0"
    fi
    wait_for_exit "$guest_pid" guest
    [ "$code" -eq 1 ] || fail "the guest ended with $code, not 1"
    [ "$(count_lines "$work/guest.err" '^network: the host left( |$)')" -eq 1 ] ||
        fail "the guest did not say once that the host left"
    expect_no_peer guest
    echo "a host that went ($case_name): the guest ended with exit 1: $(grep '^network: ' "$work/guest.err")"
    ;;
bind-foreign)
    start host --net-bind 10.255.255.1 --net-port 0 /server
    wait_for_exit "$pid" host
    [ "$code" -eq 2 ] || fail "the host ended with $code, not 2"
    grep -q "^game: host option --net-bind: '10.255.255.1' is not an address of this machine$" "$work/host.err" ||
        fail "the refusal does not name the address"
    echo "a foreign bind address: refused with exit 2"
    ;;
port-taken)
    start_host first
    taken=$port
    start second --net-port "$taken" /server
    second_pid=$pid
    wait_for_line "$work/second.err" "^network: host port $taken is taken here; this peer binds a free port$" "$second_pid"
    wait_for_line "$work/second.out" '^network: game port [0-9]+$' "$second_pid"
    moved=${line##* }
    [ "$moved" != "$taken" ] || fail "the second host reports the taken port"
    wait_for_line "$work/second.out" "^network: hosting on port $moved$" "$second_pid"
    echo "a taken port: the second host hosts on port $moved instead of $taken"
    ;;
two-hosts)
    start one --net-port 0 /server
    one_pid=$pid
    start two --net-port 0 /server
    two_pid=$pid
    pattern='^network: map [0-9A-Fa-f]{16} instance [0-9]+$'
    wait_for_line "$work/one.out" "$pattern" "$one_pid"
    one=${line##* }
    wait_for_line "$work/two.out" "$pattern" "$two_pid"
    two=${line##* }
    [ "$one" != "$two" ] || fail "both hosts run instance $one"
    echo "two hosts started together: instances $one and $two"
    ;;
*)
    echo "net failures: unknown case '$case_name'"
    exit 2
    ;;
esac
exit 0
