// Seeds of the movie fuzz target: movies as the movie tool writes them, with
// and without sound, and one the player refuses.
#include "tests/engine/platform/wii/MovieTestFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
using namespace movie_test;

TEST(eMovieCorpusTest, WritesTheMovieSeeds)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path movies = corpus / "fuzz_movie";
    CheckOrWriteSeed(movies / "four_frames", Movie(4, 16, 16));
    const PcmSound stereo = Tone(800, 32000 / 30 * 3, 2);
    CheckOrWriteSeed(movies / "three_frames_stereo", Movie(3, 16, 16, &stereo, 30.0f));
    const PcmSound mono = Tone(800, 32000 / 30 * 2, 1);
    CheckOrWriteSeed(movies / "two_frames_mono", Movie(2, 16, 16, &mono, 30.0f));
    std::vector<uint8_t> old = Movie(1, 16, 16);
    Put32(old, 4, 0x00010000);
    CheckOrWriteSeed(movies / "old_version", old);
}
} // namespace
