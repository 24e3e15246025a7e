#pragma once
// What the end-of-run summary says of the game's network input that this
// peer did not apply, in two counts with one line a reason:
// - dropped: input refused as malformed or not allowed, none of which an
//   honest peer sends: the network layer's refused input (and its own
//   messages too large to send), messages of a kind the sender may not
//   send, and entity records the receivers refused (a state or destroy from
//   a peer that does not own the entity, a key naming an object of another
//   class, a value that is not finite, out of range or not plain, a path
//   record naming a path its entity does not hold);
// - skipped: well-formed messages that came while the map could not take
//   them (loading or not running, or a full-screen cinematic playing), as an
//   honest peer's messages in flight do when a map ends or such a cinematic
//   starts.
// The receivers themselves stay silent; only this report speaks.
#include <cstdint>
#include <cstdio>

class gcNetDropReport
{
public:
    gcNetDropReport() = delete;

    // The summary's `net dropped`.
    static uint64_t GetDropped();
    // The summary's `net skipped`.
    static uint64_t GetSkipped();
    // One line a reason that counted something: "network: dropped N: WORDS"
    // for each reason of the dropped count, then "network: skipped N: WORDS".
    static void WriteLines(std::FILE* out);
};
