/*
 * Builds a THP movie in memory from pictures and an optional sound, then writes it to a host file.
 * PackMovieFile loads and parses the inputs into a MovieSource and hands it to BuildMovie, which
 * checks sizes and rates, encodes the picture and sound share of each frame, and lays out header,
 * component list and frames. Frames are finished first and the header last, because the header and
 * the frames' own links need sizes known only once each frame is padded. Numbers go out big-endian
 * through Put32 and Set32.
 */
#include "tools/movie/MovieFile.h"

#include "sdk/thp/THP.h"
#include "tools/hostfile/HostFile.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kVersion = 0x00011000;
constexpr uint32_t kComponentInfoOffset = 48;
constexpr uint32_t kFirstFrameOffset = 96;
constexpr uint32_t kRate = 32000;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    AdpcmAppend(out, b, 4);
}

// Overwrites four bytes already in out; at + 3 must lie inside it, as nothing is resized.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

// Rounds the size up to the next multiple with zero bytes: 97 bytes padded to 32 become 128, and
// 96 stay 96.
void PadTo(std::vector<uint8_t>& out, size_t multiple)
{
    out.resize((out.size() + multiple - 1) / multiple * multiple, 0);
}

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool EncodeMovieFrame(const TplImage& image, int quality, std::vector<uint8_t>* jpeg, std::string* error)
{
    tjhandle encoder = tjInitCompress();
    if (!encoder)
        return Fail(error, "no JPEG encoder");
    // A null buffer lets TurboJPEG allocate the output, so it must go back through tjFree, after
    // the bytes are copied into jpeg.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(encoder, image.rgba.data(), int(image.width), int(image.width * 4),
                                   int(image.height), TJPF_RGBA, &data, &size, TJSAMP_420, quality, 0);
    if (result == 0)
        jpeg->assign(data, data + size);
    tjFree(data);
    tjDestroy(encoder);
    return result == 0 || Fail(error, "the JPEG encoder failed");
}

// samples must hold count times channels values. The block is: bytes per channel, sample count,
// the coefficients of each channel, yn1 and yn2 of each, then the encoded data channel after
// channel.
std::vector<uint8_t> EncodeMovieSound(const int16_t* samples, uint32_t count, uint32_t channels)
{
    std::vector<AdpcmChannel> encoded;
    std::vector<int16_t> one(count);
    for (uint32_t c = 0; c < channels; ++c)
    {
        for (uint32_t i = 0; i < count; ++i)
            one[i] = samples[i * channels + c];
        encoded.push_back(AdpcmEncode(one.data(), count));
    }
    // Rounds up to whole ADPCM frames: at 14 samples and 8 bytes a frame, 1067 samples take 77
    // frames, 616 bytes.
    const uint32_t channelBytes = (count + AdpcmChannel::kSamplesPerFrame - 1) / AdpcmChannel::kSamplesPerFrame *
                                  AdpcmChannel::kFrameBytes;
    std::vector<uint8_t> block;
    Put32(block, channelBytes);
    Put32(block, count);
    for (const AdpcmChannel& c : encoded)
        for (int16_t coef : c.coefs)
        {
            const uint8_t b[2] = {uint8_t(uint16_t(coef) >> 8), uint8_t(coef)};
            AdpcmAppend(block, b, 2);
        }
    for (const AdpcmChannel& c : encoded)
    {
        const uint8_t b[4] = {uint8_t(uint16_t(c.yn1) >> 8), uint8_t(c.yn1), uint8_t(uint16_t(c.yn2) >> 8),
                              uint8_t(c.yn2)};
        AdpcmAppend(block, b, 4);
    }
    for (const AdpcmChannel& c : encoded)
    {
        std::vector<uint8_t> data = c.data;
        // Each channel must fill exactly the size stored in the block's first word, since the
        // second channel's start follows from it.
        data.resize(channelBytes, 0);
        AdpcmAppend(block, data.data(), data.size());
    }
    PadTo(block, 4);
    return block;
}

bool BuildMovie(const MovieSource& source, std::vector<uint8_t>* file, std::string* error)
{
    if (source.frames.empty())
        return Fail(error, "a movie needs at least one frame");
    const uint32_t width = source.frames[0].width, height = source.frames[0].height;
    if (!THPVideoSizeFits(width, height))
        return Fail(error, "frames must be a multiple of 16 wide and 8 high, at most 1024 a side");
    for (const TplImage& f : source.frames)
        if (f.width != width || f.height != height)
            return Fail(error, "every frame must have the first frame's size");
    // The header keeps the rate as a float and each frame's share of the
    // sound follows from it: a rate beyond any display (or infinity) is a
    // mistake, not a movie.
    if (!(source.fps > 0.0f))
        return Fail(error, "the frame rate must be positive");
    if (!(source.fps >= kMinFps && source.fps <= kMaxFps))
        return Fail(error, "the frame rate must lie between 0.001 and 1000 frames a second");
    const PcmSound* sound = source.sound;
    if (sound && (sound->rate != kRate || sound->channels < 1 || sound->channels > 2))
        return Fail(error, "the sound must be 32 kHz with one or two channels");

    const auto frameCount = static_cast<uint32_t>(source.frames.size());
    const uint32_t components = sound ? 2 : 1;
    std::vector<std::vector<uint8_t>> frames;
    uint32_t maxSamples = 0, totalSamples = 0;
    for (uint32_t k = 0; k < frameCount; ++k)
    {
        std::vector<uint8_t> jpeg;
        if (!EncodeMovieFrame(source.frames[k], source.quality, &jpeg, error))
            return false;
        PadTo(jpeg, 4);
        std::vector<uint8_t> audio;
        if (sound)
        {
            // The samples of frame k: from its start time to the next frame's.
            const uint64_t available = sound->samples.size() / sound->channels;
            // A frame's start in samples, computed from the movie's start rather than summed, so
            // rounding errors do not pile up: at 30 frames a second the starts are 0, 1067, 2133,
            // 3200, giving counts of 1067, 1066, 1067. The result stops at the sound's end.
            auto at = [&](uint32_t n) {
                return std::min<uint64_t>(available, uint64_t(std::llround(double(n) * kRate / source.fps)));
            };
            // The last frame takes all that is left, even past its own duration. A frame that
            // starts at or after the end of the sound gets one silent sample, so its audio block
            // still holds something.
            const uint64_t from = at(k), to = k + 1 == frameCount ? available : at(k + 1);
            std::vector<int16_t> silence(sound->channels, 0);
            const uint32_t count = to > from ? uint32_t(to - from) : 1;
            const int16_t* samples = to > from ? sound->samples.data() + from * sound->channels : silence.data();
            audio = EncodeMovieSound(samples, count, sound->channels);
            maxSamples = std::max(maxSamples, count);
            totalSamples += count;
        }
        std::vector<uint8_t> frame;
        Put32(frame, 0); // next frame's size, set below
        Put32(frame, 0); // previous frame's size
        Put32(frame, uint32_t(jpeg.size()));
        if (sound)
            Put32(frame, uint32_t(audio.size()));
        AdpcmAppend(frame, jpeg.data(), jpeg.size());
        AdpcmAppend(frame, audio.data(), audio.size());
        PadTo(frame, 32);
        frames.push_back(std::move(frame));
    }

    std::vector<uint8_t> out;
    uint32_t bufSize = 0, dataSize = 0;
    for (uint32_t k = 0; k < frameCount; ++k)
    {
        // Neighbour sizes wrap around: the last frame names the first as next and the first names
        // the last as previous; a single frame names itself twice.
        Set32(frames[k], 0, uint32_t(frames[(k + 1) % frameCount].size()));
        Set32(frames[k], 4, uint32_t(frames[(k + frameCount - 1) % frameCount].size()));
        bufSize = std::max(bufSize, uint32_t(frames[k].size()));
        dataSize += uint32_t(frames[k].size());
    }
    uint32_t fpsBits;
    std::memcpy(&fpsBits, &source.fps, 4);
    // Four bytes, the string's closing zero included. With the eleven words that follow, the
    // header is 48 bytes, which is kComponentInfoOffset.
    AdpcmAppend(out, "THP", 4);
    Put32(out, kVersion);
    Put32(out, bufSize);
    Put32(out, maxSamples);
    Put32(out, fpsBits);
    Put32(out, frameCount);
    Put32(out, uint32_t(frames[0].size()));
    Put32(out, dataSize);
    Put32(out, kComponentInfoOffset);
    Put32(out, 0); // no frame offset table
    Put32(out, kFirstFrameOffset);
    Put32(out, kFirstFrameOffset + dataSize - uint32_t(frames.back().size()));
    Put32(out, components);
    const uint8_t types[16] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    AdpcmAppend(out, types, 16);
    // The slot at 53 follows the four-byte count and the video's type; without a sound it is
    // marked like the unused ones.
    if (!sound)
        out[kComponentInfoOffset + 5] = 0xFF;
    Put32(out, width);
    Put32(out, height);
    Put32(out, 0); // progressive
    if (sound)
    {
        Put32(out, sound->channels);
        Put32(out, kRate);
        Put32(out, totalSamples);
        Put32(out, 1); // one track
    }
    // The component list ends at 80 without a sound and at 96 with one; padding keeps the first
    // frame at 96 either way.
    out.resize(kFirstFrameOffset, 0);
    for (const std::vector<uint8_t>& f : frames)
        AdpcmAppend(out, f.data(), f.size());
    *file = std::move(out);
    return true;
}

// LoadHostFile appends, so bytes is cleared before each file. source.sound only points at sound,
// which therefore has to live until BuildMovie returns. Nothing is written to target until the
// whole movie is built.
bool PackMovieFile(const std::string& target, const std::vector<std::string>& pictures, const std::string& wave,
                   float fps, std::string* error)
{
    MovieSource source;
    source.fps = fps;
    std::vector<uint8_t> bytes;
    for (const std::string& path : pictures)
    {
        TplImage image;
        std::string reason;
        bytes.clear();
        if (!LoadHostFile(path, &bytes, error))
            return false;
        if (!ParsePpm(bytes, &image, &reason))
            return Fail(error, path + ": " + reason);
        source.frames.push_back(std::move(image));
    }
    PcmSound sound;
    if (!wave.empty())
    {
        std::string reason;
        bytes.clear();
        if (!LoadHostFile(wave, &bytes, error))
            return false;
        if (!ReadWave(bytes, &sound, &reason))
            return Fail(error, wave + ": " + reason);
        source.sound = &sound;
    }
    std::vector<uint8_t> file;
    if (!BuildMovie(source, &file, error))
        return false;
    return SaveHostFile(target, file, error);
}
