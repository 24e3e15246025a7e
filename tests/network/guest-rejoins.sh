#!/bin/bash
# A host keeps its game while one guest leaves and another takes its slot:
# the second guest gets the map's entities and plays.
#
# usage: guest-rejoins.sh GAME DISC WORK
#
# On 127.0.0.1, a host starts on a free port; guest A connects, runs 150 map
# frames and ends by itself (its power button); once the host has said that
# guest 1 left, guest B connects to the same slot. B's controller script
# waits for its "network: initial entity update complete" and the host's for
# its second "network: guest 1 has been sent every entity" (after guest 1
# left); both then run in map frames (1/30 s each): the host's stick walks
# the walker straight ahead for 180 frames, B's walks B's guest straight
# ahead for 45. B ends after 360 map frames, the host once it has said that
# B left. All run on a copy of DISC without its health-and-safety pages, each
# with its own flash folder under WORK, where their outputs are kept. Every
# wait is bounded by a minute, and every process is always ended. Then:
# - all three end with exit 0 and `net dropped 0` (an honest game refuses no
#   input); A and B were connected as client 1 and the host said twice that
#   guest 1 joined and twice that it left;
# - B reports the end of its initial entity update;
# - B's summary has the walker's walk within 5 % of the host's (`player
#   walked D`, D 4 m or more) and ending where the host has it (`by X Y Z`
#   within 5 % of D, or 5 cm);
# - B's guest walked at least a metre by its stick (`guest walked D by X Y
#   Z`: D and the distance of X Y Z), and the host saw it walk as far (at
#   least 95 % of D) and stop where B has it (within 5 % of D, or 5 cm).
set -u
game=$1
disc=$2
work=$3
limit=${TWO_PEERS_LIMIT:-60}

rm -rf "$work"
mkdir -p "$work"
cp -r "$disc" "$work/disc" || exit 1
rm -rf "$work/disc/Warning"
disc=$work/disc
host_out=$work/host.txt
a_out=$work/guest-a.txt
b_out=$work/guest-b.txt
host_pid=
a_pid=
b_pid=

end_peers() {
    for pid in $b_pid $a_pid $host_pid; do
        kill -KILL "$pid" 2> /dev/null
    done
}
trap end_peers EXIT

fail() {
    echo "guest rejoins: $*"
    for out in "$host_out" "$a_out" "$b_out"; do
        [ -e "$out" ] && { echo "--- $out"; cat "$out"; }
    done
    exit 1
}

. "$(dirname "$0")/wait-for-exit.sh"

# wait_for_line FILE PATTERN COUNT PID WHAT: until FILE has COUNT lines
# matching PATTERN, while PID runs, bounded by $limit.
wait_for_line() {
    local ticks=0
    while [ "$(grep -c "$2" "$1")" -lt "$3" ]; do
        kill -0 "$4" 2> /dev/null || fail "the $5 ended first"
        [ $ticks -ge $((limit * 10)) ] && fail "not within $limit seconds: $5"
        sleep 0.1
        ticks=$((ticks + 1))
    done
}

walk_from=300
walk_ms=6000
guest_from=300
guest_walk=1500
b_frames=360
cat > "$work/host-input.txt" << EOF
0 0 connect nunchuk
$walk_from 0 stick left 0 1
$((walk_from + walk_ms)) 0 stick left 0 0
EOF
cat > "$work/b-input.txt" << EOF
0 0 connect nunchuk
$guest_from 0 stick left 0 1
$((guest_from + guest_walk)) 0 stick left 0 0
EOF

"$game" --disc "$disc" --flash "$work/flash-host" --retrace real --input "$work/host-input.txt" \
    --input-after 'network: guest 1 left' --input-after 'network: guest 1 has been sent every entity' \
    --net-port 0 /server > "$host_out" 2>&1 &
host_pid=$!
wait_for_port "$host_pid" "$host_out"

"$game" --disc "$disc" --flash "$work/flash-a" --retrace real --frames 150 --net-port "$port" \
    /connect=127.0.0.1 > "$a_out" 2>&1 &
a_pid=$!
wait_for_exit "$a_pid" "guest A"
a_code=$code
a_pid=
wait_for_line "$host_out" '^network: guest 1 left' 1 "$host_pid" "host said that guest A left"

"$game" --disc "$disc" --flash "$work/flash-b" --retrace real --input "$work/b-input.txt" \
    --input-after 'network: initial entity update complete' --frames "$b_frames" --net-port "$port" \
    /connect=127.0.0.1 > "$b_out" 2>&1 &
b_pid=$!
# B's frames are bounded by its --frames; a B that never gets its entities
# still ends by them.
ticks=0
while kill -0 "$b_pid" 2> /dev/null; do
    [ $ticks -ge $((limit * 20)) ] && fail "guest B did not end within $((limit * 2)) seconds"
    sleep 0.1
    ticks=$((ticks + 1))
done
wait "$b_pid"
b_code=$?
b_pid=
wait_for_line "$host_out" '^network: guest 1 left' 2 "$host_pid" "host said that guest B left"
# As in the two-peer driver: the host's last counted frame is one without
# its guest.
sleep 2
kill -INT "$host_pid" 2> /dev/null
wait_for_exit "$host_pid" host
host_code=$code
host_pid=

for who in host guest-a guest-b; do
    out=$work/$who.txt
    echo "$who: $(grep -E '^(network: |loaded map )' "$out" | tr '\n' ';')"
done
[ "$host_code" -eq 0 ] || fail "the host ended with $host_code"
[ "$a_code" -eq 0 ] || fail "guest A ended with $a_code"
[ "$b_code" -eq 0 ] || fail "guest B ended with $b_code"
for out in "$host_out" "$a_out" "$b_out"; do
    grep 'summary:' "$out" | grep -Eq ', net dropped 0($|[^0-9])' ||
        fail "$(basename "$out" .txt) dropped input (or printed no summary)"
done
for out in "$a_out" "$b_out"; do
    grep -q '^network: connected as client 1$' "$out" || fail "$(basename "$out" .txt) was not connected as client 1"
done
[ "$(grep -c '^network: guest 1 joined$' "$host_out")" -eq 2 ] || fail "the host did not say twice that guest 1 joined"
grep -q '^network: initial entity update complete$' "$b_out" ||
    fail "guest B's initial entity update did not complete"

host_summary=$(grep 'summary:' "$host_out")
b_summary=$(grep 'summary:' "$b_out")
[ -n "$host_summary" ] && [ -n "$b_summary" ] || fail "a summary is missing"
field() { echo "$1" | sed -n "s/.*, $2 \([0-9][0-9]*\.[0-9][0-9]\).*/\1/p"; }
by() { echo "$1" | sed -n "s/.*, $2 [0-9.]* by \([-0-9.]* [-0-9.]* [-0-9.]*\).*/\1/p"; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# same_end A B D: positions A and B (X Y Z) lie within 5 % of D, or 5 cm.
same_end() {
    awk -v h="$1" -v c="$2" -v l="$3" 'BEGIN {
        split(h, a, " "); split(c, b, " ")
        t = 0.05 * l; if (t < 0.05) t = 0.05
        for (i = 1; i <= 3; i++) { d = a[i] - b[i]; if (d < 0) d = -d; if (d > t) exit 1 }
    }'
}
host_walked=$(field "$host_summary" 'player walked')
b_walked=$(field "$b_summary" 'player walked')
host_guest=$(field "$host_summary" 'guest walked')
b_guest=$(field "$b_summary" 'guest walked')
[ -n "$host_walked" ] && [ -n "$b_walked" ] && [ -n "$host_guest" ] && [ -n "$b_guest" ] ||
    fail "a summary has no player or guest walked field"
at_least "$host_walked" 4 || fail "the host's walker walked only $host_walked"
awk -v a="$b_walked" -v b="$host_walked" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.05 * b) }' ||
    fail "guest B saw the walker walk $b_walked, the host $host_walked"
host_by=$(by "$host_summary" 'player walked')
b_by=$(by "$b_summary" 'player walked')
same_end "$host_by" "$b_by" "$host_walked" ||
    fail "the walker ended at $b_by from its start on guest B, at $host_by on the host"
at_least "$b_guest" 1 || fail "guest B's guest walked only $b_guest"
host_guest_by=$(by "$host_summary" 'guest walked')
b_guest_by=$(by "$b_summary" 'guest walked')
awk -v c="$b_guest_by" 'BEGIN { split(c, b, " "); exit !(b[1] * b[1] + b[2] * b[2] + b[3] * b[3] >= 1) }' ||
    fail "guest B's guest stopped at $b_guest_by from its start, less than a metre"
at_least "$host_guest" "$(awk -v c="$b_guest" 'BEGIN { print 0.95 * c }')" ||
    fail "the host saw guest B's guest walk only $host_guest, B $b_guest"
same_end "$host_guest_by" "$b_guest_by" "$b_guest" ||
    fail "the host's copy of B's guest stopped at $host_guest_by from its start, B's at $b_guest_by"
echo "a second guest played: it saw the walker walk $b_walked (host $host_walked) to $b_by ($host_by)," \
    "and the host saw its guest walk $host_guest (B $b_guest) to $host_guest_by ($b_guest_by)"
