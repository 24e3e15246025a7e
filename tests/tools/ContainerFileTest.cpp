/*
 * Checks the compressed container format from three sides: the bytes the packer lays out, the
 * runtime file handle reading them back, and the command-line tool. Most inputs are generated text
 * and noise, packed in 32 KB blocks, then read or damaged through the block table behind the
 * 16-byte header. The reading tests run once for each open mode, writing a container to a
 * temporary disc and opening it there by its relative name. The tool tests work on host paths and
 * compare whole files, messages and exit codes.
 */
#include "tools/container/ContainerFile.h"

#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <lzf.h>
#include <random>

#include <sys/resource.h>

namespace
{

// Bytes of expanded data in each block but the last, which holds the remainder. Block i therefore
// starts at i * 32768 in the plain data.
constexpr unsigned kBlock = 32768;

// 70,000 bytes: text, then a block of noise that LZF cannot shrink, then text.
std::vector<uint8_t> MixedFile()
{
    // The three blocks are text in bytes 0 to 32767, noise in 32768 to 65535, and 4464 bytes of
    // text from 65536 on. One file thus has a full compressed block, a raw one and a short last
    // one.
    std::vector<uint8_t> bytes = TextBytes(70000, 1);
    const std::vector<uint8_t> noise = NoiseBytes(kBlock, 2);
    std::copy(noise.begin(), noise.end(), bytes.begin() + kBlock);
    return bytes;
}

// A failed pack is recorded with EXPECT because ASSERT returns without a value and cannot be used
// in a function that returns one.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> container;
    EXPECT_TRUE(PackContainer(bytes.data(), bytes.size(), &container));
    return container;
}

// Reads table entry i, big-endian, after the 16-byte header. The top bit marks a raw block and the
// low 31 bits are the block's offset in the file, so a caller must mask the entry before using it
// as an offset unless the bit is known to be clear.
uint32_t Entry(const std::vector<uint8_t>& container, unsigned i)
{
    return cLoadBE32(&container[16 + 4 * i]);
}

TEST(Container, PackedLayoutFollowsTheFormat)
{
    const std::vector<uint8_t> bytes = MixedFile();
    const std::vector<uint8_t> container = Pack(bytes);
    EXPECT_EQ(cLoadBE32(&container[0]), 0x2FA9C056u);
    EXPECT_EQ(cLoadBE32(&container[4]), 0xCD332E57u);
    EXPECT_EQ(cLoadBE32(&container[8]), 70000u);
    // Three blocks need four entries: a start for each block, and the end of the last one, which
    // gives that block its length.
    ASSERT_EQ(cLoadBE32(&container[12]), 4u);
    EXPECT_EQ(Entry(container, 0), 32u); // right after the four-entry table
    EXPECT_EQ(Entry(container, 0) & 0x80000000u, 0u);
    EXPECT_NE(Entry(container, 1) & 0x80000000u, 0u); // the noise is stored raw
    EXPECT_EQ(Entry(container, 2) & 0x80000000u, 0u);
    // A block's stored length is the distance to the next entry's offset. Raw storage keeps it at
    // the full 32768 bytes.
    EXPECT_EQ((Entry(container, 2) & 0x7FFFFFFF) - (Entry(container, 1) & 0x7FFFFFFF), kBlock);
    EXPECT_EQ(Entry(container, 3), container.size());
    EXPECT_EQ(0, std::memcmp(&container[Entry(container, 1) & 0x7FFFFFFF], bytes.data() + kBlock, kBlock));

    // Every compressed block is exactly liblzf's own output for that block.
    for (unsigned i : {0u, 2u})
    {
        // For block 2 this is 70000 - 65536 = 4464 bytes.
        const unsigned length = std::min<unsigned>(kBlock, 70000 - i * kBlock);
        std::vector<uint8_t> direct(length);
        // The output limit of length - 1 makes liblzf return 0 unless the block shrinks by at
        // least one byte, which is the condition for storing it compressed.
        const unsigned packed = lzf_compress(bytes.data() + i * kBlock, length, direct.data(), length - 1);
        ASSERT_GT(packed, 0u);
        const uint32_t start = Entry(container, i);
        // The next entry is masked because block 0 is followed by the raw block, whose entry has
        // its top bit set.
        ASSERT_EQ((Entry(container, i + 1) & 0x7FFFFFFF) - start, packed);
        EXPECT_EQ(0, std::memcmp(&container[start], direct.data(), packed));
    }

    std::vector<uint8_t> empty;
    ASSERT_TRUE(PackContainer(nullptr, 0, &empty));
    // With no data there are no blocks, just the 16-byte header and one end entry: 16 + 4 = 20
    // bytes, and that entry points at 20.
    EXPECT_EQ(empty.size(), 20u);
    EXPECT_EQ(cLoadBE32(&empty[12]), 1u);
    EXPECT_EQ(cLoadBE32(&empty[16]), 20u);
}

// The test parameter is the flags value passed to Open, so the same expectations hold for plain
// and double-buffered handles.
class ContainerReadTest : public ::testing::TestWithParam<unsigned>
{
protected:
    TempDisc disc;
};

TEST_P(ContainerReadTest, ReadsBackInSmallPiecesAndAfterSeeks)
{
    const std::vector<uint8_t> bytes = MixedFile();
    disc.Write("mixed.bin", Pack(bytes));
    cFileHandle file;
    ASSERT_TRUE(file.Open("mixed.bin", GetParam()));
    EXPECT_TRUE(file.IsCompressed());
    EXPECT_EQ(file.GetSize(), 70000u);

    std::vector<uint8_t> got(70000);
    unsigned pos = 0;
    while (pos < 70000)
    {
        // 777 does not divide 32768, so some pieces straddle a block boundary. The last one is 70
        // bytes, since 90 * 777 = 69930.
        const unsigned n = file.Read(&got[pos], std::min(777u, 70000 - pos));
        // A read of nothing must end the test here, or the loop would never advance.
        ASSERT_GT(n, 0u) << pos;
        pos += n;
    }
    // At the end of the data a read returns 0 and leaves the buffer as it was, so the comparison
    // below still sees the full content.
    EXPECT_EQ(file.Read(got.data(), 1), 0u);
    EXPECT_EQ(got, bytes);

    // The fixed seed gives the same 300 seeks in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i)
    {
        // The modulus is one more than the size, so that a seek to exactly the end, 70000, can
        // occur too.
        const unsigned at = random() % 70001;
        const unsigned n = random() % 40000;
        file.SetCurrentPos(at);
        ASSERT_EQ(file.GetCurrentPos(), at);
        // One extra byte guards the end of the buffer. It also gives a request of 0 bytes a valid
        // buffer.
        std::vector<uint8_t> piece(n + 1, 0xEE);
        // A request running past the end is cut there: 40 bytes asked at 69990 return 10.
        const unsigned expected = std::min(n, 70000 - at);
        ASSERT_EQ(file.Read(piece.data(), n), expected) << at << "+" << n;
        ASSERT_EQ(0, std::memcmp(piece.data(), bytes.data() + at, expected)) << at << "+" << n;
        ASSERT_EQ(piece[n], 0xEE);
    }
}

// Moving inside the expanded block reads no disc; without the windows
// another block is read from the disc.
TEST_P(ContainerReadTest, SeeksInsideTheExpandedBlockReadNoDisc)
{
    const std::vector<uint8_t> bytes = TextBytes(200000, 6);
    disc.Write("seek.bin", Pack(bytes));
    cFileHandle file;
    ASSERT_TRUE(file.Open("seek.bin", GetParam()));
    auto readsFor = [&](unsigned pos) { return DiscReadsToReadAt(file, bytes, pos); };
    // Byte 40000 lies in block 1, which spans 32768 to 65535. This call brings that block in, and
    // the three that follow stay within it.
    readsFor(40000); // block 1
    EXPECT_EQ(readsFor(32768), 0u);
    EXPECT_EQ(readsFor(65534), 0u);
    EXPECT_EQ(readsFor(50000), 0u);
    if (GetParam() == 0)
    {
        // Byte 150000 is in block 4, so the plain handle has to fetch it.
        EXPECT_GT(readsFor(150000), 0u) << "another block: read from the disc";
    }
}

// The reader's bytes equal what liblzf itself expands from each stored block.
TEST_P(ContainerReadTest, ReaderMatchesLiblzfOnEveryBlock)
{
    const std::vector<uint8_t> bytes = TextBytes(100000, 9);
    const std::vector<uint8_t> container = Pack(bytes);
    disc.Write("text.bin", container);
    cFileHandle file;
    ASSERT_TRUE(file.Open("text.bin", GetParam()));
    const unsigned count = cLoadBE32(&container[12]);
    // The last table entry is the end offset, not a block, so the loop stops one short of the
    // count. Here 100000 bytes give four blocks and five entries.
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        const uint32_t start = Entry(container, i);
        // liblzf can expand just the compressed blocks. The clear top bit also means that start
        // can be used as an offset unmasked.
        ASSERT_EQ(start & 0x80000000u, 0u);
        std::vector<uint8_t> direct(kBlock);
        // The expanded length is kBlock for all but the last block, which holds 100000 - 98304 =
        // 1696 bytes.
        const unsigned length = lzf_decompress(&container[start], Entry(container, i + 1) - start, direct.data(), kBlock);
        direct.resize(length);
        std::vector<uint8_t> read(length);
        file.SetCurrentPos(i * kBlock);
        ASSERT_EQ(file.Read(read.data(), length), length);
        EXPECT_EQ(read, direct) << i;
    }
}

TEST_P(ContainerReadTest, EmptyContainerYieldsNoData)
{
    disc.Write("empty.bin", Pack({}));
    cFileHandle file;
    ASSERT_TRUE(file.Open("empty.bin", GetParam()));
    EXPECT_TRUE(file.IsCompressed());
    EXPECT_EQ(file.GetSize(), 0u);
    // The sentinel value shows that a read of nothing does not touch the caller's buffer.
    uint8_t byte = 0x11;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(byte, 0x11);
}

// Damaged containers: either the open fails, or the read of the damaged part
// comes back short; no byte lands past what was asked.
TEST_P(ContainerReadTest, DamagedContainersFailCleanly)
{
    const std::vector<uint8_t> bytes = MixedFile();
    const std::vector<uint8_t> good = Pack(bytes);
    // Offsets taken from the sound container, from which the damage below is built. Entry 1 is
    // masked since the noise block is raw.
    const uint32_t b0 = Entry(good, 0), b1 = Entry(good, 1) & 0x7FFFFFFF, b2 = Entry(good, 2), end = Entry(good, 3);

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool opens;
        // It comes out as a whole number of blocks, because the block holding the damage yields
        // nothing while those before it still read.
        unsigned readable; // bytes that still read from position 0
    };
    auto setEntry = [](std::vector<uint8_t>& c, unsigned i, uint32_t v) { cStoreBE32(&c[16 + 4 * i], v); };
    const std::vector<Case> cases = {
        {"count disagrees with the size", [](auto& c) { cStoreBE32(&c[12], 5); }, false, 0},
        {"size disagrees with the count", [](auto& c) { cStoreBE32(&c[8], 100000); }, false, 0},
        {"huge count", [](auto& c) { cStoreBE32(&c[12], 0x40000000); }, false, 0},
        {"table runs past the file", [](auto& c) { c.resize(24); }, false, 0},
        {"header cut short", [](auto& c) { c.resize(12); }, false, 0},
        {"end entry past the file", [&](auto& c) { setEntry(c, 3, end + 1); }, false, 0},
        {"file cut inside the last block", [&](auto& c) { c.resize(end - 10); }, false, 0},
        {"block inside the table", [&](auto& c) { setEntry(c, 0, 20); }, true, 0},
        {"offsets run backwards", [&](auto& c) { setEntry(c, 2, b1 - 1); }, true, kBlock},
        {"compressed block over 32 KB",
         [&](auto& c) {
             // Storing the offset without its top bit turns the raw block into a compressed one.
             // Block 0 is untouched, so 32768 bytes still read.
             setEntry(c, 1, b1); // block 1 claims to be compressed: 32768 bytes stored
         },
         true, kBlock},
        {"raw block of the wrong length", [&](auto& c) { setEntry(c, 0, b0 | 0x80000000u); }, true, 0},
        {"block expands short",
         [&](auto& c) {
             // Block 2 replaced by the compression of fewer bytes than it holds.
             std::vector<uint8_t> packed(kBlock);
             // The new data is a valid compression, but of 1000 bytes where the header implies
             // 4464 for block 2. Just the check on the expanded length can notice it.
             const unsigned n = lzf_compress(bytes.data() + 2 * kBlock, 1000, packed.data(), 999);
             ASSERT_GT(n, 0u);
             c.resize(b2);
             c.insert(c.end(), packed.begin(), packed.begin() + n);
             // The end entry must follow the new file size; otherwise the container could be
             // refused at opening and the short block never reached.
             setEntry(c, 3, static_cast<uint32_t>(c.size()));
         },
         true, 2 * kBlock},
        {"block of garbage", [&](auto& c) { std::fill(c.begin() + b0, c.begin() + b0 + 50, 0xFF); }, true, 0},
    };
    for (const Case& c : cases)
    {
        // Each case damages a fresh copy, so that one case's change does not carry into the next.
        std::vector<uint8_t> damaged = good;
        c.damage(damaged);
        disc.Write("bad.bin", damaged);
        cFileHandle file;
        ASSERT_EQ(file.Open("bad.bin", GetParam()), c.opens) << c.what;
        if (!c.opens)
        {
            EXPECT_FALSE(file.IsOpen()) << c.what;
            continue;
        }
        // The 64 extra bytes lie beyond the requested 70000 and must keep their fill value.
        std::vector<uint8_t> got(70000 + 64, 0x5A);
        const unsigned n = file.Read(got.data(), 70000);
        EXPECT_EQ(n, c.readable) << c.what;
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data(), n)) << c.what;
        for (size_t i = 70000; i < got.size(); ++i)
            ASSERT_EQ(got[i], 0x5A) << c.what;
        // A read that starts in the damaged part fails again, it is not skipped.
        file.SetCurrentPos(n);
        EXPECT_EQ(file.Read(got.data(), 100), 0u) << c.what;
    }
}

// Each TEST_P above runs once with no flags and once with the double-buffering flag; the lambda
// turns the value into the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, ContainerReadTest,
                         ::testing::Values(0u, unsigned(cFileHandle::kFlagDoubleBuffered)),
                         [](const auto& info) { return info.param ? "DoubleBuffered" : "Plain"; });

TEST(ContainerTool, PacksAndUnpacksFiles)
{
    TempDisc disc;
    const std::vector<uint8_t> bytes = MixedFile();
    const std::string plain = disc.Write("in/plain.bin", bytes);
    const std::string packed = disc.Root() + "/in/packed.bin";
    const std::string out = disc.Root() + "/out.bin";
    std::string error;
    ASSERT_TRUE(PackContainerFile(plain, packed, &error)) << error;
    ASSERT_TRUE(UnpackContainerFile(packed, out, &error)) << error;
    // The result is read with a plain host stream, so the check does not depend on the code that
    // unpacked it.
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(std::string(DVDHostGetRoot()), disc.Root()); // the disc setting is given back

    EXPECT_FALSE(UnpackContainerFile(disc.Root() + "/missing.bin", out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PackContainerFile(disc.Root() + "/missing.bin", out, &error));
}

// The program as a user meets it: every failure says what went wrong and
// ends with a non-zero exit; host paths follow the host's rules, not the
// disc's (no folded case, no '\\' separator).
TEST(ContainerTool, FailuresSaySoAndHostPathsAreHostPaths)
{
    TempDisc disc;
    const std::vector<uint8_t> bytes = MixedFile();
    const std::string plain = disc.Write("plain.bin", bytes);
    const std::string packed = disc.Write("small.ctr", Pack(bytes));
    // On the host a backslash is an ordinary character in a file name. This file and odd/name.ctr
    // hold different data, so opening the wrong one shows in the bytes.
    const std::string odd = disc.Write("odd\\name.ctr", Pack(bytes));
    disc.Write("odd/name.ctr", Pack(TextBytes(100, 3)));
    const std::string out = disc.Root() + "/out.bin";
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        // Text the output must contain. An empty string is found in any output, so the successful
        // case asks for no message.
        const char* says;
    };
    // Exit code 1 stands for a failed operation, 2 for wrong arguments and 0 for success. Writes
    // to /dev/full fail with the host's out-of-space error.
    const Case cases[] = {
        {{"pack", disc.Root(), out}, 1, "Is a directory"},
        {{"pack", plain, "/dev/full"}, 1, "No space left on device"},
        {{"pack", plain, disc.Root() + "/no/such/folder/x"}, 1, "cannot write"},
        {{"unpack", "", out}, 1, "cannot read ''"},
        {{"unpack", disc.Root(), out}, 1, "not a file"},
        {{"unpack", packed, "/dev/full"}, 1, "No space left on device"},
        {{"unpack", disc.Root() + "/SMALL.CTR", out}, 1, "No such file"},
        {{"unpack", odd, out}, 0, ""},
        {{"unpack", packed}, 2, "usage"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Removing the output first means that a file found after the run was made by that run.
        std::filesystem::remove(out);
        const ProgramRun run = RunProgram("container", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        std::ifstream in(out, std::ios::binary);
        std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(back, bytes) << "the file named with a backslash, not odd/name.ctr";
    }
}

// A container whose header claims nearly 4 GiB in 512 KB of file: unpacking
// reads the first block, finds the second damaged and stops, holding no more
// memory than the blocks it read.
TEST(ContainerTool, OutputGrowsFromCheckedBlocksNotFromTheHeader)
{
    TempDisc disc;
    const uint32_t size = 0xFFFF0000u;
    // The claimed size is a multiple of the block size: 0xFFFF0000 / 32768 = 131070 blocks, plus
    // the end entry. The table alone takes 4 * 131071 = 524284 bytes.
    const uint32_t entries = size / kBlock + 1;
    // One real block is borrowed from a small container, so that unpacking gets through block 0
    // before meeting damage.
    const std::vector<uint8_t> first = Pack(TextBytes(kBlock, 4));
    const uint32_t firstStart = Entry(first, 0), firstEnd = Entry(first, 1);
    std::vector<uint8_t> claim(16 + 4 * size_t(entries));
    cStoreBE32(&claim[0], 0x2FA9C056u);
    cStoreBE32(&claim[4], 0xCD332E57u);
    cStoreBE32(&claim[8], size);
    cStoreBE32(&claim[12], entries);
    const uint32_t blockStart = static_cast<uint32_t>(claim.size());
    AppendBytes(claim, first.data() + firstStart, firstEnd - firstStart);
    const uint32_t end = static_cast<uint32_t>(claim.size());
    cStoreBE32(&claim[16], blockStart);
    // Entry 1 ends block 0 correctly. From there on neighbouring entries are equal, so the
    // remaining blocks have no stored bytes, while the last entry still matches the file size.
    for (uint32_t i = 1; i < entries; ++i)
        cStoreBE32(&claim[16 + 4 * size_t(i)], end); // empty blocks: damaged
    ASSERT_LT(claim.size(), 600u * 1024);
    const std::string source = disc.Write("claim.ctr", claim);
    const std::string out = disc.Root() + "/out.bin";

    // ru_maxrss is the highest memory use of the process so far, in kilobytes on Linux. The
    // difference of two readings is how far the peak rose during the unpacking.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::string error;
    EXPECT_FALSE(UnpackContainerFile(source, out, &error));
    // Byte 32768 is where the second block starts in the expanded data.
    EXPECT_NE(error.find("damaged block at byte 32768"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(out));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // The limit is 256 MiB, far below the nearly 4 GiB that a buffer sized from the header would
    // need.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes of peak memory";
}

} // namespace
