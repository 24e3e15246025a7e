# Sourced by the drivers that run game processes: wait_for_exit PID WHO
# waits up to $limit seconds for PID to end and leaves its exit code in
# $code; past the limit it calls the driver's own fail.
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
