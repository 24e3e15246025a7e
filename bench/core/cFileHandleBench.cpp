// Reading a 64 MB file through the file handle: as a compressed container and
// as the plain file, sequentially and with seeks, beside the host's own reads
// of the same files (for the container, its reads of the same stored blocks
// expanded with liblzf). Each benchmark first checks that the handle gives
// the file's bytes.
#include "bench/PeerRatio.h"
#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "core/cLZF.h"
#include "sdk/dvd/DVD.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <lzf.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kFileSize = size_t(64) << 20;
constexpr size_t kBlock = 32768;

// Game-like data: mostly repetitive records, every eighth block noise that is
// stored raw.
std::vector<uint8_t> MakeData()
{
    std::vector<uint8_t> data(kFileSize);
    uint32_t state = 12345;
    for (size_t i = 0; i < kFileSize; i += 4)
    {
        state = state * 1103515245u + 12345u;
        const bool noise = (i / kBlock) % 8 == 7;
        const uint32_t word = noise ? state : (state >> 28) * 0x01010101u + static_cast<uint32_t>(i / 4096);
        std::memcpy(&data[i], &word, 4);
    }
    return data;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& data)
{
    const size_t blocks = (data.size() + kBlock - 1) / kBlock;
    std::vector<uint8_t> out(16 + 4 * (blocks + 1));
    std::vector<uint8_t> packed(kBlock);
    std::vector<uint32_t> table;
    for (size_t i = 0; i < blocks; ++i)
    {
        const size_t length = std::min(kBlock, data.size() - i * kBlock);
        const unsigned n = cLZF::Compress(&data[i * kBlock], static_cast<unsigned>(length), packed.data(),
                                          static_cast<unsigned>(length - 1));
        table.push_back(static_cast<uint32_t>(out.size()) | (n ? 0 : 0x80000000u));
        if (n)
            out.insert(out.end(), packed.begin(), packed.begin() + n);
        else
            out.insert(out.end(), data.begin() + i * kBlock, data.begin() + i * kBlock + length);
    }
    table.push_back(static_cast<uint32_t>(out.size()));
    cStoreBE32(&out[0], cFileHandle::kContainerMagic0);
    cStoreBE32(&out[4], cFileHandle::kContainerMagic1);
    cStoreBE32(&out[8], static_cast<uint32_t>(data.size()));
    cStoreBE32(&out[12], static_cast<uint32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i)
        cStoreBE32(&out[16 + 4 * i], table[i]);
    return out;
}

// The disc folder with both files, built once per process.
struct Disc
{
    std::string root;
    std::vector<uint8_t> data;
    std::vector<uint8_t> container;

    Disc()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-disc-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        root = ::mkdtemp(buffer.data()) ? buffer.data() : ".";
        data = MakeData();
        container = Pack(data);
        std::ofstream(root + "/plain.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        std::ofstream(root + "/packed.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(container.data()), static_cast<std::streamsize>(container.size()));
        DVDInit();
        DVDHostSetRoot(root.c_str());
    }
    ~Disc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Disc& GetDisc()
{
    static Disc disc;
    return disc;
}

// One whole pass over the file through the handle; false when it does not
// open.
bool ReadWhole(const char* name, std::vector<uint8_t>& buffer, unsigned flags = cFileHandle::kFlagDoubleBuffered)
{
    cFileHandle file;
    if (!file.Open(name, flags))
        return false;
    // Unbuffered reads go straight into 32-byte aligned memory.
    uint8_t* data = buffer.data() + (32 - reinterpret_cast<uintptr_t>(buffer.data()) % 32) % 32;
    const unsigned size = static_cast<unsigned>(buffer.size() - 32);
    while (file.Read(data, size) > 0)
        benchmark::DoNotOptimize(data);
    return true;
}

// The host's own reads of the plain file, without the disc stand-in.
void HostReadWhole(std::vector<uint8_t>& buffer, size_t size = 0)
{
    const std::string path = GetDisc().root + "/plain.bin";
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), size ? size : buffer.size()) > 0)
        benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
}

// The floor under the double-buffered handle: the host's reads of the plain
// file in 32 KB windows into one buffer, each window then copied to the
// caller (a window is read ahead before the caller's memory is known, so
// every byte is copied twice).
void HostReadWindowsWhole(std::vector<uint8_t>& window, std::vector<uint8_t>& buffer)
{
    const std::string path = GetDisc().root + "/plain.bin";
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t at = 0;
    for (;;)
    {
        const ssize_t n = ::pread(fd, window.data(), kBlock, static_cast<off_t>(at));
        if (n <= 0)
            break;
        std::memcpy(buffer.data() + at % 65536, window.data(), static_cast<size_t>(n));
        benchmark::DoNotOptimize(buffer.data());
        at += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Where block i of the container is stored, and how.
struct StoredBlock
{
    uint32_t start;
    uint32_t length;
    bool raw;
};

StoredBlock BlockAt(const std::vector<uint8_t>& container, size_t i)
{
    const uint32_t entry = cLoadBE32(&container[16 + 4 * i]);
    const uint32_t start = entry & 0x7FFFFFFF;
    const uint32_t end = cLoadBE32(&container[16 + 4 * (i + 1)]) & 0x7FFFFFFF;
    return {start, end - start, (entry & 0x80000000u) != 0};
}

// liblzf (or a copy, for a raw block) from the stored bytes into out.
void ExpandStored(const uint8_t* stored, const StoredBlock& block, std::vector<uint8_t>& out)
{
    if (block.raw)
        std::memcpy(out.data(), stored, block.length);
    else
        lzf_decompress(stored, block.length, out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
}

// liblzf on the blocks already in memory: the floor under the container
// reader.
void LzfWhole(std::vector<uint8_t>& out)
{
    const std::vector<uint8_t>& container = GetDisc().container;
    const uint32_t count = cLoadBE32(&container[12]);
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        const StoredBlock block = BlockAt(container, i);
        ExpandStored(&container[block.start], block, out);
    }
}

// The host's reads of the container's stored blocks in file order, each
// expanded with liblzf: the same file I/O and the same expansion as the
// container reader's pass.
void HostReadLzfWhole(const char* name, std::vector<uint8_t>& stored, std::vector<uint8_t>& out)
{
    const std::vector<uint8_t>& container = GetDisc().container;
    const int fd = ::open((GetDisc().root + "/" + name).c_str(), O_RDONLY);
    const uint32_t count = cLoadBE32(&container[12]);
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        const StoredBlock block = BlockAt(container, i);
        benchmark::DoNotOptimize(::pread(fd, stored.data(), block.length, block.start));
        ExpandStored(stored.data(), block, out);
    }
    ::close(fd);
}

// Whether a whole pass through the handle gives the file's bytes.
bool ReadsTheData(const char* name, unsigned flags)
{
    const std::vector<uint8_t>& data = GetDisc().data;
    cFileHandle file;
    if (!file.Open(name, flags))
        return false;
    std::vector<uint8_t> buffer(65536 + 32);
    uint8_t* chunk = buffer.data() + (32 - reinterpret_cast<uintptr_t>(buffer.data()) % 32) % 32;
    size_t pos = 0;
    for (;;)
    {
        const unsigned n = file.Read(chunk, 65536);
        if (n == 0)
            break;
        if (pos + n > data.size() || std::memcmp(chunk, &data[pos], n) != 0)
            return false;
        pos += n;
    }
    return pos == data.size();
}

constexpr unsigned kSeeks = 256;
constexpr unsigned kPiece = 16384;

void SeekPieces(cFileHandle& file, std::mt19937& random, std::vector<uint8_t>& buffer)
{
    for (unsigned i = 0; i < kSeeks; ++i)
    {
        file.SetCurrentPos(random() % (kFileSize - kPiece));
        file.Read(buffer.data(), kPiece);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void HostPreadPieces(int fd, std::mt19937& random, std::vector<uint8_t>& buffer)
{
    for (unsigned i = 0; i < kSeeks; ++i)
    {
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), kPiece, random() % (kFileSize - kPiece)));
        benchmark::DoNotOptimize(buffer.data());
    }
}

// The floor under a seek of the double-buffered handle: the host's reads of
// the 32 KB windows the piece lies in (one, or two when it crosses into the
// next), the piece then copied out of them.
void HostPreadWindowPieces(int fd, std::mt19937& random, std::vector<uint8_t>& windows,
                           std::vector<uint8_t>& buffer)
{
    for (unsigned i = 0; i < kSeeks; ++i)
    {
        const size_t pos = random() % (kFileSize - kPiece);
        const size_t first = pos / kBlock * kBlock;
        const size_t length = (pos + kPiece > first + kBlock ? 2 : 1) * kBlock;
        benchmark::DoNotOptimize(::pread(fd, windows.data(), length, static_cast<off_t>(first)));
        std::memcpy(buffer.data(), windows.data() + (pos - first), kPiece);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// The host's reads of the stored blocks a piece touches, each expanded with
// liblzf: what a seek into the container costs without the file handle.
void HostPreadLzfPieces(int fd, std::mt19937& random, std::vector<uint8_t>& stored, std::vector<uint8_t>& out)
{
    const std::vector<uint8_t>& container = GetDisc().container;
    for (unsigned i = 0; i < kSeeks; ++i)
    {
        const size_t pos = random() % (kFileSize - kPiece);
        for (size_t index = pos / kBlock; index <= (pos + kPiece - 1) / kBlock; ++index)
        {
            const StoredBlock block = BlockAt(container, index);
            benchmark::DoNotOptimize(::pread(fd, stored.data(), block.length, block.start));
            ExpandStored(stored.data(), block, out);
        }
    }
}

void ReadSequential(benchmark::State& state, const char* name, bool compressed,
                    unsigned flags = cFileHandle::kFlagDoubleBuffered, unsigned piece = 65536)
{
    GetDisc();
    if (!ReadsTheData(name, flags))
    {
        state.SkipWithError("the handle's bytes differ from the file's");
        return;
    }
    std::vector<uint8_t> buffer(piece + 32);
    for (auto _ : state)
    {
        if (!ReadWhole(name, buffer, flags))
        {
            state.SkipWithError("open failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
    std::vector<uint8_t> out(kBlock);
    if (compressed)
    {
        // The like-for-like peer reads the stored blocks from the file as
        // the handle does; liblzf on blocks already in memory is the floor.
        std::vector<uint8_t> stored(kBlock);
        SetPeerRatio(state, "vs_read_lzf", [&] { ReadWhole(name, buffer, flags); },
                     [&] { HostReadLzfWhole(name, stored, out); }, 5);
        SetPeerRatio(state, "vs_lzf_in_memory", [&] { ReadWhole(name, buffer, flags); }, [&] { LzfWhole(out); }, 5);
    }
    else
    {
        SetPeerRatio(state, "vs_read", [&] { ReadWhole(name, buffer, flags); }, [&] { HostReadWhole(buffer, buffer.size() - 32); }, 5);
        if (flags & cFileHandle::kFlagDoubleBuffered)
        {
            std::vector<uint8_t> window(kBlock);
            SetPeerRatio(state, "vs_pread_copy", [&] { ReadWhole(name, buffer, flags); },
                         [&] { HostReadWindowsWhole(window, buffer); }, 5);
        }
    }
}

void ReadSeeks(benchmark::State& state, const char* name)
{
    GetDisc();
    std::vector<uint8_t> buffer(kPiece);
    cFileHandle file;
    if (!file.Open(name, cFileHandle::kFlagDoubleBuffered))
    {
        state.SkipWithError("open failed");
        return;
    }
    // The pieces must be the file's bytes at the seeked positions.
    {
        const std::vector<uint8_t>& data = GetDisc().data;
        std::mt19937 check(2);
        for (unsigned i = 0; i < kSeeks; ++i)
        {
            const size_t pos = check() % (kFileSize - kPiece);
            file.SetCurrentPos(static_cast<unsigned>(pos));
            if (file.Read(buffer.data(), kPiece) != kPiece ||
                std::memcmp(buffer.data(), &data[pos], kPiece) != 0)
            {
                state.SkipWithError("a seeked piece differs from the file's bytes");
                return;
            }
        }
    }
    std::mt19937 random(1);
    for (auto _ : state)
        SeekPieces(file, random, buffer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSeeks * kPiece);
    // Both sides of a pair visit the same positions in the same order: each
    // has its own generator with the same seed and draws as many numbers.
    std::mt19937 ours(3);
    std::mt19937 peer(3);
    if (!file.IsCompressed())
    {
        const int fd = ::open((GetDisc().root + "/plain.bin").c_str(), O_RDONLY);
        SetPeerRatio(state, "vs_pread", [&] { SeekPieces(file, ours, buffer); },
                     [&] { HostPreadPieces(fd, peer, buffer); });
        std::mt19937 oursAgain(3);
        std::mt19937 floor(3);
        std::vector<uint8_t> windows(2 * kBlock);
        SetPeerRatio(state, "vs_pread_windows", [&] { SeekPieces(file, oursAgain, buffer); },
                     [&] { HostPreadWindowPieces(fd, floor, windows, buffer); });
        ::close(fd);
    }
    else
    {
        // A seek into the container expands the one or two blocks the piece
        // touches: the peer reads and expands the same blocks.
        const int packedFd = ::open((GetDisc().root + "/" + name).c_str(), O_RDONLY);
        std::vector<uint8_t> stored(kBlock);
        std::vector<uint8_t> out(kBlock);
        SetPeerRatio(state, "vs_pread_lzf", [&] { SeekPieces(file, ours, buffer); },
                     [&] { HostPreadLzfPieces(packedFd, peer, stored, out); });
        ::close(packedFd);
    }
}

void BM_ContainerSequential(benchmark::State& state) { ReadSequential(state, "packed.bin", true); }
void BM_PlainSequential(benchmark::State& state) { ReadSequential(state, "plain.bin", false); }
// Without the windows: each read goes from the drive straight to the caller.
void BM_PlainUnbufferedSequential(benchmark::State& state) { ReadSequential(state, "plain.bin", false, 0); }
// Pieces of 1 MB (a texture's or a sound bank's data read at once): the whole
// windows past the two read ahead go straight into the caller's memory.
void BM_PlainSequentialLong(benchmark::State& state)
{
    ReadSequential(state, "plain.bin", false, cFileHandle::kFlagDoubleBuffered, 1u << 20);
}
void BM_ContainerSeeks(benchmark::State& state) { ReadSeeks(state, "packed.bin"); }
void BM_PlainSeeks(benchmark::State& state) { ReadSeeks(state, "plain.bin"); }

void BM_LzfBlocksInMemory(benchmark::State& state)
{
    std::vector<uint8_t> out(kBlock);
    for (auto _ : state)
        LzfWhole(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_HostReadSequential(benchmark::State& state)
{
    GetDisc();
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state)
        HostReadWhole(buffer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

// The host's own reads at the seeking benchmarks' positions.
void BM_HostPreadSeeks(benchmark::State& state)
{
    GetDisc();
    std::vector<uint8_t> buffer(kPiece);
    const int fd = ::open((GetDisc().root + "/plain.bin").c_str(), O_RDONLY);
    std::mt19937 random(1);
    for (auto _ : state)
        HostPreadPieces(fd, random, buffer);
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSeeks * kPiece);
}

BENCHMARK(BM_ContainerSequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUnbufferedSequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSequentialLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfBlocksInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostReadSequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostPreadSeeks)->Unit(benchmark::kMillisecond);

} // namespace
