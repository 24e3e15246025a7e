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

// Packs size bytes into a container. False when the data is too large for
// the format's 31-bit offsets.
bool PackContainer(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// Packs the host file source into the container file target.
bool PackContainerFile(const std::string& source, const std::string& target, std::string* error);

// Reads the host file source through the runtime's own file handle (as a
// disc file of a disc that is its folder) and writes the plain bytes to the
// host file target. Works for containers and plain files alike.
bool UnpackContainerFile(const std::string& source, const std::string& target, std::string* error);
