/*
 * Converts whole files held in byte vectors to sounds and back. ReadWave and WriteWave handle
 * little-endian WAV data, while the stream and sound-data layouts are big-endian. BuildStream lays
 * out encoded channels, ParseStream takes them apart again, and DecodeStream turns the result into
 * interleaved samples that WriteWave can store. BuildSoundDataBlock writes the same channel
 * records and data, but one channel after the other instead of interleaved. The two parsers report
 * bad input through their return value and error text; the builders rely on the caller for a valid
 * channel count.
 */
#include "tools/adpcm/AudioFiles.h"

#include "core/cEndian.h"
#include "sdk/ai/AIWave.h"

#include <algorithm>
#include <cstring>

namespace
{
uint16_t LE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The high half is widened before the shift; as a promoted int, a half of 0x8000 or more would not
// fit after moving up 16 bits.
uint32_t LE32(const uint8_t* p)
{
    return uint32_t(LE16(p)) | uint32_t(LE16(p + 2)) << 16;
}

void PushBE32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    cStoreBE32(b, v);
    AdpcmAppend(out, b, 4);
}

void PushHeader(std::vector<uint8_t>& out, const AdpcmChannel& c)
{
    uint8_t header[AdpcmChannel::kHeaderBytes];
    c.StoreHeader(header);
    AdpcmAppend(out, header, sizeof(header));
}

// The channel's data padded with zero bytes to size.
std::vector<uint8_t> Padded(const AdpcmChannel& c, size_t size)
{
    // size must be at least the channel's own length, since resize would cut off anything beyond
    // it. Callers pass the longest channel's size or more.
    std::vector<uint8_t> data = c.data;
    data.resize(size, 0);
    return data;
}
} // namespace

bool ReadWave(const std::vector<uint8_t>& file, PcmSound* sound, std::string* error)
{
    // The RIFF length in bytes 4 to 7 is not used; chunks are bounded by the real file length.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    {
        *error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= file.size())
    {
        const uint8_t* chunk = file.data() + at;
        const uint32_t size = LE32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= file.size(), so the subtraction cannot wrap,
        // whereas body + size could where size_t has 32 bits.
        if (size > file.size() - body)
        {
            *error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            // The size test comes first because the fields read here and below reach to chunk +
            // 23. Format tag 1 is plain PCM, so the extensible tag is refused even for 16-bit
            // samples.
            if (size < 16 || LE16(chunk + 8) != 1 || LE16(chunk + 22) != 16)
            {
                *error = "only 16-bit PCM is taken";
                return false;
            }
            sound->channels = LE16(chunk + 10);
            sound->rate = LE32(chunk + 12);
            // This also keeps a zero count away from the division in the data branch.
            if (sound->channels != 1 && sound->channels != 2)
            {
                *error = "only mono and stereo are taken";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                *error = "the data comes before the format";
                return false;
            }
            // Rounds down to whole sample frames: 7 bytes of stereo are 3 samples, cut to 2, one
            // for each side.
            const size_t count = size / 2 / sound->channels * sound->channels;
            sound->samples.resize(count);
            for (size_t i = 0; i < count; ++i)
                sound->samples[i] = static_cast<int16_t>(LE16(file.data() + body + 2 * i));
            return true;
        }
        // RIFF chunks start on even offsets, so an odd size is followed by a pad byte: a 5-byte
        // body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    *error = "no data chunk";
    return false;
}

std::vector<uint8_t> WriteWave(const PcmSound& sound)
{
    // The WAV header takes the data length as 32 bits, so the samples must stay below 4 GiB.
    const uint32_t bytes = static_cast<uint32_t>(sound.samples.size() * 2);
    std::vector<uint8_t> out(kAIWaveHeaderSize + bytes);
    uint8_t header[kAIWaveHeaderSize];
    AIWaveHeader(header, sound.channels, sound.rate, bytes);
    std::memcpy(out.data(), header, sizeof(header));
    AIWaveStoreSamples(out.data() + kAIWaveHeaderSize, sound.samples.data(),
                       static_cast<uint32_t>(sound.samples.size()));
    return out;
}

// Needs one or two channels: any count but one takes the stereo path, which reads channels[0] and
// channels[1].
std::vector<uint8_t> BuildStream(const std::vector<AdpcmChannel>& channels)
{
    std::vector<uint8_t> out;
    if (channels.size() == 1)
    {
        PushBE32(out, static_cast<uint32_t>(channels[0].data.size()));
        PushHeader(out, channels[0]);
        AdpcmAppend(out, channels[0].data.data(), channels[0].data.size());
        return out;
    }
    const size_t longest = std::max(channels[0].data.size(), channels[1].data.size());
    // Both sides get the longer length rounded up to 16. With 24 and 40 bytes, size is (40 + 15) /
    // 16 * 16 = 48 and the header states 96.
    const size_t size = (longest + 15) / 16 * 16;
    const std::vector<uint8_t> left = Padded(channels[0], size);
    const std::vector<uint8_t> right = Padded(channels[1], size);
    PushBE32(out, static_cast<uint32_t>(2 * size));
    PushHeader(out, channels[0]);
    PushHeader(out, channels[1]);
    for (size_t at = 0; at < size; at += 16)
    {
        AdpcmAppend(out, left.data() + at, 16);
        AdpcmAppend(out, right.data() + at, 16);
    }
    return out;
}

bool ParseStream(const std::vector<uint8_t>& file, std::vector<AdpcmChannel>* channels, std::string* error)
{
    if (file.size() < 4)
    {
        *error = "shorter than a stream header";
        return false;
    }
    // 64-bit sums keep a data size near the 32-bit limit from wrapping into a false match.
    const uint64_t data = cLoadBE32(file.data());
    const uint64_t rest = file.size() - 4;
    uint32_t count = 0;
    // A file of 180 bytes stating 96 of data leaves 176 after the size word, which is 2 * 40 + 96,
    // so it is stereo. The two sums differ by one record, so at most one can match.
    for (uint32_t n : {1u, 2u})
        if (rest == n * uint64_t(AdpcmChannel::kHeaderBytes) + data)
            count = n;
    if (count == 0)
    {
        *error = "the file size fits neither one nor two channels";
        return false;
    }
    channels->assign(count, AdpcmChannel{});
    const uint8_t* p = file.data() + 4;
    for (uint32_t k = 0; k < count; ++k)
    {
        uint8_t header[AdpcmChannel::kHeaderBytes];
        // FromHeader takes an array of exactly this size, which a pointer into the file cannot
        // bind to.
        std::memcpy(header, p + k * AdpcmChannel::kHeaderBytes, sizeof(header));
        (*channels)[k] = AdpcmChannel::FromHeader(header);
    }
    const uint8_t* d = p + count * AdpcmChannel::kHeaderBytes;
    if (count == 1)
    {
        (*channels)[0].data.assign(d, d + data);
    }
    else
    {
        for (uint64_t at = 0; at < data; at += 16)
        {
            // Even blocks belong to the left, odd ones to the right. The last block may be short:
            // 40 bytes split into 16 left, 16 right and 8 left.
            AdpcmChannel& c = (*channels)[(at / 16) % 2];
            AdpcmAppend(c.data, d + at, static_cast<size_t>(std::min<uint64_t>(16, data - at)));
        }
    }
    // The file holds no sample count, so it comes from the whole frames, padding included: 48
    // bytes are 6 frames, or 84 samples.
    for (AdpcmChannel& c : *channels)
        c.samples = static_cast<uint32_t>(c.data.size() / AdpcmChannel::kFrameBytes * AdpcmChannel::kSamplesPerFrame);
    return true;
}

PcmSound DecodeStream(const std::vector<AdpcmChannel>& channels)
{
    PcmSound sound;
    sound.channels = static_cast<uint32_t>(channels.size());
    std::vector<std::vector<int16_t>> decoded;
    size_t length = 0;
    for (const AdpcmChannel& c : channels)
    {
        decoded.push_back(AdpcmDecode(c, c.data.data(), c.data.size(), c.samples));
        length = std::max(length, decoded.back().size());
    }
    // Zeros first, so a shorter channel ends in silence. The rate keeps its default, as a stream
    // carries none.
    sound.samples.assign(length * channels.size(), 0);
    for (size_t k = 0; k < decoded.size(); ++k)
        for (size_t i = 0; i < decoded[k].size(); ++i)
            sound.samples[i * channels.size() + k] = decoded[k][i];
    return sound;
}

std::vector<uint8_t> BuildSoundDataBlock(uint32_t offset, const std::vector<AdpcmChannel>& channels, bool streamed)
{
    std::vector<uint8_t> out;
    PushBE32(out, 0); // head word
    PushBE32(out, 0); // end offset, set below
    PushBE32(out, 1); // version
    out.push_back(1); // platform data follows
    // An empty channel list gives the same flag-only block as a streamed sound.
    if (!streamed && !channels.empty())
    {
        size_t size = 0;
        uint32_t samples = 0;
        for (const AdpcmChannel& c : channels)
        {
            size = std::max(size, c.data.size());
            samples = std::max(samples, c.samples);
        }
        PushBE32(out, static_cast<uint32_t>(size));
        // The address of the last sample's nibble: 15 samples give index 14, nibble 18. The test
        // for zero keeps samples - 1 from wrapping.
        PushBE32(out, samples ? AdpcmNibbleOfSample(samples - 1) : 0);
        out.push_back(channels.size() > 1 ? 1 : 0);
        for (size_t k = 0; k < channels.size() && k < 2; ++k)
        {
            PushHeader(out, channels[k]);
            const std::vector<uint8_t> data = Padded(channels[k], size);
            AdpcmAppend(out, data.data(), data.size());
        }
    }
    out.resize((out.size() + 3) / 4 * 4, 0);
    // Must run after the padding and before the trailer is pushed, so that it points at the
    // trailer. A streamed block at offset 24 grows from 13 to 16 bytes and stores 40.
    cStoreBE32(out.data() + 4, offset + static_cast<uint32_t>(out.size()));
    PushBE32(out, 0); // trailer
    return out;
}
