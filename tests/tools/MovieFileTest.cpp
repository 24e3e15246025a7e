/*
 * Checks the movie tool against the runtime's decoders: pictures and sound are encoded by the
 * tool's library and decoded again, and built files are inspected at fixed offsets. Generated
 * half-and-half pictures and sine tones serve as sources, so the expected values can be worked
 * out. Damaged, mismatched or oversized inputs must be refused. The picture tests call THPInit
 * before they decode, and the last test runs the tool as a program on files in a temporary folder.
 */
#include "tools/movie/MovieFile.h"

#include "sdk/thp/THP.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace movie_file_test
{
// A picture whose left half is one grey level and right half another.
TplImage Halves(uint32_t width, uint32_t height, uint8_t left, uint8_t right)
{
    TplImage image;
    image.width = width;
    image.height = height;
    // The fill makes the picture opaque: the loops below overwrite just the three colour bytes and
    // leave the fourth at 255.
    image.rgba.resize(size_t(width) * height * 4, 255);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.rgba[(size_t(y) * width + x) * 4 + c] = x < width / 2 ? left : right;
    return image;
}

// Interleaved samples at 32000 a second. Channel c plays at c + 1 times the pitch, so 700 Hz in
// two channels gives 700 and 1400 Hz, and a swap of the sides would show.
std::vector<int16_t> Tone(double hz, uint32_t count, uint32_t channels)
{
    std::vector<int16_t> pcm(size_t(count) * channels);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] =
                static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * hz * (c + 1) * i / 32000.0)));
    return pcm;
}

// Reads a big-endian number. There is no bounds check, so the four bytes from at on must lie
// inside the vector.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The counterpart of Get32, highest byte first: 200 is written as 00 00 00 C8.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

TEST(MovieFileTest, AFrameDecodesIntoItsThreePlanes)
{
    // The decoder must be initialised before the first picture is decoded.
    ASSERT_TRUE(THPInit());
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(EncodeMovieFrame(Halves(32, 16, 40, 200), 90, &jpeg, &error)) << error;
    // The two colour planes have half the width and half the height of the brightness plane: 16 by
    // 8 beside 32 by 16.
    std::vector<uint8_t> y(32 * 16), u(16 * 8), v(16 * 8);
    ASSERT_TRUE(THPVideoDecode(jpeg.data(), uint32_t(jpeg.size()), 32, 16, y.data(), u.data(), v.data(), nullptr));
    // The planes are tiled textures: samples across the tiles of one band.
    EXPECT_NEAR(THPTexel(y.data(), 32, 2, 4), 40, 3);
    EXPECT_NEAR(THPTexel(y.data(), 32, 13, 5), 40, 3);
    EXPECT_NEAR(THPTexel(y.data(), 32, 18, 6), 200, 3);
    EXPECT_NEAR(THPTexel(y.data(), 32, 29, 7), 200, 3);
    // Grey carries no colour, so both colour planes sit at their midpoint of 128. The tolerances
    // allow for the losses of JPEG.
    EXPECT_NEAR(THPTexel(u.data(), 16, 3, 2), 128, 2);
    EXPECT_NEAR(THPTexel(v.data(), 16, 12, 2), 128, 2);
}

TEST(MovieFileTest, FramesOfAnotherSizeOrLayoutOrDamagedAreRefused)
{
    ASSERT_TRUE(THPInit());
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeMovieFrame(Halves(32, 16, 40, 200), 90, &jpeg, nullptr));
    // The same picture as 4:4:4.
    const TplImage image = Halves(32, 16, 40, 200);
    // This picture is encoded with TurboJPEG directly, because the test needs full-size colour
    // planes, a layout the movie decoder refuses.
    tjhandle encoder = tjInitCompress();
    unsigned char* full = nullptr;
    unsigned long fullSize = 0;
    // Given a null buffer and size 0, the library allocates the output itself. It must be released
    // with tjFree, so the bytes are copied out first.
    ASSERT_EQ(tjCompress2(encoder, image.rgba.data(), 32, 32 * 4, 16, TJPF_RGBA, &full, &fullSize, TJSAMP_444, 90, 0),
              0);
    const std::vector<uint8_t> notHalved(full, full + fullSize);
    tjFree(full);
    tjDestroy(encoder);
    // The coded data after the scan header lost.
    std::vector<uint8_t> damaged = jpeg;
    // Looks for the bytes FF DA, the JPEG marker that starts a scan. The bound on scan + 1 keeps
    // the two-byte test inside the data.
    size_t scan = 0;
    while (scan + 1 < damaged.size() && !(damaged[scan] == 0xFF && damaged[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 20, damaged.size());
    // With three components the scan header takes 14 bytes counted from its marker. Starting at 20
    // leaves all headers whole and spoils just coded picture data.
    for (size_t i = scan + 20; i < damaged.size(); ++i)
        damaged[i] = 0xFF;

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* data;
        size_t bytes;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"other width", &jpeg, jpeg.size(), 16, 16},
        {"other height", &jpeg, jpeg.size(), 32, 8},
        {"odd width", &jpeg, jpeg.size(), 31, 16},
        {"4:4:4", &notHalved, notHalved.size(), 32, 16},
        {"cut short", &jpeg, jpeg.size() / 2, 32, 16},
        {"header only", &jpeg, 20, 32, 16},
        {"damaged", &damaged, damaged.size(), 32, 16},
    };
    // The planes are larger than any size in the table, so the one buffer set serves all the
    // cases.
    std::vector<uint8_t> y(64 * 64), u(32 * 32), v(32 * 32);
    for (const Case& c : cases)
    {
        // The data is copied to a buffer of exactly its size: no read past it.
        std::vector<uint8_t> data(c.data->begin(), c.data->begin() + c.bytes);
        EXPECT_FALSE(THPVideoDecode(data.data(), uint32_t(data.size()), c.width, c.height, y.data(), u.data(),
                                    v.data(), nullptr))
            << c.what;
    }
}

TEST(MovieFileTest, SoundBlocksDecodeCloseToTheirSource)
{
    for (uint32_t channels : {1u, 2u})
    {
        const uint32_t count = 533;
        const std::vector<int16_t> pcm = Tone(700, count, channels);
        const std::vector<uint8_t> block = EncodeMovieSound(pcm.data(), count, channels);
        // The decoder writes two channels even for a mono block, so the output needs room for
        // twice the sample count.
        std::vector<int16_t> out(count * 2);
        ASSERT_EQ(THPAudioDecode(out.data(), block.data(), uint32_t(block.size()), channels, count), count);
        int worst = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            worst = std::max(worst, std::abs(out[i * 2] - pcm[i * channels]));
            // The index picks the last channel: the right side in stereo, and in mono the single
            // channel again, since channels - 1 is then 0.
            worst = std::max(worst, std::abs(out[i * 2 + 1] - pcm[i * channels + channels - 1]));
        }
        // The coding loses detail, so the bound is on the worst single sample: 800 against a peak
        // of 10000, or 8 percent.
        EXPECT_LT(worst, 800) << channels << " channels";
        if (channels == 1)
        {
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i * 2], out[i * 2 + 1]) << "mono plays on both sides";
        }
    }
}

TEST(MovieFileTest, SoundBlocksThatDoNotFitAreRefused)
{
    const std::vector<int16_t> pcm = Tone(700, 100, 2);
    const std::vector<uint8_t> good = EncodeMovieSound(pcm.data(), 100, 2);
    struct Case
    {
        const char* what;
        // The header fields changed here are at offset 0, the size of a channel's data, and at
        // offset 4, the number of samples.
        size_t field;   // offset of the field changed, or SIZE_MAX
        uint32_t value;
        uint32_t bytes; // the block's size as given
        uint32_t channels;
        uint32_t maxSamples;
    };
    const uint32_t size = uint32_t(good.size());
    // The first case leaves the block as it was and must decode, which shows that the refusals
    // after it come from the change each one makes.
    const Case cases[] = {
        {"as made", SIZE_MAX, 0, size, 2, 100},
        {"more samples than the maximum", SIZE_MAX, 0, size, 2, 99},
        {"shorter than its header", SIZE_MAX, 0, THPAudioHeaderSize(2) - 1, 2, 100},
        {"channel data past the block", SIZE_MAX, 0, size - 8, 2, 100},
        {"huge channel size", 0, 0xFFFFFFF0u, size, 2, 100},
        {"no samples", 4, 0, size, 2, 100},
        {"more samples than the frames hold", 4, 200, size, 2, 1000},
        {"three channels", SIZE_MAX, 0, size, 3, 100},
        {"no channels", SIZE_MAX, 0, size, 0, 100},
    };
    // Room for 1000 samples on two sides, the largest maximum in the table.
    std::vector<int16_t> out(2000);
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block = good;
        if (c.field != SIZE_MAX)
            Put32(block, c.field, c.value);
        // The block is cut after the field is changed, so the vector ends exactly where the size
        // given to the decoder says.
        block.resize(c.bytes);
        const uint32_t expected = std::string(c.what) == "as made" ? 100 : 0;
        EXPECT_EQ(THPAudioDecode(out.data(), block.data(), c.bytes, c.channels, c.maxSamples), expected) << c.what;
    }
}

TEST(MovieFileTest, MoviesLoopBackAndDescribeTheirParts)
{
    // Three frames at 30 a second last a tenth of a second, which is 3200 samples at 32000.
    const std::vector<int16_t> pcm = Tone(700, 3200, 2);
    PcmSound sound;
    sound.channels = 2;
    sound.samples = pcm;
    MovieSource source;
    for (int k = 0; k < 3; ++k)
        source.frames.push_back(Halves(16, 8, uint8_t(10 * k), 100));
    // The source keeps a pointer, so the sound must outlive it, and the later change of rate is
    // seen through it.
    source.sound = &sound;
    source.fps = 30.0f;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(BuildMovie(source, &file, &error)) << error;
    // Building a string from a pointer stops at the first zero byte, so this also checks that a
    // zero follows the three letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "THP");
    EXPECT_EQ(Get32(file, 4), 0x00011000u);
    EXPECT_EQ(Get32(file, 20), 3u);
    // 32000 / 30 is not a whole number: 1066.67 samples a frame, so some frames carry 1067 for the
    // total to come out at 3200.
    EXPECT_EQ(Get32(file, 12), 1067u) << "the largest frame's samples";
    EXPECT_EQ(Get32(file, 48), 2u);
    EXPECT_EQ(file[52], 0);
    EXPECT_EQ(file[53], 1);
    EXPECT_EQ(Get32(file, 68), 16u);
    EXPECT_EQ(Get32(file, 80), 2u) << "channels";
    EXPECT_EQ(Get32(file, 88), 3200u) << "every sample";
    // The frames chain; the last points back at the first.
    size_t at = Get32(file, 40);
    // The header gives the first frame's offset and size. The size of each later frame is known
    // just from the frame before it.
    uint32_t frameSize = Get32(file, 24);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(at % 32, 0u);
        EXPECT_LE(frameSize, Get32(file, 8));
        // The first word of a frame is the size of the next one. It is read before the position
        // moves on.
        const uint32_t next = Get32(file, at);
        at += frameSize;
        frameSize = next;
    }
    // The frame sizes add up to exactly the end of the file, so nothing lies between the frames or
    // after the last.
    EXPECT_EQ(at, file.size());
    // After the third frame the size carried over is the first frame's, which lets a looping
    // player go on without the header.
    EXPECT_EQ(frameSize, Get32(file, 24));

    // A picture of another size than the first three is refused.
    source.frames.push_back(Halves(18, 8, 0, 0));
    EXPECT_FALSE(BuildMovie(source, &file, &error));
    // The odd picture is taken out again so that the sample rate is the one thing wrong in the
    // next build.
    source.frames.pop_back();
    sound.rate = 48000;
    EXPECT_FALSE(BuildMovie(source, &file, &error));
}

TEST(MovieFileTest, TheToolPacksPicturesAndASound)
{
    const std::string folder = MakeTempFolder("movie-tool");
    const TplImage picture = Halves(16, 8, 30, 90);
    WriteHostFile(folder + "/a.ppm", BuildPpm(picture));
    WriteHostFile(folder + "/b.ppm", BuildPpm(picture));
    PcmSound sound;
    sound.channels = 1;
    // At 25 frames a second the two pictures span 2560 samples, more than the 2000 given, so the
    // sound ends within the second frame. The first still gets its full 1280.
    sound.samples = Tone(500, 2000, 1);
    WriteHostFile(folder + "/s.wav", WriteWave(sound));
    const ProgramRun run = RunProgram(
        "movie", {"pack", folder + "/m.thp", folder + "/a.ppm", folder + "/b.ppm", "--audio", folder + "/s.wav",
                  "--fps", "25"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> file = ReadHostFile(folder + "/m.thp");
    ASSERT_GT(file.size(), 96u);
    EXPECT_EQ(Get32(file, 20), 2u);
    EXPECT_EQ(Get32(file, 12), 1280u) << "32000 / 25";
    // Pictures are required: an output name alone must end in a non-zero exit.
    EXPECT_NE(RunProgram("movie", {"pack", folder + "/m.thp"}).exitCode, 0);
    EXPECT_NE(RunProgram("movie", {"pack", folder + "/m.thp", folder + "/missing.ppm"}).exitCode, 0);
    std::filesystem::remove_all(folder);
}
} // namespace movie_file_test
