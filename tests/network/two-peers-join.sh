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
# client's pictures are kept too. Every wait is bounded (a minute, the
# client's play seven), and both processes are always ended.
#
# The play, by the controller scripts written here, begins once the host has
# sent its guest every entity and the client has had them all, and is timed
# in map frames (below): the host's stick walks the walker (the host's
# player 0) straight ahead, then the client's stick walks its guest (the
# player entity the host's joining script gives it) straight ahead. A
# straight walk sums to the same length however often a peer samples it.
# Then:
# - the client reports the end of its initial entity update (its
#   "OnInitialNetUpdateComplete" ran);
# - the client's summary reports the walker's walk within 5 % of the host's
#   (`player walked D`), and the walk is a real one (4 m or more);
# - the client's guest walked at least a metre by its stick (`guest walked
#   D by X Y Z`: D and the distance of X Y Z), and the host saw it walk as
#   far (at least 95 % of D; the host carries a walk on between a slow
#   sender's updates) and stop where the client has it (`by X Y Z` within
#   5 % of D, or 5 cm, of the client's own);
# - the bodies the host simulates (the falling boxes) stand on the client
#   where the host has them: both summaries count the same entities moved
#   by bodies (`body entities N at X Y Z`, their mean position), at least
#   one, within 5 cm;
# - the client draws on through the walker's walk: it captured at least one
#   picture in the shown frames from the walker's first step to its last on
#   the client (`player stepped in shown frames A to B` in its summary), and
#   the last of them differs from the picture before the first step. Its
#   camera follows its own guest, which stands apart from the walker's path:
#   the walker shows in its pictures only until that camera has turned to
#   the guest (about thirty of the client's frames into its map), and once
#   the camera rests behind the guest its pictures stand still while the
#   walker walks on out of sight. How many of the walk's frames come before
#   that rest depends on how fast the client makes them, so the pictures are
#   compared across the walk, not frame by frame. Counted in the client's
#   own frames, this holds however slowly a loaded client makes them (one
#   that makes a frame while the host makes thirty sees the walk in a few
#   frames, but in three at least: a correction is worked off over three).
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
# The play, by the controller scripts written here. Each peer's script clock
# stands still until the guest's initial entity update is complete (the
# host: it has sent its guest every entity; the client: it has had them
# all), then moves a frame's time (1/30 s) with each map frame, so that a
# slow peer plays it over as many map frames as a quick one. The host's
# stick walks the walker from its 45th frame (a slow client has the walker
# standing in its first frames of the play), for 180 frames (about 6 m).
# The client's stick walks its guest from its 105th frame, after the
# walker's walk on the wall clock unless the client makes more than 13
# frames a second (a capturing client makes fewer), for 45 frames (about
# 1.5 m), and the client runs on 15 frames more, so that its guest stops
# and the host hears it.
frame_ms=33.3667
walk_from=1500
walk_ms=6000
guest_from=3500
guest_walk=1500
guest_settle=500
host_ready='network: guest 1 has been sent every entity'
client_ready='network: initial entity update complete'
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

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The client's newest picture's shown-frame number (0 before its first).
newest_picture() {
    local newest
    newest=$(ls "$pictures" 2> /dev/null | sort | tail -1 | sed -n 's/^frame-0*\([0-9][0-9]*\)\.png$/\1/p')
    echo "${newest:-0}"
}
start=$(now_ms)
"$game" --disc "$disc" --flash "$work/flash-a" --retrace real --input "$work/host-input.txt" \
    --input-after "$host_ready" --net-port 0 /server > "$host_out" 2>&1 &
host_pid=$!

wait_for_port "$host_pid" "$host_out"

"$game" --disc "$disc" --flash "$work/flash-b" --retrace real --input "$work/client-input.txt" \
    --input-after "$client_ready" --capture "$pictures" --capture-every "$capture_every" \
    --net-port "$port" /connect=127.0.0.1 > "$client_out" 2>&1 &
client_pid=$!

# The play starts once both have said so; the moment the host's line is
# seen stands for its clock's start, and the client's newest picture when
# its line is seen for its clock's (each within a poll of it).
ready=
client_from=
ticks=0
until [ -n "$ready" ] && [ -n "$client_from" ]; do
    if [ -z "$ready" ] && grep -q "^$host_ready\$" "$host_out"; then
        ready=$(now_ms)
    fi
    if [ -z "$client_from" ] && grep -q "^$client_ready\$" "$client_out"; then
        client_from=$(newest_picture)
    fi
    [ -n "$ready" ] && [ -n "$client_from" ] && break
    kill -0 "$host_pid" 2> /dev/null || fail "the host ended before the play"
    kill -0 "$client_pid" 2> /dev/null || fail "the client ended before the play"
    [ $ticks -ge $((limit * 10)) ] &&
        fail "the host and client did not both complete the guest's initial entity update within $limit seconds"
    sleep 0.1
    ticks=$((ticks + 1))
done
echo "both peers ready $((ready - start)) ms after the host started, the client at its shown frame $client_from"
# The client runs until it has shown the frames of its play (and a picture
# a capture step later), bounded on the wall clock by seven times the limit:
# a capturing sanitizer build on a loaded machine makes one frame a second
# or fewer.
play_limit=$((limit * 7))
frame_of() {
    awk -v f="$client_from" -v ms="$1" -v t="$frame_ms" 'BEGIN { printf "%d", f + ms / t }'
}
client_end=$(($(frame_of $((guest_from + guest_walk + guest_settle))) + capture_every + 1))
deadline=$(($(now_ms) + play_limit * 1000))
while [ "$(newest_picture)" -lt "$client_end" ]; do
    kill -0 "$client_pid" 2> /dev/null || fail "the client ended before its play"
    [ "$(now_ms)" -ge "$deadline" ] &&
        fail "the client did not show frame $client_end within $play_limit seconds (it showed $(newest_picture))"
    sleep 0.1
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
end=$(now_ms)

echo "host exit $host_code, client exit $client_code after $((end - start)) ms"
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
by() { echo "$1" | sed -n "s/.*, $2 [0-9.]* by \([-0-9.]* [-0-9.]* [-0-9.]*\).*/\1/p"; }
host_guest_by=$(by "$host_summary" 'guest walked')
client_guest_by=$(by "$client_summary" 'guest walked')
# The guest walked at least a metre by its stick: as far along its path,
# and it stopped a metre or more from where it stood.
at_least "$client_guest" 1 || fail "the client's guest walked only $client_guest"
awk -v c="$client_guest_by" 'BEGIN { split(c, b, " "); exit !(b[1] * b[1] + b[2] * b[2] + b[3] * b[3] >= 1) }' ||
    fail "the client's guest stopped at $client_guest_by from its start, less than a metre"
at_least "$host_guest" "$(awk -v c="$client_guest" 'BEGIN { print 0.95 * c }')" ||
    fail "the host saw the guest walk only $host_guest, the client $client_guest"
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
# The client's pictures of the walker's walk: those of the shown frames from
# its first step to its last on the client (the client's summary says them).
# There is one at least, and the last of them differs from the last picture
# before the first step.
steps=$(echo "$client_summary" | sed -n 's/.*, player stepped in shown frames \([0-9]*\) to \([0-9]*\).*/\1 \2/p')
[ -n "$steps" ] || fail "the client's summary shows no step of the walker"
read -r step_first step_last <<< "$steps"
count=0
seen=0
before=
last=
for picture in $(ls "$pictures" | sort); do
    count=$((count + 1))
    number=$(echo "$picture" | sed -n 's/^frame-0*\([0-9][0-9]*\)\.png$/\1/p')
    [ -n "$number" ] || continue
    if [ "$number" -lt "$step_first" ]; then
        before=$picture
    elif [ "$number" -le "$step_last" ]; then
        seen=$((seen + 1))
        last=$picture
    fi
done
[ "$count" -gt 0 ] || fail "the client captured no picture"
[ "$seen" -ge 1 ] ||
    fail "the client captured no picture in the walker's walk (its shown frames $step_first to $step_last)"
[ -n "$before" ] || fail "the client captured no picture before the walker's first step (its shown frame $step_first)"
cmp -s "$pictures/$before" "$pictures/$last" &&
    fail "the client's pictures stood still across the walker's walk: $last is $before"
echo "two peers played: the client saw the walker walk $client_walked (host $host_walked), the host saw the guest" \
    "walk $host_guest (client $client_guest), the bodies stand alike ($host_bodies), the client's $seen pictures" \
    "of the walker's walk (its shown frames $step_first to $step_last) changed across it"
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
