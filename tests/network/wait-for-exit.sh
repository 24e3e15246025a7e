# Sourced by the drivers that run game processes: wait_for_exit PID WHO
# waits up to $limit seconds for PID to end and leaves its exit code in
# $code; wait_for_port PID FILE waits up to $limit seconds for the hosting
# game PID to report its free port in its output FILE and leaves it in
# $port. Past the limit, or when the host ends first, they call the
# driver's own fail.
wait_for_exit() {
    local pid=$1 who=$2 ticks=0
    while kill -0 "$pid" 2> /dev/null; do
        [ $ticks -ge $((limit * 10)) ] && fail "the $who did not end within $limit seconds"
        sleep 0.1
        ticks=$((ticks + 1))
    done
    wait "$pid"
    code=$?
}

wait_for_port() {
    local pid=$1 output=$2 ticks=0
    port=
    while [ -z "$port" ]; do
        port=$(sed -n 's/^network: game port \([0-9][0-9]*\)$/\1/p' "$output" | head -1)
        [ -n "$port" ] && break
        kill -0 "$pid" 2> /dev/null || fail "the host ended before it reported its port"
        [ $ticks -ge $((limit * 10)) ] && fail "the host reported no port within $limit seconds"
        sleep 0.1
        ticks=$((ticks + 1))
    done
}
