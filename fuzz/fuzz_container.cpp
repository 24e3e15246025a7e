// Any bytes as a disc file: the handle recognises a container or a plain
// file, and reads it whole, in pieces and after seeks, in both reading modes.
// Every read lands in a buffer of exactly the size asked for.
#include "core/cFileHandle.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

void Exercise(unsigned flags, const uint8_t* data, size_t size)
{
    cFileHandle file;
    if (!file.Open("input.bin", flags))
        return;
    const unsigned total = file.GetSize();
    // Whole, in pieces of varying size, bounded so that huge claimed sizes
    // cost no more than the input itself.
    unsigned budget = 1u << 20;
    size_t k = 0;
    while (budget > 0)
    {
        // Odd bytes ask for pieces of any length; even ones for long pieces
        // of whole 4 KB into 32-byte aligned memory, which a double-buffered
        // handle reads partly straight from the drive.
        const unsigned b = size ? data[k++ % size] : 0;
        const unsigned n = (b & 1) ? 1 + b * 257u : 4096u * (1 + b);
        uint8_t* piece = new (std::align_val_t(32)) uint8_t[n];
        const unsigned got = file.Read(piece, n);
        ::operator delete[](piece, std::align_val_t(32));
        if (got == 0)
            break;
        if (got > n)
            std::abort();
        budget = got < budget ? budget - got : 0;
    }
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4)
    {
        const unsigned pos = (static_cast<unsigned>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % (total + 2);
        file.SetCurrentPos(pos);
        const unsigned n = 1 + data[i + 3] * 131u;
        std::vector<uint8_t> piece(n);
        if (file.Read(piece.data(), n) > n)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("input.bin", data, size))
        return 0;
    Exercise(cFileHandle::kFlagDoubleBuffered, data, size);
    Exercise(0, data, size);
    return 0;
}
