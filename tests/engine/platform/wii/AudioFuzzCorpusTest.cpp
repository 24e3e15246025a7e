// Builds the seeds of the audio fuzz targets (a selector byte, then a sound
// data object file or a stream file) and checks that the committed corpus
// matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/adpcm/AudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{
// Each value depends only on its index, so every run gives the same samples and the committed
// seeds stay comparable. The peak of 12000 fits int16_t, so the cast cannot overflow.
std::vector<int16_t> Tone(double hz, size_t count)
{
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * double(i) / 32000.0)));
    return pcm;
}

std::vector<uint8_t> SampleFile(const std::vector<AdpcmChannel>& channels, bool streamed)
{
    ObjectFileWriter w;
    w.Align4();
    // The block is built for the offset it will land at, so the size is taken after the alignment
    // and before the block's bytes are appended.
    const std::vector<uint8_t> block = BuildSoundDataBlock(static_cast<uint32_t>(w.Size()), channels, streamed);
    w.Bytes(block.data(), block.size());
    return w.Finish();
}

TEST(AudioFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // Equal lengths let the two tones pair as stereo, and different pitches keep the channels
    // distinct.
    const std::vector<int16_t> a = Tone(440, 280);
    const std::vector<int16_t> b = Tone(660, 280);
    const AdpcmChannel left = AdpcmEncode(a.data(), a.size());
    const AdpcmChannel right = AdpcmEncode(b.data(), b.size());

    const std::filesystem::path sounds = corpus / "fuzz_sound_data";
    CheckOrWriteSeed(sounds / "mono", SelectorSeed(0, SampleFile({left}, false)));
    CheckOrWriteSeed(sounds / "stereo", SelectorSeed(0, SampleFile({left, right}, false)));
    // A streamed sample is built from an empty channel list, and its selector is 1 instead of 0.
    CheckOrWriteSeed(sounds / "streamed", SelectorSeed(1, SampleFile({}, true)));

    const std::filesystem::path streams = corpus / "fuzz_stream_fill";
    CheckOrWriteSeed(streams / "mono", SelectorSeed(0, BuildStream({left})));
    // Shift binds tighter than or, so the selector is 2 | 12 = 14: bit 1 for looping, 3 in the
    // bits above it, and bit 0 clear for mono.
    CheckOrWriteSeed(streams / "mono_looping_offset", SelectorSeed(2 | 3 << 2, BuildStream({left})));
    CheckOrWriteSeed(streams / "stereo_looping", SelectorSeed(3, BuildStream({left, right})));
}
} // namespace
