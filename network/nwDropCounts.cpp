/*
 * Keeps one running count per drop reason and sums them in two groups. The order of the enum
 * carries the grouping: reasons before kStaleUnreliable are refused input, that one and those
 * after it are protocol drops.
 */
#include "network/nwDropCounts.h"

uint64_t nwDropCounts::s_counts[nwDropCounts::kNumReasons] = {};

uint64_t nwDropCounts::GetRefusedInput()
{
    uint64_t sum = 0;
    for (int i = 0; i < kStaleUnreliable; ++i)
        sum += s_counts[i];
    return sum;
}

uint64_t nwDropCounts::GetProtocolDrops()
{
    uint64_t sum = 0;
    for (int i = kStaleUnreliable; i < kNumReasons; ++i)
        sum += s_counts[i];
    return sum;
}

const char* nwDropCounts::GetName(nwDropReason reason)
{
    // Indexed by the reason's value, so the names must stay in enum order; a reason added without
    // its name would leave a null entry at the end, which the range check below lets through.
    static const char* const kNames[kNumReasons] = {
        "packet too short",      "packet region lengths", "packet does not expand", "packet tail does not fit",
        "unknown section kind",  "section past packet",   "section not taken",      "reject error",          "block past packet",
        "frame past block",      "unregistered frame",    "no room for message",    "message payload short",
        "voice too long",        "peer list too long",    "message too large",      "connect check word",
        "reject from unknown sender", "connectionless from unknown sender", "connectionless check word",
        "datagram too long",     "connection accepted not asked for",
        "stale unreliable block", "duplicate reliable block", "out-of-order buffer full", "closed connection",
        "receive limit",
    };
    return reason >= 0 && reason < kNumReasons ? kNames[reason] : "";
}

void nwDropCounts::Reset()
{
    for (uint64_t& count : s_counts)
        count = 0;
}
