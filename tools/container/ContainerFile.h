#pragma once
// The compressed file container, as the disc builder writes it and as a
// person checks it:
//
//   u32 0x2FA9C056, u32 0xCD332E57, u32 size S, u32 entry count N,
//   N u32 block offsets, then the blocks.
//
// All words are big-endian. N = ceil(S / 32768) + 1; entry i is the file
// offset of block i (bit 31 set: stored raw, clear: LZF-compressed) and entry
// N - 1 is the end of the data. Block i holds bytes i * 32768 up to
// min((i + 1) * 32768, S) of the plain file. A block that LZF cannot shrink is
// stored raw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The format's limits: the plain size is a 32-bit word, and the stored data
// must end below 2 GiB, where the raw flag of the 31-bit offsets begins.
constexpr size_t kMaxPlainSize = 0xFFFFFFFFu;
constexpr size_t kMaxStoredSize = 0x7FFFFFFFu;

// Packs size bytes into a container. False when the data is too large for
// the format.
bool PackContainer(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// The file tools below answer false with a message in error when they fail;
// target is written only when everything before it succeeded.

// Packs the host file source into the container file target.
bool PackContainerFile(const std::string& source, const std::string& target, std::string* error);

// Reads the host file source through the runtime's own file handle (as a
// disc file of a disc that is its folder) and writes the plain bytes to the
// host file target. Works for containers and plain files alike.
bool UnpackContainerFile(const std::string& source, const std::string& target, std::string* error);
