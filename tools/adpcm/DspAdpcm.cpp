/*
 * Encodes 16-bit samples to DSP ADPCM frames and decodes them again. AdpcmEncode first fits eight
 * predictor pairs to the whole sound, rounds them to fixed point, then tries each predictor and
 * scale on every frame and keeps the one with the least squared error. Each frame continues from
 * the last two decoded samples of the one before, so frames must be handled in order. EncodeFrame
 * and AdpcmDecode must keep the same integer arithmetic; any difference would make the decoder
 * drift away from what the encoder measured.
 */
#include "tools/adpcm/DspAdpcm.h"

#include "core/cEndian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The predictor and the scale share a frame's header byte, and the channel record has room for 16
// coefficients, so these two counts are bound to the format. The round count below is free to
// change.
constexpr int kPredictors = 8;
constexpr int kScales = 16;
constexpr int kRounds = 8;

// Weights of the previous sample and the one before it, real-valued until ToFixed.
struct Pair
{
    double c1;
    double c2;
};

// Sums of the normal equations of x[n] ~ c1 x[n-1] + c2 x[n-2].
struct Normal
{
    double r11 = 0, r12 = 0, r22 = 0, q1 = 0, q2 = 0;

    void Add(double x, double h1, double h2)
    {
        r11 += h1 * h1;
        r12 += h1 * h2;
        r22 += h2 * h2;
        q1 += x * h1;
        q2 += x * h2;
    }
    void Add(const Normal& o)
    {
        r11 += o.r11;
        r12 += o.r12;
        r22 += o.r22;
        q1 += o.q1;
        q2 += o.q2;
    }
    // The least-squares pair (a one-tap or no predictor when the system is singular).
    bool Solve(Pair& out) const
    {
        // When h1 and h2 are equal throughout, r11, r12 and r22 are the same and det is 0, so one
        // tap is fitted instead. The added 1.0 keeps the threshold above zero for tiny sums.
        const double det = r11 * r22 - r12 * r12;
        if (std::fabs(det) > 1e-9 * (r11 * r22 + 1.0))
        {
            out = {(q1 * r22 - q2 * r12) / det, (q2 * r11 - q1 * r12) / det};
        }
        else if (r11 > 0)
        {
            out = {q1 / r11, 0.0};
        }
        else
        {
            // All history was zero, so out is left as it was.
            return false;
        }
        // Fixed point holds values below 16 (32768 / 2048); 15.99 becomes 32748, which fits.
        out.c1 = std::clamp(out.c1, -15.99, 15.99);
        out.c2 = std::clamp(out.c2, -15.99, 15.99);
        return true;
    }
};

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

int16_t ToFixed(double c)
{
    return static_cast<int16_t>(std::clamp<long>(std::lround(c * 2048.0), -32768, 32767));
}

// The sample before index i of the source (0 before the start).
double At(const int16_t* pcm, size_t count, int64_t i)
{
    return i >= 0 && static_cast<size_t>(i) < count ? pcm[i] : 0.0;
}

// Predicts from the source samples, not decoded ones, and ignores quantising. That is enough to
// group frames but is not the error of the encoded frame.
double FrameError(const int16_t* pcm, size_t count, size_t first, const Pair& p)
{
    double e = 0;
    for (size_t n = first; n < first + AdpcmChannel::kSamplesPerFrame && n < count; ++n)
    {
        const int64_t i = static_cast<int64_t>(n);
        const double r = pcm[n] - p.c1 * At(pcm, count, i - 1) - p.c2 * At(pcm, count, i - 2);
        e += r * r;
    }
    return e;
}

// Works like k-means: each round puts every frame in the group of the pair that predicts it best,
// then refits each pair to its group by least squares.
std::array<Pair, kPredictors> DesignPredictors(const int16_t* pcm, size_t count)
{
    // Starting pairs spread from no prediction to strong second-order ones.
    std::array<Pair, kPredictors> pairs = {{{0.0, 0.0},
                                            {0.5, 0.0},
                                            {1.0, 0.0},
                                            {0.9, -0.4},
                                            {1.5, -0.6},
                                            {1.8, -0.85},
                                            {1.95, -0.97},
                                            {-0.5, 0.0}}};
    // Rounds up, so 15 samples make two frames and the short one still counts.
    const size_t frames = (count + AdpcmChannel::kSamplesPerFrame - 1) / AdpcmChannel::kSamplesPerFrame;
    std::vector<int> group(frames, 0);
    for (int round = 0; round < kRounds; ++round)
    {
        std::array<Normal, kPredictors> sums{};
        for (size_t f = 0; f < frames; ++f)
        {
            const size_t first = f * AdpcmChannel::kSamplesPerFrame;
            double best = std::numeric_limits<double>::max();
            for (int p = 0; p < kPredictors; ++p)
            {
                const double e = FrameError(pcm, count, first, pairs[p]);
                // The strict comparison gives ties to the lowest index, so a silent frame with
                // silent history joins group 0.
                if (e < best)
                {
                    best = e;
                    group[f] = p;
                }
            }
            for (size_t n = first; n < first + AdpcmChannel::kSamplesPerFrame && n < count; ++n)
            {
                const int64_t i = static_cast<int64_t>(n);
                sums[group[f]].Add(pcm[n], At(pcm, count, i - 1), At(pcm, count, i - 2));
            }
        }
        // Pairs change only after all frames have chosen, so a round compares every frame against
        // the same set.
        for (int p = 0; p < kPredictors; ++p)
            sums[p].Solve(pairs[p]); // an empty group keeps its pair
    }
    return pairs;
}

// One attempt at a frame: its bytes, the decoded history to hand to the next frame, and the summed
// squared error that ranks it.
struct FrameResult
{
    uint8_t bytes[AdpcmChannel::kFrameBytes];
    int16_t h1, h2;
    double error;
};

// Encodes one frame with one predictor and scale against the decoder's own
// history.
FrameResult EncodeFrame(const int16_t* x, uint32_t n, const int16_t* coefs, int predictor, int scale, int16_t h1,
                        int16_t h2)
{
    FrameResult r{};
    // Predictor 3 with scale 5 gives 0x35.
    r.bytes[0] = static_cast<uint8_t>(predictor << 4 | scale);
    const int32_t c1 = coefs[2 * predictor];
    const int32_t c2 = coefs[2 * predictor + 1];
    for (uint32_t i = 0; i < AdpcmChannel::kSamplesPerFrame; ++i)
    {
        // Adding 1024, half of 2048, rounds the shift to nearest. Two products of 16-bit values
        // can add up to 2^31, hence 64 bits.
        const int32_t predicted = static_cast<int32_t>((1024 + int64_t(c1) * h1 + int64_t(c2) * h2) >> 11);
        // A short last frame is filled out with zero targets, which are left out of the error.
        const int32_t target = i < n ? x[i] : 0;
        const int32_t residual = target - predicted;
        // Rounds to the nearest step: at scale 4 a residual of 100 gives 108 >> 4 = 6, worth 96.
        // Scale 0 is apart because 1 << (scale - 1) would shift by -1.
        int32_t nibble = scale == 0 ? residual : (residual + (1 << (scale - 1))) >> scale;
        // A scale too small for the residual saturates here, and the larger error lets another
        // scale win.
        nibble = std::clamp(nibble, -8, 7);
        const int16_t decoded = Clamp16(int64_t(nibble) * (1 << scale) + predicted);
        if (i < n)
        {
            const double d = double(target) - decoded;
            r.error += d * d;
        }
        // The older sample must move first, or both would hold the new one.
        h2 = h1;
        h1 = decoded;
        // The first sample of a pair takes the high half and overwrites the byte; the second is
        // ORed into the low half. -3 is stored as 13.
        uint8_t& byte = r.bytes[1 + i / 2];
        byte = static_cast<uint8_t>(i % 2 == 0 ? (nibble & 15) << 4 : byte | (nibble & 15));
    }
    r.h1 = h1;
    r.h2 = h2;
    return r;
}
} // namespace

void AdpcmChannel::StoreHeader(uint8_t (&out)[kHeaderBytes]) const
{
    for (int i = 0; i < 16; ++i)
        cStoreBE16(out + 2 * i, static_cast<uint16_t>(coefs[i]));
    cStoreBE16(out + 32, 0);
    cStoreBE16(out + 34, predScale);
    cStoreBE16(out + 36, static_cast<uint16_t>(yn1));
    cStoreBE16(out + 38, static_cast<uint16_t>(yn2));
}

// Bytes 32 and 33 are skipped. The record holds neither frames nor a sample count, so the caller
// fills in data and samples.
AdpcmChannel AdpcmChannel::FromHeader(const uint8_t (&in)[kHeaderBytes])
{
    AdpcmChannel c;
    for (int i = 0; i < 16; ++i)
        c.coefs[i] = static_cast<int16_t>(cLoadBE16(in + 2 * i));
    c.predScale = cLoadBE16(in + 34);
    c.yn1 = static_cast<int16_t>(cLoadBE16(in + 36));
    c.yn2 = static_cast<int16_t>(cLoadBE16(in + 38));
    return c;
}

void AdpcmAppend(std::vector<uint8_t>& out, const void* data, size_t size)
{
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (size == 0)
        return;
    // data must not point into out, because the resize can move its storage.
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

// A frame is 16 nibbles, the first two being its header. Sample 20 is the seventh in frame 1: 16 +
// 6 + 2 = 24.
uint32_t AdpcmNibbleOfSample(uint32_t s)
{
    return 16 * (s / AdpcmChannel::kSamplesPerFrame) + s % AdpcmChannel::kSamplesPerFrame + 2;
}

// The last frame is stored whole even when partly filled, so 15 samples take 16 bytes while
// samples stays 15. A count of 0 yields no data.
AdpcmChannel AdpcmEncode(const int16_t* pcm, size_t count)
{
    AdpcmChannel c;
    c.samples = static_cast<uint32_t>(count);
    const std::array<Pair, kPredictors> pairs = DesignPredictors(pcm, count);
    for (int p = 0; p < kPredictors; ++p)
    {
        c.coefs[2 * p] = ToFixed(pairs[p].c1);
        c.coefs[2 * p + 1] = ToFixed(pairs[p].c2);
    }
    int16_t h1 = 0;
    int16_t h2 = 0;
    for (size_t first = 0; first < count; first += AdpcmChannel::kSamplesPerFrame)
    {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(AdpcmChannel::kSamplesPerFrame, count - first));
        FrameResult best{};
        best.error = std::numeric_limits<double>::max();
        for (int p = 0; p < kPredictors; ++p)
        {
            for (int s = 0; s < kScales; ++s)
            {
                const FrameResult r = EncodeFrame(pcm + first, n, c.coefs, p, s, h1, h2);
                if (r.error < best.error)
                    best = r;
            }
        }
        // The channel record carries the first frame's header byte.
        if (first == 0)
            c.predScale = best.bytes[0];
        AdpcmAppend(c.data, best.bytes, AdpcmChannel::kFrameBytes);
        // Carries on from decoded samples, not the source, so that quantising errors do not build
        // up unseen.
        h1 = best.h1;
        h2 = best.h2;
    }
    return c;
}

std::vector<int16_t> AdpcmDecode(const AdpcmChannel& channel, const uint8_t* data, size_t bytes, size_t count)
{
    std::vector<int16_t> out;
    out.reserve(count);
    int32_t h1 = channel.yn1;
    int32_t h2 = channel.yn2;
    // Stops at count samples or at the last whole frame; a partial frame at the end is ignored.
    for (size_t f = 0; f + AdpcmChannel::kFrameBytes <= bytes && out.size() < count; f += AdpcmChannel::kFrameBytes)
    {
        const uint8_t header = data[f];
        // The mask keeps the index within the eight pairs whatever the header byte holds.
        const int predictor = (header >> 4) & 7;
        const int scale = header & 15;
        const int32_t c1 = channel.coefs[2 * predictor];
        const int32_t c2 = channel.coefs[2 * predictor + 1];
        for (uint32_t i = 0; i < AdpcmChannel::kSamplesPerFrame && out.size() < count; ++i)
        {
            const uint8_t byte = data[f + 1 + i / 2];
            int32_t nibble = i % 2 == 0 ? byte >> 4 : byte & 15;
            // Nibbles are signed: 13 stands for -3.
            if (nibble >= 8)
                nibble -= 16;
            // The clamped value becomes the history, as in EncodeFrame.
            const int16_t s = Clamp16(int64_t(nibble) * (1 << scale) + ((1024 + int64_t(c1) * h1 + int64_t(c2) * h2) >> 11));
            h2 = h1;
            h1 = s;
            out.push_back(s);
        }
    }
    return out;
}
