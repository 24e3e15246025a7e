#pragma once
// LZF compression (liblzf's format) for the compressed file container and
// network packets.

class cLZF
{
public:
    // Compresses inLength bytes into out; answers the compressed length, or 0
    // when the result would not fit in outLimit bytes.
    static unsigned Compress(const void* in, unsigned inLength, void* out, unsigned outLimit);
    // Expands inLength bytes into out; answers the expanded length, or 0 when
    // the input is damaged or the result would not fit in outLimit bytes.
    static unsigned Decompress(const void* in, unsigned inLength, void* out, unsigned outLimit);
};
