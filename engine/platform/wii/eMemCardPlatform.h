#pragma once
// The console half of the save-data service: save files with their CRC
// header in the flash's home folder, and the banner file "banner.bin".
//
// Save file "<home>/<name>.SAV", big-endian words:
//   0   CRC
//   4   tag
//   8   data size in bytes
//   12  20 zero bytes
//   32  the data, padded with zeros to a multiple of 32 bytes
// The CRC is the reflected CRC-32 register started at all ones, run over the
// header with its CRC word zero, complemented, run over the data (the size
// in bytes, no padding) and complemented again.
//
// Banner "<home>/banner.bin": the banner header (title and subtitle, flags,
// icon speeds), the 192 x 64 banner image and one 48 x 48 icon, both RGB5A3
// and read once from the disc files "banner.tpl" and "icon.tpl".
//
// Every file is written as a new file in the flash's "/tmp" folder (a stale
// one from an earlier failure is deleted first), closed, and then moved over
// the file it replaces.
#include "engine/platform/wii/eMemCard.h"

#include <cstddef>
#include <cstdint>

class eMemCardPlatform
{
public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kPieceSize = 0x8000;     // data moves in pieces of at most this
    static constexpr uint32_t kIconWidth = 48;
    static constexpr uint32_t kIconHeight = 48;
    static constexpr uint32_t kBannerWidth = 192;
    static constexpr uint32_t kBannerHeight = 64;
    static constexpr size_t kIconBytes = kIconWidth * kIconHeight * 2;
    static constexpr size_t kBannerBytes = kBannerWidth * kBannerHeight * 2;
    static constexpr int kPathSize = 128;

    static void Save(const eMemCard::eSaveParams& params);
    static void Load(const eMemCard::eSaveParams& params);

    // Reads the single RGB5A3 image of width x height texels of a disc
    // texture-palette file into out (width * height * 2 bytes); false, with
    // out cleared, when the file holds anything else.
    static bool ReadTPL(const char* path, char* out, int width, int height);
    // Turns a flash result into eMemCard::s_status and answers it.
    // Corruption (NAND_RESULT_CORRUPT) also disables reset.
    static int UpdateStatus(long nandResult);
    // The status of a read or write of length bytes: a count short of the
    // length, none at all included, is a failure.
    static int UpdateTransferStatus(long nandResult, uint32_t length);
    // Writes the banner unless it is known to exist. Without force an
    // existing "banner.bin" is kept.
    static void CheckBanner(bool force);

    // "<home>/<name><extension>" into out; false when it does not fit.
    static bool MakePath(char (&out)[kPathSize], const char* folder, const char* name, const char* extension);
    // The CRC of a save's header (its CRC word taken as zero) and data.
    static uint32_t SaveCRC(const uint8_t (&header)[kHeaderSize], const void* data, uint32_t size);

    static char s_sHomeDir[64];
    static uint8_t s_iconData[kIconBytes];
    static uint8_t s_bannerData[kBannerBytes];
    static bool s_bBannerExists;
};
