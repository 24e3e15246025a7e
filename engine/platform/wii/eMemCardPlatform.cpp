/*
 * Writes and reads the save files and the banner, and turns flash results into a status and a
 * text. Save builds the header and hands ReplaceFile a function that writes the contents; once the
 * new copy is in place, CheckBanner adds the banner through the same ReplaceFile if it is still
 * needed. Load checks the header before it reads data, and the CRC after it. Flash results go
 * through UpdateStatus or UpdateTransferStatus first, because the describing helpers take their
 * words from eMemCard::s_status. The staging and banner buffers are shared statics, so operations
 * must not overlap.
 */
#include "engine/platform/wii/eMemCardPlatform.h"

#include "core/cCRC.h"
#include "core/cEndian.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eTPLReader.h"
#include "sdk/nand/NAND.h"

#include <algorithm>
#include <cstdarg>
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

// Says in words why the operation stops (eMemCard::GetFailure).
__attribute__((format(printf, 1, 2))) void Describe(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A text too long for the buffer is cut off but still ends in a zero byte.
    std::vsnprintf(eMemCard::s_sFailure, sizeof eMemCard::s_sFailure, format, args);
    va_end(args);
}

// The same for a step whose flash call answered result: a transfer of
// length bytes that moved fewer as its counts, anything else as the status
// the result gave. Answers the status.
int DescribeStep(const char* step, long result, uint32_t length)
{
    // For example, 16384 of 32768 bytes gives "writing the data moved 16384 of 32768 bytes". A
    // negative result takes the other branch, whose words come from s_status, so the status has to
    // be updated before this is called.
    if (result >= 0 && static_cast<uint64_t>(result) < length)
        Describe("%s moved %ld of %u bytes", step, result, length);
    else
        Describe("%s: %s", step, eMemCard::StatusText(eMemCard::s_status));
    return eMemCard::s_status;
}

// The status of a flash call of a step, described when it failed.
int StepStatus(const char* step, long result)
{
    // The length of 0 rules out the wording with counts, which makes sense only for transfers.
    return eMemCardPlatform::UpdateStatus(result) ? DescribeStep(step, result, 0) : 0;
}

uint32_t RoundUp32(uint32_t n)
{
    // Adding 31 and clearing the low five bits gives the next multiple of 32: 45 becomes 76, then
    // 64, while 64 stays 64.
    return static_cast<uint32_t>((static_cast<uint64_t>(n) + 31) & ~uint64_t(31));
}

// Writes a new file at tempPath through write(file), closes it and moves it
// into the home folder, where it replaces the file of the same name in one
// step. The status tells the first step that failed; a failure never touches
// the file being replaced, and removes what was written.
template <class Write>
bool ReplaceFile(const char* tempPath, Write&& write)
{
    // A copy left by an earlier failure would make the create fail. That there is none is the
    // usual case and no error.
    const int32_t stale = NANDDelete(tempPath);
    if (stale != NAND_RESULT_OK && stale != NAND_RESULT_NOEXISTS)
    {
        StepStatus("clearing the temporary copy", stale);
        return false;
    }
    if (StepStatus("creating the new copy", NANDCreate(tempPath, kPermission, 0)))
        return false;
    NANDFileInfo file;
    bool ok = StepStatus("opening the new copy", NANDOpen(tempPath, &file, NAND_ACCESS_WRITE)) == 0;
    if (ok)
    {
        // The function passed in must set the status and the text itself when it returns false;
        // nothing is added for it here.
        ok = write(file);
        if (ok)
            ok = StepStatus("closing the new copy", NANDClose(&file)) == 0;
        else
            NANDClose(&file);
    }
    // The move names only the target folder, so the file keeps its name: tempPath must already end
    // in the final file name. It comes after the close, when the contents are complete.
    if (ok)
        ok = StepStatus("moving the new copy over the old one", NANDMove(tempPath, eMemCardPlatform::s_sHomeDir)) == 0;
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
    // snprintf answers the length the whole path needs, even when it cut it. 127 characters fit
    // with their zero byte; 128 do not, and out then holds a cut path that must not be used.
    return n > 0 && n < kPathSize;
}

uint32_t eMemCardPlatform::SaveCRC(const uint8_t (&header)[kHeaderSize], const void* data, uint32_t size)
{
    // Works on a copy with the CRC word cleared, so Save can call it before that word is filled
    // and Load with the header just as it was read.
    uint8_t zeroed[kHeaderSize];
    std::memcpy(zeroed, header, kHeaderSize);
    cStoreBE32(zeroed, 0);
    // The complement between the two runs is part of the file format: without it, saves already on
    // the flash would fail Load's check.
    const uint32_t r = ~cCRC::Update(0xFFFFFFFFu, zeroed, kHeaderSize);
    return ~cCRC::Update(r, data, size);
}

int eMemCardPlatform::UpdateStatus(long nandResult)
{
    int status;
    // Positive results count as failures here, so a byte count must go through
    // UpdateTransferStatus; a complete transfer would otherwise end as status 9.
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
            // The invalid path below shares status 3 but leaves reset alone, which is why the two
            // cases are separate.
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
        Describe("the name makes no path");
        return;
    }
    const int32_t lookup = NANDGetStatus(path, nullptr);
    // A first save gets status 6 here for the moment; the steps that follow replace it.
    UpdateStatus(lookup);
    // With overwrite set, the lookup's result stops nothing, and the steps of ReplaceFile decide
    // the outcome.
    if (!params.overwrite)
    {
        if (lookup == NAND_RESULT_OK)
        {
            eMemCard::s_status = 10;
            Describe("the file exists and may not be replaced");
            return;
        }
        if (lookup != NAND_RESULT_NOEXISTS)
        {
            DescribeStep("looking it up", lookup, 0);
            return;
        }
    }

    uint8_t header[kHeaderSize] = {};
    cStoreBE32(header + 4, params.tag);
    cStoreBE32(header + 8, params.size);
    const uint8_t* data = static_cast<const uint8_t*>(params.buffer);
    // Comes last because the CRC covers the tag and the size. It is taken from the caller's buffer
    // before the data is written, so the buffer must not change until Save returns.
    cStoreBE32(header, SaveCRC(header, data, params.size));

    const bool written = ReplaceFile(tempPath, [&](NANDFileInfo& file) {
        const int32_t wrote = NANDWrite(&file, header, kHeaderSize);
        if (UpdateTransferStatus(wrote, kHeaderSize))
            return DescribeStep("writing the header", wrote, kHeaderSize) == 0;
        // A save of 33000 bytes goes out as 32768 bytes and then 232, padded to 256. done counts
        // data without padding, so it ends exactly at params.size; a size of 0 writes the header
        // alone.
        for (uint32_t done = 0; done < params.size;)
        {
            const uint32_t piece = std::min(kPieceSize, params.size - done);
            const uint32_t padded = RoundUp32(piece);
            std::memcpy(s_staging, data + done, piece);
            // The staging buffer still holds earlier data, which would otherwise end up in the
            // padding.
            std::memset(s_staging + piece, 0, padded - piece);
            const int32_t moved = NANDWrite(&file, s_staging, padded);
            if (UpdateTransferStatus(moved, padded))
                return DescribeStep("writing the data", moved, padded) == 0;
            done += piece;
        }
        return true;
    });
    // The save is already in place at this point, so if writing the banner fails, the status and
    // text left behind are about the banner.
    if (written)
        CheckBanner(false);
}

void eMemCardPlatform::Load(const eMemCard::eSaveParams& params)
{
    char path[kPathSize];
    if (!MakePath(path, s_sHomeDir, params.name, ".SAV"))
    {
        UpdateStatus(NAND_RESULT_INVALID);
        Describe("the name makes no path");
        return;
    }
    NANDFileInfo file;
    if (StepStatus("opening it", NANDOpen(path, &file, NAND_ACCESS_READ)))
        return;
    uint8_t header[kHeaderSize];
    const int32_t got = NANDRead(&file, header, kHeaderSize);
    if (UpdateTransferStatus(got, kHeaderSize))
    {
        if (got >= 0)
            Describe("reading it stopped after %d of its %u header bytes", got, kHeaderSize);
        else
            DescribeStep("reading its header", got, kHeaderSize);
        NANDClose(&file);
        return;
    }
    // Checked before any data is read, so a save with another tag or size leaves the caller's
    // buffer untouched. The caller has to ask for exactly the size that was saved.
    if (cLoadBE32(header + 4) != params.tag || cLoadBE32(header + 8) != params.size)
    {
        NANDClose(&file);
        // Set by hand, since the flash itself reported no error.
        eMemCard::s_status = 7;
        if (cLoadBE32(header + 4) != params.tag)
            Describe("made by another build");
        else
            Describe("size mismatch: its header gives %u bytes of data, %u are read", cLoadBE32(header + 8),
                     params.size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(params.buffer);
    for (uint32_t done = 0; done < params.size;)
    {
        // Each piece is read whole, padding included, but only its data
        // reaches the caller's buffer.
        const uint32_t piece = std::min(kPieceSize, params.size - done);
        const uint32_t padded = RoundUp32(piece);
        const int32_t moved = NANDRead(&file, s_staging, padded);
        // Data reaches the caller before the CRC is known, and a short read still delivers what it
        // got. The buffer's contents count only when the status ends as 0. The smaller of the two
        // lengths keeps padding from running past the caller's buffer.
        if (moved > 0)
            std::memcpy(out + done, s_staging, std::min(piece, static_cast<uint32_t>(moved)));
        if (UpdateTransferStatus(moved, padded))
        {
            if (moved >= 0)
                Describe("reading it stopped after %u of its %u data bytes",
                         done + std::min(piece, static_cast<uint32_t>(moved)), params.size);
            else
                DescribeStep("reading its data", moved, padded);
            NANDClose(&file);
            return;
        }
        done += piece;
    }
    if (StepStatus("closing it", NANDClose(&file)))
        return;
    // Comes after the close, whose success sets the status to 0 and would wipe out a 7 set
    // earlier. The whole header is covered, so a change in its 20 zero bytes also shows up as a
    // mismatch.
    if (SaveCRC(header, out, params.size) != cLoadBE32(header))
    {
        eMemCard::s_status = 7;
        Describe("checksum mismatch");
    }
}

void eMemCardPlatform::CheckBanner(bool force)
{
    // Holds even with force: Initialize clears the flag before its forced call, and after one
    // successful write later saves stop here.
    if (s_bBannerExists)
        return;
    char path[kPathSize];
    char tempPath[kPathSize];
    if (!MakePath(path, s_sHomeDir, kBannerName, "") || !MakePath(tempPath, kTempDir, kBannerName, ""))
    {
        UpdateStatus(NAND_RESULT_INVALID);
        Describe("the banner's name makes no path");
        return;
    }
    const int32_t lookup = NANDGetStatus(path, nullptr);
    UpdateStatus(lookup);
    // A banner that is absent, corrupt or answered as invalid is written again; with force, the
    // lookup does not matter.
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
    // Comes before the images and flags are filled in, because it sets up the banner they go into.
    NANDInitBanner(&s_banner, 0, title, subtitle);
    std::memcpy(s_banner.bannerTexture, s_bannerData, kBannerBytes);
    std::memcpy(s_banner.iconTexture[0], s_iconData, kIconBytes);
    // Read back and combined, so that the flag bits already set by NANDInitBanner are kept.
    cStoreBE32(s_banner.flag, cLoadBE32(s_banner.flag) | kBannerFlag);
    cStoreBE16(s_banner.iconSpeed, NANDBannerIconSpeed(0, 3) | NANDBannerIconSpeed(1, 0));

    // Only the first icon has an image, so the size for one icon is written rather than the whole
    // structure.
    const uint32_t size = NANDBannerSize(1);
    if (ReplaceFile(tempPath, [&](NANDFileInfo& file) {
            const int32_t wrote = NANDWrite(&file, &s_banner, size);
            return UpdateTransferStatus(wrote, size) == 0 || DescribeStep("writing", wrote, size) == 0;
        }))
    {
        s_bBannerExists = true;
        return;
    }
    // Describe writes into s_sFailure, so the step's text has to be copied out before it can be an
    // argument. The result reads like "the banner, writing: no access".
    char step[eMemCard::kFailureSize];
    std::snprintf(step, sizeof step, "%s", eMemCard::s_sFailure);
    Describe("the banner, %s", step);
}

bool eMemCardPlatform::ReadTPL(const char* path, char* out, int width, int height)
{
    // Tested before the casts, which would turn a negative side into a huge unsigned one. A
    // refusal here leaves out as it was.
    if (!out || width <= 0 || height <= 0)
        return false;
    // RGB5A3 takes two bytes per texel: the 48 x 48 icon needs 4608 bytes and the 192 x 64 banner
    // 24576, the sizes of the two static buffers.
    const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2;
    return eTPLReader::ReadImage(path, out, size, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                 eTPLReader::kFormatRGB5A3);
}
