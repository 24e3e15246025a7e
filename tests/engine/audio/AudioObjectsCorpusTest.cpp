// Builds the seeds of the audio object fuzz target (a selector byte, then
// the object file of a sound group, a reverb or a filter) and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/AudioFiles.h"

#include <gtest/gtest.h>

namespace
{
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
}
} // namespace
