#!/bin/bash
# Two game processes on this machine join one game over UDP on 127.0.0.1,
# and play it: each sees the other's player walk.
#
# usage: two-peers-join.sh GAME DISC WORK [PLAYERS [HOST_IN]]
#
# With PLAYERS, both summaries must count at least that many players (slots
# that held an entity); with HOST_IN, the host must have received at least
# that many game messages.
#
# A host starts on a free port (--net-port 0 reports it) and a client
# connects to that port, capturing every CAPTURE_EVERY-th shown frame (3 by
# default); once the play below is over, the client's power button is pressed
# (SIGINT), and once the host has said that its guest left, the host's. Both
# run on a copy of DISC without its health-and-safety pages.
# Each peer has its own flash folder under WORK, where their outputs and the
# client's pictures are kept too. Every wait is bounded, so a peer that hangs
# fails the run within a minute, and both processes are always ended.
#
# The play, by the controller scripts written here (times are each
# process's own, from its start; the client starts a moment after the host):
# the client's stick walks its guest (the player entity the host's joining
# script gives it) straight ahead for six seconds, and some seconds later the
# host's stick walks the walker (the host's player 0) straight ahead for
# seven, while the client runs on. A straight walk sums to the same length
# however often a peer samples it. Then:
# - the client reports the end of its initial entity update (its
#   "OnInitialNetUpdateComplete" ran);
# - the client's summary reports the walker's walk within 5 % of the host's
#   (`player walked D`), and the walk is a real one;
# - the client's guest walked by its stick (`guest walked D`, D at least
#   0.01: a sanitizer build on a loaded machine may run few map frames in the
#   stick's seconds, while it loads a region),
#   and the host saw it walk as far (at least 95 % of D; the host carries a
#   walk on between a slow sender's updates) and stop where the client has
#   it (`by X Y Z` within 5 % of D, or 5 cm, of the client's own);
# - the bodies the host simulates (the falling boxes) stand on the client
#   where the host has them: both summaries count the same entities moved
#   by bodies (`body entities N at X Y Z`, their mean position), at least
#   one, within 5 cm;
# - in every whole second of the walker's walk (on the wall clock) in which
#   the client captured pictures (at least one), some picture differs from
#   the one before it: a still picture, or one that changes only with a
#   region swap, does not. (A sanitizer build on a loaded machine may capture
#   nothing in some seconds, while it loads a region: those are passed over.)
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

# wait_for_exit PID WHO: bounded by $limit, exit code in $code.
. "$(dirname "$0")/wait-for-exit.sh"

capture_every=${CAPTURE_EVERY:-3}
guest_from=10000
guest_walk=6000
walk_from=20000
walk_ms=7000
# The client ends this long after the host started: the host's remotes start
# some seconds after the process, and a sanitizer build on a loaded machine
# may spend seconds loading a region before it takes the last updates.
client_end_ms=$((walk_from + walk_ms + 15000))
cat > "$work/host-input.txt" << EOF
0 0 connect nunchuk
$walk_from 0 stick left 0 1
$((walk_from + walk_ms)) 0 stick left 0 0
EOF
cat > "$work/client-input.txt" << EOF
0 0 connect nunchuk
$guest_from 0 stick left 0 1
$((guest_from + guest_walk)) 0 stick left 0 0
EOF
pictures=$work/client-frames

start=$(date +%s%N)
"$game" --disc "$disc" --flash "$work/flash-a" --retrace real --input "$work/host-input.txt" --net-port 0 /server \
    > "$host_out" 2>&1 &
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

"$game" --disc "$disc" --flash "$work/flash-b" --retrace real --input "$work/client-input.txt" \
    --capture "$pictures" --capture-every "$capture_every" --net-port "$port" /connect=127.0.0.1 \
    > "$client_out" 2>&1 &
client_pid=$!
while [ $((($(date +%s%N) - start) / 1000000)) -lt "$client_end_ms" ]; do
    kill -0 "$client_pid" 2> /dev/null || break
    sleep 0.2
done
kill -INT "$client_pid" 2> /dev/null
wait_for_exit "$client_pid" client
client_code=$code
client_pid=

# The client's end closes its connection: the host says so before its last
# frame. Its summary counts the peers of the last frame it counts, and it
# counts none once its power button is pressed: it is given two seconds after
# saying so, so that a slow build (a frame longer than this loop's poll)
# counts a frame without its guest before the press.
ticks=0
until grep -q '^network: guest 1 left' "$host_out"; do
    kill -0 "$host_pid" 2> /dev/null || fail "the host ended before it said its guest left"
    [ $ticks -ge $((limit * 10)) ] && fail "the host did not say within $limit seconds that its guest left"
    sleep 0.1
    ticks=$((ticks + 1))
done
sleep 2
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

# The play.
host_summary=$(grep 'summary:' "$host_out")
client_summary=$(grep 'summary:' "$client_out")
grep -q '^network: initial entity update complete$' "$client_out" ||
    fail "the client's initial entity update did not complete"
field() { echo "$1" | sed -n "s/.*, $2 \([0-9][0-9]*\.[0-9][0-9]\).*/\1/p"; }
host_walked=$(field "$host_summary" 'player walked')
client_walked=$(field "$client_summary" 'player walked')
host_guest=$(field "$host_summary" 'guest walked')
client_guest=$(field "$client_summary" 'guest walked')
[ -n "$host_walked" ] && [ -n "$client_walked" ] || fail "a summary has no player walked field"
[ -n "$host_guest" ] && [ -n "$client_guest" ] || fail "a summary has no guest walked field"
# within A B: A lies within 5 % of B.
within() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.05 * b) }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
at_least "$host_walked" 4 || fail "the host's walker walked only $host_walked"
within "$client_walked" "$host_walked" ||
    fail "the client saw the walker walk $client_walked, the host $host_walked"
at_least "$client_guest" 0.01 || fail "the client's guest walked only $client_guest"
at_least "$host_guest" "$(awk -v c="$client_guest" 'BEGIN { print 0.95 * c }')" ||
    fail "the host saw the guest walk only $host_guest, the client $client_guest"
by() { echo "$1" | sed -n "s/.*, $2 [0-9.]* by \([-0-9.]* [-0-9.]* [-0-9.]*\).*/\1/p"; }
host_guest_by=$(by "$host_summary" 'guest walked')
client_guest_by=$(by "$client_summary" 'guest walked')
awk -v h="$host_guest_by" -v c="$client_guest_by" -v l="$client_guest" 'BEGIN {
    split(h, a, " "); split(c, b, " ")
    t = 0.05 * l; if (t < 0.05) t = 0.05
    for (i = 1; i <= 3; i++) { d = a[i] - b[i]; if (d < 0) d = -d; if (d > t) exit 1 }
}' || fail "the host's guest stopped at $host_guest_by from its start, the client's at $client_guest_by"
bodies() { echo "$1" | sed -n 's/.*, body entities \([0-9]*\) at \([-0-9.]* [-0-9.]* [-0-9.]*\).*/\1 \2/p'; }
host_bodies=$(bodies "$host_summary")
client_bodies=$(bodies "$client_summary")
[ -n "$host_bodies" ] && [ -n "$client_bodies" ] || fail "a summary has no body entities field"
awk -v h="$host_bodies" -v c="$client_bodies" 'BEGIN {
    split(h, a, " "); split(c, b, " ")
    if (a[1] < 1 || a[1] != b[1]) exit 1
    for (i = 2; i <= 4; i++) { d = a[i] - b[i]; if (d < 0) d = -d; if (d > 0.05) exit 1 }
}' || fail "the client's body entities ($client_bodies) do not stand where the host's do ($host_bodies)"
# Every whole second of the walk on the wall clock (its remotes start up to
# a second and a half after the host process), from the host's start, in
# which the client wrote pictures: some picture written in it differs from
# the one written before it.
first=$(((start / 1000000 + walk_from + 1500 + 999) / 1000))
last=$(((start / 1000000 + walk_from + walk_ms) / 1000))
count=0
previous=
declare -A captured changed
for picture in $(ls "$pictures" | sort); do
    count=$((count + 1))
    second=$(stat -c %Y "$pictures/$picture")
    captured[$second]=1
    if [ -n "$previous" ] && ! cmp -s "$pictures/$previous" "$pictures/$picture"; then
        changed[$second]=1
    fi
    previous=$picture
done
[ "$count" -gt 0 ] || fail "the client captured no picture"
still=
seen=0
for ((second = first; second < last; second++)); do
    [ -n "${captured[$second]:-}" ] || continue
    seen=$((seen + 1))
    [ -n "${changed[$second]:-}" ] || still="$still $((second * 1000 - start / 1000000))"
done
[ -z "$still" ] || fail "the client's pictures stood still in the seconds of the walk from (ms after the start):$still"
[ "$seen" -ge 1 ] || fail "the client captured no picture in the seconds of the walk"
echo "two peers played: the client saw the walker walk $client_walked (host $host_walked), the host saw the guest" \
    "walk $host_guest (client $client_guest), the bodies stand alike ($host_bodies), the client's pictures changed" \
    "in each of $seen seconds"
[ -z "$min_players" ] && exit 0
host_players=$(echo "$host_summary" | sed -n 's/.*, players \([0-9][0-9]*\).*/\1/p')
client_players=$(echo "$client_summary" | sed -n 's/.*, players \([0-9][0-9]*\).*/\1/p')
host_in=$(echo "$host_summary" | sed -n 's/.*, net in \([0-9][0-9]*\),.*/\1/p')
[ -n "$host_players" ] && [ -n "$client_players" ] || fail "a summary has no players field"
[ "$host_players" -ge "$min_players" ] || fail "the host counted $host_players players, fewer than $min_players"
[ "$client_players" -ge "$min_players" ] || fail "the client counted $client_players players, fewer than $min_players"
[ -z "$min_host_in" ] || [ "$host_in" -ge "$min_host_in" ] ||
    fail "the host received $host_in game messages, fewer than $min_host_in"
echo "two peers played and counted: host players $host_players, client players $client_players, host net in $host_in"
