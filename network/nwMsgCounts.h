#pragma once
// How many messages of each type id the connections took to send (queued
// once per connection) and handed to their readers (received whole, before
// the reader's own checks). The layer runs on the main thread only, so the
// counts are plain.
#include <cstdint>

class nwMsgCounts
{
public:
    static void CountSent(unsigned id)
    {
        if (id < kNumIds)
            ++s_sent[id];
    }
    static void CountReceived(unsigned id)
    {
        if (id < kNumIds)
            ++s_received[id];
    }
    // 0 for ids of 64 or more.
    static uint64_t GetSent(unsigned id) { return id < kNumIds ? s_sent[id] : 0; }
    static uint64_t GetReceived(unsigned id) { return id < kNumIds ? s_received[id] : 0; }
    static void Reset();

private:
    static constexpr unsigned kNumIds = 64;
    static uint64_t s_sent[kNumIds];
    static uint64_t s_received[kNumIds];
};
