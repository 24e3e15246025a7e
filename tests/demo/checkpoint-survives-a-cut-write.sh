#!/bin/bash
# The demo's checkpoint outlives a write that a power cut stops.
#
# usage: checkpoint-survives-a-cut-write.sh GAME DISC WORK
#
# Three manual runs of 900 map frames on one fresh flash folder under WORK,
# on a copy of DISC without its health-and-safety pages:
#   1. plain: there is no save yet; the map counts its first run and saves
#      slot 0 (save value 1);
#   2. with the flash's third write cut to 64 bytes: the banner's rewrite at
#      start-up and the save's header go through, the save's data is cut.
#      The run restores run 1's save, counts to 2 and its save fails: its
#      summary tells what the flash holds, the 1 it loaded (save value 1);
#   3. plain: it restores run 1's save, which the cut write left whole, and
#      counts again (save value 2).
# Then the flash holds the banner and the profile's one save file, nothing
# left over from the cut write. Each run's output is kept under WORK.
set -u
game=$1
disc=$2
work=$3

rm -rf "$work"
mkdir -p "$work"
cp -r "$disc" "$work/disc" || exit 1
rm -rf "$work/disc/Warning"
flash=$work/flash
status=0

fail() {
    echo "checkpoint: $*"
    status=1
}

# Runs the demo once; its output in $work/run$1.txt. Further arguments are
# host options.
run() {
    local n=$1
    shift
    "$game" --disc "$work/disc" --flash "$flash" --retrace manual --frames 900 "$@" > "$work/run$n.txt" 2>&1
    local code=$?
    [ $code -eq 0 ] || fail "run $n ended with $code"
}

# Expects run n's output to hold the line (a fixed text).
holds() {
    grep -qF -- "$2" "$work/run$1.txt" || fail "run $1 does not print '$2'"
}
lacks() {
    ! grep -qF -- "$2" "$work/run$1.txt" || fail "run $1 prints '$2'"
}
# Expects the summary of run n to end its save field with value v.
save_value() {
    local got
    got=$(sed -n 's/^summary: .*, save value \([^,]*\).*/\1/p' "$work/run$1.txt")
    [ "$got" = "$2" ] || fail "run $1 ends with save value '$got', not $2"
}

run 1
holds 1 "save game: saved slot 0"
lacks 1 "checkpoint: restored buffer 0"
save_value 1 1

run 2 --flash-fault write:3:64
holds 2 "checkpoint: restored buffer 0"
holds 2 "save game: save failed"
lacks 2 "save game: saved slot"
save_value 2 1

run 3
holds 3 "checkpoint: restored buffer 0"
holds 3 "save game: saved slot 0"
save_value 3 2

# The flash: the banner and save slot 0 of profile slot 0, nothing else.
files=$(cd "$flash" && find . -type f | sort | tr '\n' ' ')
expected="./title/00010000/00000001/data/10000000.SAV ./title/00010000/00000001/data/banner.bin "
[ "$files" = "$expected" ] || fail "the flash holds '$files', not '$expected'"

if [ $status -ne 0 ]; then
    for n in 1 2 3; do
        echo "--- run $n"
        grep -E "checkpoint:|save game:|summary:|game:" "$work/run$n.txt"
    done
    exit 1
fi
for n in 1 2 3; do
    echo "run $n: $(grep -E "checkpoint: restored|save game: (saved|save failed)" "$work/run$n.txt" | tr '\n' ';')" \
        "$(grep -o 'save value [^,]*' "$work/run$n.txt")"
done
echo "the checkpoint survives a cut write"
