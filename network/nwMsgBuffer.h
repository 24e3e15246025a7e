#pragma once
// The arena a received message is built in: 1200 bytes and the count of
// bytes used. It holds one message at a time and frees nothing.
#include <cstdint>

class nwMsgBuffer
{
public:
    static constexpr int kSize = 1200;

    // Room for size bytes at the first address past the used bytes that is
    // a multiple of align (at least 4); null, with nothing taken, when that
    // room would pass the end of the arena.
    void* Malloc(unsigned long size, int align);
    int GetUsed() const { return m_nUsed; }

private:
    alignas(16) uint8_t m_data[kSize];
    int32_t m_nUsed = 0;
};
