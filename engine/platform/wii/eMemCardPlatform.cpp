#include "engine/platform/wii/eMemCardPlatform.h"

#include "core/cCRC.h"
#include "core/cEndian.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eTPLReader.h"
#include "sdk/nand/NAND.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char eMemCardPlatform::s_sHomeDir[64] = {};
uint8_t eMemCardPlatform::s_iconData[kIconBytes] = {};
uint8_t eMemCardPlatform::s_bannerData[kBannerBytes] = {};
bool eMemCardPlatform::s_bBannerExists = false;

namespace
{

constexpr uint8_t kPermission = 0x34; // owner read and write, others read
constexpr const char* kTempDir = "/tmp";
constexpr const char* kBannerName = "banner.bin";
constexpr uint32_t kBannerFlag = 0x10;

// Data moves through this buffer, 32-byte aligned as the flash wants it. One
// save operation runs at a time.
alignas(32) uint8_t s_staging[eMemCardPlatform::kPieceSize];
// The banner as it is written.
alignas(32) NANDBanner s_banner;

uint32_t RoundUp32(uint32_t n)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(n) + 31) & ~uint64_t(31));
}

// Writes a new file at tempPath through write(file), closes it and moves it
// into the home folder, where it replaces the file of the same name in one
// step. The status tells the first step that failed; a failure never touches
// the file being replaced, and removes what was written.
template <class Write>
bool ReplaceFile(const char* tempPath, Write&& write)
{
    const int32_t stale = NANDDelete(tempPath);
    if (stale != NAND_RESULT_OK && stale != NAND_RESULT_NOEXISTS)
    {
        eMemCardPlatform::UpdateStatus(stale);
        return false;
    }
    if (eMemCardPlatform::UpdateStatus(NANDCreate(tempPath, kPermission, 0)))
        return false;
    NANDFileInfo file;
    bool ok = eMemCardPlatform::UpdateStatus(NANDOpen(tempPath, &file, NAND_ACCESS_WRITE)) == 0;
    if (ok)
    {
        ok = write(file);
        if (ok)
            ok = eMemCardPlatform::UpdateStatus(NANDClose(&file)) == 0;
        else
            NANDClose(&file);
    }
    if (ok)
        ok = eMemCardPlatform::UpdateStatus(NANDMove(tempPath, eMemCardPlatform::s_sHomeDir)) == 0;
    if (!ok)
        NANDDelete(tempPath); // the status keeps the failure
    return ok;
}

} // namespace

bool eMemCardPlatform::MakePath(char (&out)[kPathSize], const char* folder, const char* name, const char* extension)
{
    if (!folder || !name || !extension)
        return false;
    const int n = std::snprintf(out, sizeof out, "%s/%s%s", folder, name, extension);
    return n > 0 && n < kPathSize;
}

uint32_t eMemCardPlatform::SaveCRC(const uint8_t (&header)[kHeaderSize], const void* data, uint32_t size)
{
    uint8_t zeroed[kHeaderSize];
    std::memcpy(zeroed, header, kHeaderSize);
    cStoreBE32(zeroed, 0);
    const uint32_t r = ~cCRC::Update(0xFFFFFFFFu, zeroed, kHeaderSize);
    return ~cCRC::Update(r, data, size);
}

int eMemCardPlatform::UpdateStatus(long nandResult)
{
    int status;
    if (nandResult > 0)
    {
        status = 9;
    }
    else
    {
        switch (nandResult)
        {
        case NAND_RESULT_OK:
            status = 0;
            break;
        case NAND_RESULT_ACCESS:
            status = 1;
            break;
        case NAND_RESULT_ALLOC_FAILED:
        case NAND_RESULT_BUSY:
            status = 14;
            break;
        case NAND_RESULT_CORRUPT:
            cDisableReset();
            status = 3;
            break;
        case NAND_RESULT_INVALID:
            status = 3;
            break;
        case NAND_RESULT_ECC_CRIT:
        case NAND_RESULT_AUTHENTICATION:
            status = 7;
            break;
        case NAND_RESULT_EXISTS:
        case NAND_RESULT_NOTEMPTY:
            status = 10;
            break;
        case NAND_RESULT_MAXBLOCKS:
            status = 15;
            break;
        case NAND_RESULT_MAXFD:
        case NAND_RESULT_OPENFD:
            status = 4;
            break;
        case NAND_RESULT_MAXFILES:
            status = 17;
            break;
        case NAND_RESULT_NOEXISTS:
            status = 6;
            break;
        default: // NAND_RESULT_MAXDEPTH and anything below the known codes
            status = 9;
            break;
        }
    }
    eMemCard::s_status = status;
    return status;
}

int eMemCardPlatform::UpdateTransferStatus(long nandResult, uint32_t length)
{
    if (nandResult == static_cast<long>(length))
        return UpdateStatus(NAND_RESULT_OK);
    // Fewer bytes than asked for, even none, is a short transfer.
    return UpdateStatus(nandResult >= 0 ? 1 : nandResult);
}

void eMemCardPlatform::Save(const eMemCard::eSaveParams& params)
{
    char path[kPathSize];
    char tempPath[kPathSize];
    if (!MakePath(path, s_sHomeDir, params.name, ".SAV") || !MakePath(tempPath, kTempDir, params.name, ".SAV"))
    {
        UpdateStatus(NAND_RESULT_INVALID);
        return;
    }
    const int32_t lookup = NANDGetStatus(path, nullptr);
    UpdateStatus(lookup);
    if (!params.overwrite)
    {
        if (lookup == NAND_RESULT_OK)
        {
            eMemCard::s_status = 10;
            return;
        }
        if (lookup != NAND_RESULT_NOEXISTS)
            return; // the lookup's own failure
    }

    uint8_t header[kHeaderSize] = {};
    cStoreBE32(header + 4, params.tag);
    cStoreBE32(header + 8, params.size);
    const uint8_t* data = static_cast<const uint8_t*>(params.buffer);
    cStoreBE32(header, SaveCRC(header, data, params.size));

    const bool written = ReplaceFile(tempPath, [&](NANDFileInfo& file) {
        if (UpdateTransferStatus(NANDWrite(&file, header, kHeaderSize), kHeaderSize))
            return false;
        for (uint32_t done = 0; done < params.size;)
        {
            const uint32_t piece = std::min(kPieceSize, params.size - done);
            const uint32_t padded = RoundUp32(piece);
            std::memcpy(s_staging, data + done, piece);
            std::memset(s_staging + piece, 0, padded - piece);
            if (UpdateTransferStatus(NANDWrite(&file, s_staging, padded), padded))
                return false;
            done += piece;
        }
        return true;
    });
    if (written)
        CheckBanner(false);
}

void eMemCardPlatform::Load(const eMemCard::eSaveParams& params)
{
    char path[kPathSize];
    if (!MakePath(path, s_sHomeDir, params.name, ".SAV"))
    {
        UpdateStatus(NAND_RESULT_INVALID);
        return;
    }
    NANDFileInfo file;
    if (UpdateStatus(NANDOpen(path, &file, NAND_ACCESS_READ)))
        return;
    uint8_t header[kHeaderSize];
    if (UpdateTransferStatus(NANDRead(&file, header, kHeaderSize), kHeaderSize))
    {
        NANDClose(&file);
        return;
    }
    if (cLoadBE32(header + 4) != params.tag || cLoadBE32(header + 8) != params.size)
    {
        NANDClose(&file);
        eMemCard::s_status = 7;
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(params.buffer);
    for (uint32_t done = 0; done < params.size;)
    {
        // Each piece is read whole, padding included, but only its data
        // reaches the caller's buffer.
        const uint32_t piece = std::min(kPieceSize, params.size - done);
        const uint32_t padded = RoundUp32(piece);
        const int32_t got = NANDRead(&file, s_staging, padded);
        if (got > 0)
            std::memcpy(out + done, s_staging, std::min(piece, static_cast<uint32_t>(got)));
        if (UpdateTransferStatus(got, padded))
        {
            NANDClose(&file);
            return;
        }
        done += piece;
    }
    if (UpdateStatus(NANDClose(&file)))
        return;
    if (SaveCRC(header, out, params.size) != cLoadBE32(header))
        eMemCard::s_status = 7;
}

void eMemCardPlatform::CheckBanner(bool force)
{
    if (s_bBannerExists)
        return;
    char path[kPathSize];
    char tempPath[kPathSize];
    if (!MakePath(path, s_sHomeDir, kBannerName, "") || !MakePath(tempPath, kTempDir, kBannerName, ""))
    {
        UpdateStatus(NAND_RESULT_INVALID);
        return;
    }
    const int32_t lookup = NANDGetStatus(path, nullptr);
    UpdateStatus(lookup);
    if (!force && lookup != NAND_RESULT_NOEXISTS && lookup != NAND_RESULT_CORRUPT && lookup != NAND_RESULT_INVALID)
    {
        s_bBannerExists = true;
        return;
    }

    // Narrow texts widen by zero extension (Latin-1).
    char16_t title[32];
    char16_t subtitle[32];
    cStrCopy(title, "Pellmoor", 32);
    cStrCopy(subtitle, "Orrinvale", 32);
    NANDInitBanner(&s_banner, 0, title, subtitle);
    std::memcpy(s_banner.bannerTexture, s_bannerData, kBannerBytes);
    std::memcpy(s_banner.iconTexture[0], s_iconData, kIconBytes);
    cStoreBE32(s_banner.flag, cLoadBE32(s_banner.flag) | kBannerFlag);
    cStoreBE16(s_banner.iconSpeed, NANDBannerIconSpeed(0, 3) | NANDBannerIconSpeed(1, 0));

    const uint32_t size = NANDBannerSize(1);
    if (ReplaceFile(tempPath, [&](NANDFileInfo& file) {
            return UpdateTransferStatus(NANDWrite(&file, &s_banner, size), size) == 0;
        }))
        s_bBannerExists = true;
}

bool eMemCardPlatform::ReadTPL(const char* path, char* out, int width, int height)
{
    if (!out || width <= 0 || height <= 0)
        return false;
    const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2;
    return eTPLReader::ReadImage(path, out, size, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                 eTPLReader::kFormatRGB5A3);
}
