/*
 * Decodes one movie frame's data at a time: a JPEG picture into three tiled planes, and an ADPCM
 * block into interleaved stereo. The video path compares the picture's own header with the size
 * the caller expects before the decoder writes to the planes, then reorders each plane in place.
 * It needs an earlier successful THPInit, which makes the one decoder handle kept here; the audio
 * path uses no handle and keeps its state in a local for each channel.
 */
#include "sdk/thp/THP.h"

#include "sdk/ax/AX.h"

#include <turbojpeg.h>

#include <cstring>

namespace
{
tjhandle s_decoder = nullptr;

// The casts come before the shifts: a byte promotes to signed int, where a top byte of 128 or more
// shifted by 24 would reach the sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Rearranges a plane decoded row after row into 8 x 4 tiles, in place: a
// band of four rows holds the same bytes in either layout, so each band is
// copied aside and written back tile by tile. width is a multiple of 8,
// height of 4, width at most kTHPMaxSide.
void TilePlane(uint8_t* plane, uint32_t width, uint32_t height)
{
    uint8_t band[4 * kTHPMaxSide];
    const uint32_t bandBytes = 4 * width;
    for (uint32_t y = 0; y < height; y += 4)
    {
        uint8_t* at = plane + size_t(y) * width;
        std::memcpy(band, at, bandBytes);
        // The target runs straight through the band while the source jumps a row each time: at
        // width 16 the second tile takes its rows from band offsets 8, 24, 40 and 56.
        for (uint32_t x = 0; x < width; x += 8)
            for (uint32_t row = 0; row < 4; ++row, at += 8)
                std::memcpy(at, band + row * width + x, 8);
    }
}
} // namespace

bool THPInit()
{
    if (!s_decoder)
        s_decoder = tjInitDecompress();
    return s_decoder != nullptr;
}

bool THPVideoDecode(const void* data, uint32_t bytes, uint32_t width, uint32_t height, void* y, void* u, void* v,
                    void*)
{
    if (!s_decoder || !data || bytes == 0 || !THPVideoSizeFits(width, height))
        return false;
    auto* jpeg = static_cast<const unsigned char*>(data);
    int w = 0, h = 0, subsampling = -1, colourspace = -1;
    if (tjDecompressHeader3(s_decoder, jpeg, bytes, &w, &h, &subsampling, &colourspace) != 0)
        return false;
    if (w != int(width) || h != int(height) || subsampling != TJSAMP_420)
        return false;
    unsigned char* planes[3] = {static_cast<unsigned char*>(y), static_cast<unsigned char*>(u),
                                static_cast<unsigned char*>(v)};
    // Rows are packed without padding, as TilePlane expects.
    int strides[3] = {w, w / 2, w / 2};
    // Any warning (a cut or damaged stream) counts as a failure.
    if (tjDecompressToYUVPlanes(s_decoder, jpeg, bytes, planes, w, strides, h, TJFLAG_STOPONWARNING) != 0)
        return false;
    TilePlane(planes[0], width, height);
    TilePlane(planes[1], width / 2, height / 2);
    TilePlane(planes[2], width / 2, height / 2);
    return true;
}

uint32_t THPAudioDecode(int16_t* out, const void* data, uint32_t bytes, uint32_t channels, uint32_t maxSamples)
{
    if (!out || !data || channels < 1 || channels > 2)
        return 0;
    const uint64_t header = THPAudioHeaderSize(channels);
    if (bytes < header)
        return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint64_t channelBytes = U32(p);
    const uint32_t samples = U32(p + 4);
    // The sums are 64-bit, so a huge size field cannot wrap past the test. Only whole frames
    // count, 14 samples per 8 bytes: 20 bytes a channel allow 28 samples.
    if (samples == 0 || samples > maxSamples || header + channelBytes * channels > bytes ||
        uint64_t(samples) > channelBytes / 8 * 14)
        return 0;
    for (uint32_t c = 0; c < channels; ++c)
    {
        AXPBADPCM adpcm{};
        const uint8_t* coefs = p + 8 + c * 32;
        for (int i = 0; i < 16; ++i)
            adpcm.a[i / 2][i % 2] = U16(coefs + i * 2);
        // The histories follow the coefficients of all channels: in stereo the second one is at
        // byte 76 and the frames start at 80.
        const uint8_t* history = p + 8 + channels * 32 + c * 4;
        adpcm.yn1 = U16(history);
        adpcm.yn2 = U16(history + 2);
        const uint8_t* frames = p + header + c * channelBytes;
        for (uint32_t s = 0; s < samples; ++s)
        {
            // Byte 0 of a frame is its header, then come two samples a byte, high half first.
            // Sample 30 is in the frame at byte 16, in the high half of its byte 2.
            const uint8_t* frame = frames + (s / 14) * 8;
            const uint32_t at = s % 14;
            if (at == 0)
                adpcm.pred_scale = frame[0];
            const uint8_t byte = frame[1 + at / 2];
            const int16_t sample = AXDecodeAdpcmSample(at % 2 ? byte & 15 : byte >> 4, adpcm);
            if (channels == 1)
                out[s * 2] = out[s * 2 + 1] = sample;
            else
                out[s * 2 + c] = sample;
        }
    }
    return samples;
}
