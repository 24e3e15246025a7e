#!/bin/bash
# Two game processes on this machine join one game over UDP on 127.0.0.1.
#
# usage: two-peers-join.sh GAME DISC WORK [PLAYERS [HOST_IN]]
#
# With PLAYERS, both summaries must count at least that many players (slots
# that held an entity); with HOST_IN, the host must have received at least
# that many game messages.
#
# A host starts on a free port (--net-port 0 reports it), a client connects
# to that port and runs 300 map frames; once the host has said that its
# guest left, the host's power button is pressed (SIGINT). Both run on a copy of DISC without its health-and-safety
# pages. Each peer has its own flash folder under WORK, where
# their outputs are kept too. Every wait is bounded, so a peer that hangs
# fails the run within a minute, and both processes are always ended.
set -u
game=$1
disc=$2
work=$3
min_players=${4:-}
min_host_in=${5:-}
limit=${TWO_PEERS_LIMIT:-60}
for bound in "$min_players" "$min_host_in"; do
    case $bound in
    '' | [0-9] | [1-9][0-9] | [1-9][0-9][0-9]) ;;
    *) echo "two peers: '$bound' is not a count from 0 to 999"; exit 2 ;;
    esac
done

rm -rf "$work"
mkdir -p "$work"
# A copy of the disc without the health-and-safety pages, so that start-up
# does not hold on them.
cp -r "$disc" "$work/disc" || exit 1
rm -rf "$work/disc/Warning"
disc=$work/disc
host_out=$work/host.txt
client_out=$work/client.txt
host_pid=
client_pid=

end_peers() {
    for pid in $client_pid $host_pid; do
        kill -KILL "$pid" 2> /dev/null
    done
}
trap end_peers EXIT

fail() {
    echo "two peers: $*"
    for out in "$host_out" "$client_out"; do
        [ -e "$out" ] && { echo "--- $out"; cat "$out"; }
    done
    exit 1
}

# Waits up to the limit for pid to end; its exit code in $code.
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

start=$(date +%s%N)
"$game" --disc "$disc" --flash "$work/flash-a" --retrace real --net-port 0 /server > "$host_out" 2>&1 &
host_pid=$!

port=
ticks=0
while [ -z "$port" ]; do
    port=$(sed -n 's/^network: game port \([0-9][0-9]*\)$/\1/p' "$host_out" | head -1)
    [ -n "$port" ] && break
    kill -0 "$host_pid" 2> /dev/null || fail "the host ended before it reported its port"
    [ $ticks -ge $((limit * 10)) ] && fail "the host reported no port within $limit seconds"
    sleep 0.1
    ticks=$((ticks + 1))
done

"$game" --disc "$disc" --flash "$work/flash-b" --retrace real --net-port "$port" --frames 300 \
    /connect=127.0.0.1 > "$client_out" 2>&1 &
client_pid=$!
wait_for_exit "$client_pid" client
client_code=$code
client_pid=

# The client's end closes its connection: the host says so before its last
# frame.
ticks=0
until grep -q '^network: guest 1 left' "$host_out"; do
    kill -0 "$host_pid" 2> /dev/null || fail "the host ended before it said its guest left"
    [ $ticks -ge $((limit * 10)) ] && fail "the host did not say within $limit seconds that its guest left"
    sleep 0.1
    ticks=$((ticks + 1))
done
kill -INT "$host_pid" 2> /dev/null
wait_for_exit "$host_pid" host
host_code=$code
host_pid=
end=$(date +%s%N)

echo "host exit $host_code, client exit $client_code after $(( (end - start) / 1000000 )) ms"
for who in host client; do
    out=$work/$who.txt
    echo "$who: $(grep -E '^(network: |loaded map )' "$out" | tr '\n' ';')"
    echo "$who: $(grep 'summary:' "$out" | grep -o 'net peers.*')"
done

[ "$host_code" -eq 0 ] || fail "the host ended with $host_code"
[ "$client_code" -eq 0 ] || fail "the client ended with $client_code"
grep -q '^network: connected as client 1$' "$client_out" || fail "the client was not connected as client 1"
grep -q '^network: guest 1 joined$' "$host_out" || fail "the host did not say that its guest joined"
grep -q 'loaded map 0000000200000001' "$client_out" || fail "the client did not load the host's map"
for who in host client; do
    out=$work/$who.txt
    summary=$(grep 'summary:' "$out")
    [ -n "$summary" ] || fail "the $who printed no summary"
    echo "$summary" | grep -Eq ', net in [1-9][0-9]*, ' || fail "the $who received no game message"
    echo "$summary" | grep -Eq ', net dropped 0($|[^0-9])' || fail "the $who dropped input"
done
# Peers at the last frame: the client still had its host; the host's guest
# had left.
grep 'summary:' "$client_out" | grep -q ', net peers 1, ' || fail "the client did not end with one peer"
grep 'summary:' "$host_out" | grep -q ', net peers 0, ' || fail "the host did not end with no peer"
host_instance=$(sed -n 's/^network: map 0000000200000001 instance \([0-9]*\)$/\1/p' "$host_out" | head -1)
client_instance=$(sed -n 's/^network: map 0000000200000001 instance \([0-9]*\)$/\1/p' "$client_out" | tail -1)
[ -n "$host_instance" ] || fail "the host reported no map instance"
[ "$host_instance" = "$client_instance" ] || fail "the client ran instance '$client_instance', the host $host_instance"
echo "two peers joined map 0000000200000001 instance $host_instance"
[ -z "$min_players" ] && exit 0
host_summary=$(grep 'summary:' "$host_out")
client_summary=$(grep 'summary:' "$client_out")
host_players=$(echo "$host_summary" | sed -n 's/.*, players \([0-9][0-9]*\).*/\1/p')
client_players=$(echo "$client_summary" | sed -n 's/.*, players \([0-9][0-9]*\).*/\1/p')
host_in=$(echo "$host_summary" | sed -n 's/.*, net in \([0-9][0-9]*\),.*/\1/p')
[ -n "$host_players" ] && [ -n "$client_players" ] || fail "a summary has no players field"
[ "$host_players" -ge "$min_players" ] || fail "the host counted $host_players players, fewer than $min_players"
[ "$client_players" -ge "$min_players" ] || fail "the client counted $client_players players, fewer than $min_players"
[ -z "$min_host_in" ] || [ "$host_in" -ge "$min_host_in" ] ||
    fail "the host received $host_in game messages, fewer than $min_host_in"
echo "two peers played: host players $host_players, client players $client_players, host net in $host_in"
