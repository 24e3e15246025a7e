/*
 * Plays generated THP movies through the player and checks what comes out. A test writes a file
 * under Movies/ on the fixture's temporary disc, opens it by bare name and calls Update once per
 * frame, then reads the current picture from the player's static texture set. The damage tests
 * spoil copies of a good file. Pause count, draw callback and HOME menu counter are static too, so
 * the tests check or clear them.
 */
#include "engine/platform/wii/eMovie.h"

#include "engine/platform/wii/eTHPSimple.h"
#include "sdk/thp/THP.h"
#include "engine/platform/wii/eVideo.h"
#include "sdk/ai/AIHost.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSTime.h"
#include "tests/engine/platform/wii/MovieTestFiles.h"
#include "tests/engine/platform/wii/StartUpScreenFixture.h"

#include <cstdlib>
#include <filesystem>

namespace
{
using namespace movie_test;

void EngineAudioStub() {}

int OpenFileCount()
{
    int n = 0;
    // Listing the directory opens a descriptor of its own, which is counted too. That does no
    // harm, as callers only compare two results.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class eMovieTest : public StartUpScreenFixture
{
protected:
    void SetUp() override
    {
        StartUpScreenFixture::SetUp();
        AIHostReset();
        // The engine's audio DMA callback the player sits in front of.
        AIRegisterDMACallback(&EngineAudioStub);
        eMovie::SetDrawCallback(nullptr, nullptr);
    }

    void TearDown() override
    {
        // The callback and its context are static. The overlay test passes the address of a local
        // counter, so a callback left in place would point at a dead variable.
        eMovie::SetDrawCallback(nullptr, nullptr);
        AIHostReset();
        StartUpScreenFixture::TearDown();
    }

    // Plays the movie to its end: the frames shown, each checked against
    // its source picture.
    static int PlayChecked(eMovie& movie, int width)
    {
        // Frames must come as 0, 1, 2 and so on; a repeated, skipped or absent one ends the loop
        // and leaves the count short. Update's result is acted on after the picture is checked, so
        // a last frame that comes with false still counts. The limit of 100 stops a movie that
        // never ends.
        int shown = 0;
        for (bool more = true; more && shown < 100;)
        {
            more = movie.Update(nullptr);
            const THPTextureSet* set = eMovie::GetDisplayTextureSet();
            if (!set || set->frameNumber != shown)
                break;
            // A sample well inside each half: Y is the grey level, U and V grey.
            const uint32_t w = uint32_t(width);
            // Columns 4 and w - 4 lie far from the edge between the halves, and the tolerances
            // absorb the loss of JPEG coding. The chroma planes are half as wide, hence w / 2.
            EXPECT_NEAR(THPTexel(set->ytexture, w, 4, 8), LeftLevel(shown), 4) << shown;
            EXPECT_NEAR(THPTexel(set->ytexture, w, w - 4, 8), RightLevel(shown), 4) << shown;
            EXPECT_NEAR(THPTexel(set->utexture, w / 2, 2, 2), 128, 3) << shown;
            EXPECT_NEAR(THPTexel(set->vtexture, w / 2, 2, 2), 128, 3) << shown;
            ++shown;
        }
        return shown;
    }
};

TEST_F(eMovieTest, PlaysEveryFrameOnceWithItsPicturesAndOverlay)
{
    m_disc.Write("Movies/twelve.thp", Movie(12));
    int overlays = 0;
    eMovie::SetDrawCallback([](eDrawContext&, void* context) { ++*static_cast<int*>(context); }, &overlays);
    eMovie movie;
    ASSERT_TRUE(movie.Open("twelve"));
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 1) << "no HOME menu during a movie";
    const int32_t framesBefore = eVideo::s_nCurFrame;
    EXPECT_EQ(PlayChecked(movie, 64), 12);
    EXPECT_EQ(eVideo::s_nCurFrame - framesBefore, 12) << "one flip a frame";
    EXPECT_EQ(overlays, 12);
    EXPECT_FALSE(movie.Update(nullptr)) << "nothing after the last frame";
    movie.Close();
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
    EXPECT_EQ(eMovie::GetDisplayTextureSet(), nullptr);
}

TEST_F(eMovieTest, AShortMoviePreloadsEveryFrameAndReadsNoMore)
{
    m_disc.Write("Movies/four.thp", Movie(4));
    const uint32_t before = DVDHostGetReadCount();
    eMovie movie;
    ASSERT_TRUE(movie.Open("four"));
    // All four frames are read by Open, one read each. The total is still 6 after playback, so
    // Update read nothing.
    EXPECT_EQ(DVDHostGetReadCount() - before, 2u + 4u) << "header, components, four frames";
    EXPECT_EQ(PlayChecked(movie, 64), 4);
    DVDHostFlush();
    EXPECT_EQ(DVDHostGetReadCount() - before, 6u);
}

TEST_F(eMovieTest, AFailedOpenUndoesItsStepsAndLeavesTheMenuEnabled)
{
    std::vector<uint8_t> wrongVersion = Movie(2);
    Put32(wrongVersion, 4, 0x00010000);
    m_disc.Write("Movies/old.thp", wrongVersion);
    std::vector<uint8_t> firstTooBig = Movie(2);
    Put32(firstTooBig, 24, Get32(firstTooBig, 8) + 32); // first frame past the buffer size
    m_disc.Write("Movies/big.thp", firstTooBig);
    std::vector<uint8_t> noSides = Movie(2);
    Put32(noSides, 48 + 20, 0); // width 0
    m_disc.Write("Movies/flat.thp", noSides);
    std::vector<uint8_t> partTiles = Movie(2);
    Put32(partTiles, 48 + 20, 40); // even, but not whole texture tiles
    m_disc.Write("Movies/narrow.thp", partTiles);
    // A valid movie outside Movies/, so the names that climb out with .. must fail for their path
    // and not for the content.
    m_disc.Write("secret.thp", Movie(2));

    // Registering returns the callback it replaces, which is how the current one is read here and
    // in the loop.
    const AIDCallback engine = AIRegisterDMACallback(&EngineAudioStub);
    const int files = OpenFileCount();
    for (const char* name : {"missing", "old", "big", "flat", "narrow", "../secret", "Movies/../../secret"})
    {
        eMovie movie;
        // The checks below run while the movie object is alive, so Open itself has to undo its
        // steps; the destructor comes too late.
        EXPECT_FALSE(movie.Open(name)) << name;
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0) << name;
        EXPECT_EQ(OpenFileCount(), files) << name << ": the file is closed";
        EXPECT_EQ(AIRegisterDMACallback(engine), engine) << name << ": the engine's callback is back";
    }
    // The player was quit: a good movie opens after the failures.
    m_disc.Write("Movies/good.thp", Movie(2));
    eMovie movie;
    EXPECT_TRUE(movie.Open("good"));
}

TEST_F(eMovieTest, DamagedFramesEndTheMovieCleanly)
{
    const std::vector<uint8_t> good = Movie(12);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        int maxFrames; // frames that may still be shown
    };
    std::vector<Case> cases;
    {
        // A frame begins with the size of the next one, so the word at frame 10 governs the read
        // of frame 11. Frames 0 to 10 stay whole, which gives the limit of 11.
        std::vector<uint8_t> f = good;
        // Frames 10 and 11 are read while the movie plays.
        Put32(f, FrameOffset(f, 10), Get32(f, 8) + 64); // frame 11 larger than the buffer
        cases.push_back({"next size past the buffer", f, 11});
    }
    {
        std::vector<uint8_t> f = good;
        Put32(f, 8, Get32(f, 8) * 4); // a buffer large enough ...
        Put32(f, FrameOffset(f, 10), Get32(f, 8));  // ... for a frame that runs past the file
        cases.push_back({"next size past the file", f, 11});
    }
    {
        std::vector<uint8_t> f(good.begin(), good.begin() + FrameOffset(good, 11) + 40);
        cases.push_back({"truncated file", f, 11});
    }
    {
        std::vector<uint8_t> f = good;
        Put32(f, FrameOffset(f, 3) + 8, 0xFFFFFF00); // frame 4's video size
        cases.push_back({"component past its frame", f, 3});
    }
    {
        std::vector<uint8_t> f = good;
        // Frame 2's picture loses its coded data after the scan header.
        const size_t jpeg = FrameOffset(f, 2) + 12, end = jpeg + Get32(f, FrameOffset(f, 2) + 8);
        // Looks for FF DA, the JPEG start-of-scan marker. Overwriting begins 20 bytes past it, so
        // the picture's headers stay valid and the damage shows only in decoding.
        size_t scan = jpeg;
        while (scan + 1 < end && !(f[scan] == 0xFF && f[scan + 1] == 0xDA))
            ++scan;
        ASSERT_LT(scan + 20, end);
        for (size_t i = scan + 20; i < end; ++i)
            f[i] = 0xFF;
        cases.push_back({"damaged picture", f, 2});
    }
    for (const Case& c : cases)
    {
        m_disc.Write("Movies/bad.thp", c.file);
        eMovie movie;
        if (!movie.Open("bad"))
        {
            ADD_FAILURE() << c.what << ": the damage lies past the preloaded frames";
            continue;
        }
        // Only an upper limit is checked, as the player may stop sooner than the damaged frame.
        // The bound of 20 exceeds the 12 frames and ends a runaway loop.
        int shown = 0;
        while (movie.Update(nullptr) && shown < 20)
            ++shown;
        EXPECT_LE(shown, c.maxFrames) << c.what;
        movie.Close();
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0) << c.what;
    }
}

TEST_F(eMovieTest, TheClockPausesWithTheGame)
{
    // UpdateTime reports 600ths of a second since its last call: 1 s gives 600, 0.5 s gives 300.
    // Pauses nest, so the clock runs again only at the second Resume; the 2 + 2 s before it would
    // add 2400 if they were reported.
    OSSetTime(OSSecondsToTicks(10));
    eMovie movie;
    EXPECT_EQ(int(movie.UpdateTime()), 0);
    OSAdvanceTime(OSSecondsToTicks(1));
    EXPECT_EQ(int(movie.UpdateTime()), 600);

    eMovie::Pause();
    eMovie::Pause();
    OSAdvanceTime(OSSecondsToTicks(2));
    eMovie::Resume();
    EXPECT_EQ(eMovie::s_nPauseCount, 1) << "still paused";
    OSAdvanceTime(OSSecondsToTicks(2));
    eMovie::Resume();
    EXPECT_EQ(eMovie::s_nPauseCount, 0);
    OSAdvanceTime(OSMillisecondsToTicks(500));
    EXPECT_EQ(int(movie.UpdateTime()), 300) << "the paused time is not reported";

    // An extra Resume is ignored, so the next Pause still pauses.
    eMovie::Resume();
    // Had the count dropped to -1, the next Pause would only bring it back to 0.
    EXPECT_EQ(eMovie::s_nPauseCount, 0);
    eMovie::Pause();
    EXPECT_EQ(eMovie::s_nPauseCount, 1);
    eMovie::Resume();
}

TEST_F(eMovieTest, PauseWithoutAMovieDoesNothing)
{
    eMovie::Pause();
    EXPECT_EQ(eMovie::s_nPauseCount, 0);
    {
        eMovie movie;
        eMovie::Pause();
        EXPECT_EQ(eMovie::s_nPauseCount, 1);
    }
    EXPECT_EQ(eMovie::s_nPauseCount, 0) << "destroying the movie clears the pauses";
    EXPECT_EQ(eMovie::s_pCurMovie, nullptr);
}

TEST(eMovieCropTest, WideMoviesLoseTheirSidesOnAFourThreeScreen)
{
    struct Case
    {
        bool crop;
        int width;
        float u0;
    };
    // Of 854 columns 640 stay, so (854 - 640) / 2 = 107 go on each side: 107 / 854 = 214 / 1708,
    // about 0.125. At width 854, or without cropping, the range is the full 0 to 1.
    for (const Case& c : {Case{true, 640, 214.0f / 1708.0f}, Case{true, 854, 0.0f}, Case{false, 640, 0.0f}})
    {
        float u0 = -1, u1 = -1;
        eMovie::GetTextureRange(c.crop, c.width, &u0, &u1);
        EXPECT_FLOAT_EQ(u0, c.u0);
        EXPECT_FLOAT_EQ(u1, 1.0f - c.u0);
    }
}
} // namespace
