// Builds the seeds of the audio object fuzz target (a selector byte, then
// the object file of a sound group, a reverb, a filter, a sample, a sound
// graph, a graph binding, a sample track, a nested-effect track or a sound
// effect, each stored object at every version) and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/AudioFiles.h"

#include <string>

#include <gtest/gtest.h>

namespace
{
// Every value stored here is a constant or computed from one, so each run builds the same bytes;
// the comparison with the committed files depends on that. The first argument of SelectorSeed has
// to agree with the fuzz target's numbering, or a seed would be read as another kind of object.
TEST(AudioObjectsCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_audio_objects";
    for (uint32_t version : {1u, 2u, 3u})
    {
        AudioFiles::Group g;
        g.version = version;
        // The second parent is the GUID named self further down, that of the object being read, so
        // these seeds describe a group that is its own parent.
        g.parents = {cGUID(0xA0D10, 2), cGUID(0xA0D10, 1)};
        g.volume = 0.5f;
        g.limit = 2;
        g.limitMode = 1;
        CheckOrWriteSeed(dir / ("group_v" + std::to_string(version)),
                         SelectorSeed(0, [&](ObjectFileWriter& w) { AudioFiles::GroupBlock(w, g); }));
    }
    CheckOrWriteSeed(dir / "reverb", SelectorSeed(1, [](ObjectFileWriter& w) { AudioFiles::ReverbBlock(w, {}); }));
    CheckOrWriteSeed(dir / "filter", SelectorSeed(2, [](ObjectFileWriter& w) {
                         AudioFiles::FilterBlock(w, {.param1 = 0.5f, .kind = 1});
                     }));

    std::vector<int16_t> pcm(224);
    // The expression is unsigned, so it wraps while i % 16 is below 8, and the cast brings the
    // negative value back: i = 0 gives -8192 and i = 15 gives 7168. The ramp repeats 14 times over
    // the 224 samples.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>((i % 16) * 1024 - 8192);
    const AdpcmChannel encoded = AdpcmEncode(pcm.data(), pcm.size());
    // A version outside the loop bounds gets no seed, so a new format version means raising the
    // bound and rewriting the corpus. The same holds for the other version loops.
    for (uint32_t version = 2; version <= 7; ++version)
    {
        AudioFiles::SoundData d;
        d.version = version;
        d.channels = 2;
        d.loop = 1;
        d.samples = {encoded, encoded};
        CheckOrWriteSeed(dir / ("sound_data_v" + std::to_string(version)),
                         SelectorSeed(3, [&](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, d); }));
    }
    // Sets no samples and marks the stream in both the object and its platform part, unlike the
    // seeds above, which carry encoded data for two channels.
    AudioFiles::SoundData streamed;
    streamed.objectFlags = 0x102;
    streamed.streamed = 1;
    streamed.platformStreamed = true;
    CheckOrWriteSeed(dir / "sound_data_streamed",
                     SelectorSeed(3, [&](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, streamed); }));

    const cGUID self(0xA0D10, 1); // the object the target reads into
    const cGUID other(0xA0D10, 2);
    for (uint32_t version = 1; version <= 5; ++version)
    {
        AudioFiles::Graph g;
        g.version = version;
        g.input = 0;
        g.parameterBase = 2;
        g.curve = other;
        CheckOrWriteSeed(dir / ("graph_v" + std::to_string(version)),
                         SelectorSeed(4, [&](ObjectFileWriter& w) { AudioFiles::GraphBlock(w, g); }));
    }
    CheckOrWriteSeed(dir / "graph_binding", SelectorSeed(5, [&](ObjectFileWriter& w) {
                         AudioFiles::GraphBindingBlock(w, {.trackMask = 5, .graph = other});
                     }));

    // Fills the same fields whatever the version, so the seeds of the loop below differ in their
    // input only by version number. The effect seeds reuse it, always at version 10.
    auto dataTrack = [&](uint32_t version) {
        AudioFiles::DataTrack t;
        t.version = version;
        t.sample = other;
        t.flags = 0x32;
        t.centre = 1.5f;
        t.headings = {45.0f, -45.0f};
        t.distances = {0.5f, 1.0f};
        t.positions = {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
        return t;
    };
    for (uint32_t version = 2; version <= 10; ++version)
        CheckOrWriteSeed(dir / ("data_track_v" + std::to_string(version)), SelectorSeed(6, [&](ObjectFileWriter& w) {
                             AudioFiles::DataTrackBlock(w, dataTrack(version));
                         }));
    CheckOrWriteSeed(dir / "effect_track", SelectorSeed(7, [&](ObjectFileWriter& w) {
                         AudioFiles::EffectTrackBlock(w, {.startDelay = 30, .effect = self});
                     }));

    for (uint32_t version = 1; version <= 14; ++version)
    {
        AudioFiles::Effect e;
        e.version = version;
        e.flags = 0x9;
        // The nested-effect track names self, here the effect being read, so every effect seed
        // contains itself and exercises a circular reference.
        e.tracks = {{dataTrack(10), std::nullopt}, {AudioFiles::EffectTrack{.effect = self}, std::nullopt}};
        e.playMode = 0;
        // Two defaults against one glide time: the two lists have counts of their own and need not
        // match.
        e.defaults = {0.5f, 1.0f};
        // Version 6 alone stores 0.5 here; the other versions store 300.
        e.glideTimes = {version == 6 ? 0.5f : 300.0f};
        e.bindings = {{.trackMask = 1, .graph = other}};
        e.group = other;
        e.headings = {30.0f};
        e.distances = {2.0f};
        e.positions = {{0.0f, 2.0f, 0.0f}};
        CheckOrWriteSeed(dir / ("effect_v" + std::to_string(version)),
                         SelectorSeed(8, [&](ObjectFileWriter& w) { AudioFiles::EffectBlock(w, e); }));
    }
}
} // namespace
