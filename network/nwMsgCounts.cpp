/*
 * Holds the message counters per type id and resets them to zero.
 */
#include "network/nwMsgCounts.h"

uint64_t nwMsgCounts::s_sent[nwMsgCounts::kNumIds] = {};
uint64_t nwMsgCounts::s_received[nwMsgCounts::kNumIds] = {};

void nwMsgCounts::Reset()
{
    for (unsigned id = 0; id < kNumIds; ++id)
        s_sent[id] = s_received[id] = 0;
}
