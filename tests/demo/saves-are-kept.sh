#!/bin/bash
# The demo's save is never lost: a save the run cannot read is named and
# kept, and every save failure is said in words.
#
# usage: saves-are-kept.sh GAME DISC WORK CASE
#
# CASE base makes, under WORK/base, a flash folder whose save slot 0 holds
# Runs 2 (two plain manual runs of the demo on a copy of DISC without its
# health-and-safety pages); the other cases copy that folder, spoil it or
# fault the flash, and run the demo once, 400 map frames (the save comes at
# about frame 370):
#   read-faults  the load's open or reads fail or stop short
#   damaged      a byte of the save flipped, the save cut short or emptied
#   unreadable   the save file has no read permission
#   cut-write    the save's data write stops after 64 bytes
#   folder       the save file replaced by a folder
#   read-only    the save's folder has no write permission
#   flash-start  the flash cannot start
# and CASE guest joins a host with a second process (two-peers-join.sh).
# Each prints "CASE: N runs as promised" when every run did.
set -u
game=$1
disc=$2
work=$3
case=$4
status=0
save_path=title/00010000/00000001/data/10000000.SAV

fail() {
    echo "$case: $*"
    status=1
}

# Runs the demo on the flash folder $1 with further host options; its
# standard output in $out.txt, its standard error in $out.err, its exit
# code in $code.
run() {
    local flash=$1
    shift
    "$game" --disc "$work/disc" --flash "$flash" --retrace manual --frames 400 "$@" > "$out.txt" 2> "$out.err"
    code=$?
}

# The summary's save field of the last run.
save_value() {
    sed -n 's/^summary: .*, save value \([^,]*\).*/\1/p' "$out.txt"
}

# Copies the base flash into a fresh folder for one run named $1; the run's
# files are $out.*, the flash $flash and the save $save.
fresh() {
    out=$work/$case/$1
    flash=$out-flash
    save=$flash/$save_path
    rm -rf "$flash"
    cp -r "$work/base/flash" "$flash"
}

# The run named $1 found the save unusable for the reason $2 (a fixed
# text), kept it byte for byte (as $out.before holds it), refused to save
# over it and says it stored nothing.
expect_kept() {
    local name=$1 reason=$2
    [ "$code" -eq 0 ] || fail "$name: the run ended with $code"
    grep -qF -- "save game: slot 0 in $save cannot be used: $reason; it is kept" "$out.err" ||
        fail "$name: standard error does not name the save with '$reason'"
    grep -qF -- "save game: save failed, status 10 (the file exists): slot 0 not written to $save" "$out.err" ||
        fail "$name: standard error does not say the save over it was refused"
    grep -qF "save game: saved slot" "$out.txt" && fail "$name: a save was written"
    cmp -s "$out.before" "$save" || fail "$name: the save changed"
    [ "$(save_value)" = none ] || fail "$name: the summary says save value '$(save_value)', not none"
    runs=$((runs + 1))
}

runs=0
mkdir -p "$work/$case"
case $case in
base)
    rm -rf "$work/disc" "$work/base"
    cp -r "$disc" "$work/disc" || exit 1
    rm -rf "$work/disc/Warning"
    mkdir -p "$work/base"
    for n in 1 2; do
        out=$work/base/run$n
        run "$work/base/flash"
        [ "$code" -eq 0 ] || fail "run $n ended with $code"
        [ "$(save_value)" = "$n" ] || fail "run $n ends with save value '$(save_value)', not $n"
        runs=$((runs + 1))
    done
    ;;
read-faults)
    # The banner's rewrite at start-up opens a file first: the load's open
    # is the second, its reads the header and four pieces of data.
    for fault in read:1:-1 read:2:-1 read:3:-1 read:4:-1 read:1:0 read:2:16 open:2:-1; do
        fresh "${fault//:/_}"
        cp "$save" "$out.before"
        run "$flash" --flash-fault "$fault"
        case $fault in
        read:1:0) reason="reading it stopped after 0 of its 32 header bytes" ;;
        read:2:16) reason="reading it stopped after 16 of its 114688 data bytes" ;;
        read:1:*) reason="reading its header: no access" ;;
        open:*) reason="opening it: no access" ;;
        *) reason="reading its data: no access" ;;
        esac
        expect_kept "$fault" "$reason"
    done
    ;;
damaged)
    size=$(stat -c %s "$work/base/flash/$save_path")
    for at in 0 10 63 2000 $((size - 1)); do
        fresh "flip-$at"
        byte=$(od -An -tu1 -j "$at" -N1 "$save" | tr -d ' ')
        printf "\\$(printf %03o $((byte ^ 0xFF)))" | dd of="$save" bs=1 seek="$at" conv=notrunc 2> /dev/null
        cp "$save" "$out.before"
        run "$flash"
        # Byte 10 lies in the header's data size.
        if [ "$at" -eq 10 ]; then
            expect_kept "byte $at flipped" "size mismatch: its header gives 81664 bytes of data, 114688 are read"
        else
            expect_kept "byte $at flipped" "checksum mismatch"
        fi
    done
    for length in 57360 31 114719 0; do
        fresh "cut-$length"
        truncate -s "$length" "$save"
        cp "$save" "$out.before"
        run "$flash"
        if [ "$length" -lt 32 ]; then
            expect_kept "cut to $length bytes" "reading it stopped after $length of its 32 header bytes"
        else
            expect_kept "cut to $length bytes" "reading it stopped after $((length - 32)) of its 114688 data bytes"
        fi
    done
    ;;
unreadable)
    fresh mode-000
    chmod 000 "$save"
    cp "$work/base/flash/$save_path" "$out.before"
    run "$flash"
    chmod 644 "$save"
    expect_kept "mode 000" "opening it: no access"
    ;;
folder)
    # A folder where the save was: nothing to load, nothing saved over it,
    # each run says so.
    fresh folder
    rm "$save"
    mkdir "$save"
    for n in 1 2; do
        run "$flash"
        [ "$code" -eq 0 ] || fail "run $n ended with $code"
        grep -qF -- "save game: slot 0 in $save cannot be used: opening it: no access; it is kept" "$out.err" ||
            fail "run $n does not name the folder"
        grep -qF -- "save game: save failed, status 10 (the file exists): slot 0 not written to $save" "$out.err" ||
            fail "run $n does not say its save failed"
        [ -d "$save" ] || fail "run $n replaced the folder"
        [ "$(save_value)" = none ] || fail "run $n ends with save value '$(save_value)', not none"
        runs=$((runs + 1))
    done
    ;;
read-only)
    # The save loads (Runs 2) and counts to 3, but cannot be replaced: the
    # summary tells what is stored, 2, and the save is as it was.
    fresh read-only
    cp "$save" "$out.before"
    chmod 555 "$(dirname "$save")"
    for n in 1 2; do
        run "$flash"
        [ "$code" -eq 0 ] || fail "run $n ended with $code"
        grep -qF -- "save game: save failed, status 1 (no access): slot 0 not written to $save: moving the new copy over the old one: no access; the file is as it was" "$out.err" ||
            fail "run $n does not say in words why its save failed"
        [ "$(save_value)" = 2 ] || fail "run $n ends with save value '$(save_value)', not 2"
        cmp -s "$out.before" "$save" || fail "run $n changed the save"
        runs=$((runs + 1))
    done
    chmod 755 "$(dirname "$save")"
    ;;
cut-write)
    # The banner's rewrite at start-up and the save's header are the first
    # two writes: the third, the save's data, stops after 64 bytes.
    fresh cut-write
    cp "$save" "$out.before"
    run "$flash" --flash-fault write:3:64
    [ "$code" -eq 0 ] || fail "the run ended with $code"
    grep -qF -- "save game: save failed, status 9 (read, write or other failure): slot 0 not written to $save: writing the data moved 64 of 32768 bytes; the file is as it was" "$out.err" ||
        fail "standard error does not say in words why the save failed"
    [ "$(save_value)" = 2 ] || fail "the summary says save value '$(save_value)', not the 2 that is stored"
    cmp -s "$out.before" "$save" || fail "the save changed"
    runs=$((runs + 1))
    ;;
flash-start)
    for fault in init:1:-1 gethomedir:1:-1; do
        out=$work/$case/${fault//:/_}
        "$game" --disc "$work/disc" --flash "$work/$case/flash" --retrace manual --frames 2 --flash-fault "$fault" \
            > "$out.txt" 2> "$out.err"
        code=$?
        [ "$code" -eq 255 ] || fail "$fault: the run ended with $code, not 255"
        case $fault in
        init:*) step="starting the flash" ;;
        *) step="finding the title's home folder" ;;
        esac
        grep -qF -- "start-up 9: flash failed: $step: no access (flash result -1); the flash folder is '$work/$case/flash'" "$out.err" ||
            fail "$fault: standard error does not name the flash"
        grep -q "start-up 9: video failed" "$out.txt" "$out.err" && fail "$fault: the video is blamed"
        runs=$((runs + 1))
    done
    ;;
guest)
    # A guest connected to a host saves nothing (saving is the host's), and
    # its summary says that it stored nothing.
    rm -rf "$work/$case"
    "$(dirname "$0")/../network/two-peers-join.sh" "$game" "$disc" "$work/$case" > "$work/$case.txt" 2>&1 ||
        { cat "$work/$case.txt"; fail "the two peers did not join"; }
    mkdir -p "$work/$case"
    client=$(grep 'summary:' "$work/$case/client.txt")
    [ -n "$client" ] || fail "the guest printed no summary"
    echo "$client" | grep -q ', save value none, ' || fail "the guest's summary says $(echo "$client" | grep -o 'save value [^,]*')"
    [ -z "$(find "$work/$case/flash-b" -name '*.SAV' 2> /dev/null)" ] || fail "the guest wrote a save"
    runs=$((runs + 1))
    ;;
*)
    echo "saves-are-kept.sh: unknown case '$case'"
    exit 2
    ;;
esac

if [ $status -ne 0 ]; then
    for f in "$work/$case"/*.txt "$work/$case"/*.err "$work"/base/*.txt; do
        [ -e "$f" ] || continue
        echo "--- $f"
        grep -E "save game:|checkpoint:|summary:|start-up|game:" "$f" | cut -c1-400
    done
    exit 1
fi
echo "$case: $runs runs as promised"
