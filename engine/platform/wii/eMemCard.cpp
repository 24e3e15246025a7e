/*
 * Turns save-data requests into flash operations and leaves their outcome in s_status, which later
 * calls overwrite. Initialize has to come first, since it finds the home folder that the save
 * paths are built from and loads the images the banner is made of. Save and Load pass on to
 * eMemCardPlatform, while Delete, the existence test and the space queries call the flash here and
 * translate its results through UpdateStatus. The flag s_bBannerExists, shared with that class,
 * decides how many blocks and files a new save is reckoned to need.
 */
#include "engine/platform/wii/eMemCard.h"

#include "core/cUpdateOS.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "sdk/nand/NAND.h"

#include <cstdio>
#include <cstring>

int32_t eMemCard::s_status = 0;
char eMemCard::s_sFailure[eMemCard::kFailureSize] = {};
bool eMemCard::s_bStartFailed = false;
bool eMemCard::s_bAutoSaveEnabled = true;

namespace
{

constexpr int kClusterSize = 0x20000;

// Holds reset and power requests off for its lifetime: they stay pending and
// reach the notifier that is restored afterwards.
class ResetHold
{
public:
    // The previous notifier is taken in the same call that installs null, and the destructor puts
    // it back on every way out of an operation, early returns included.
    ResetHold() : m_previous(cSetResetNotify(nullptr)) {}
    ~ResetHold() { cSetResetNotify(m_previous); }
    // With two holders of one notifier, the first to end would restore it while the other's
    // operation still runs.
    ResetHold(const ResetHold&) = delete;
    ResetHold& operator=(const ResetHold&) = delete;

private:
    cResetNotifyFunc m_previous;
};

bool SavePath(char (&path)[eMemCardPlatform::kPathSize], const eMemCard::eSaveParams& params)
{
    if (eMemCardPlatform::MakePath(path, eMemCardPlatform::s_sHomeDir, params.name, ".SAV"))
        return true;
    // A name that makes no path counts as an invalid path, status 3, so callers can simply return.
    eMemCardPlatform::UpdateStatus(NAND_RESULT_INVALID);
    return false;
}

} // namespace

bool eMemCard::Initialize()
{
    eMemCardPlatform::s_bBannerExists = false;
    s_bStartFailed = false;
    // Names the call in progress, so that one failure branch can report either of the two.
    const char* step = "starting the flash";
    int32_t result = NANDInit();
    if (result == NAND_RESULT_OK)
    {
        step = "finding the title's home folder";
        result = NANDGetHomeDir(eMemCardPlatform::s_sHomeDir);
    }
    if (result != NAND_RESULT_OK)
    {
        // Has to come before the text is built, which reads s_status.
        eMemCardPlatform::UpdateStatus(result);
        std::snprintf(s_sFailure, sizeof s_sFailure, "%s: %s (flash result %d)", step, StatusText(s_status),
                      static_cast<int>(result));
        s_bStartFailed = true;
        return false;
    }
    char path[eMemCardPlatform::kPathSize];
    // Starting from this value means that a home path too long for the banner's name leads to no
    // rewrite. With any flash answer other than NOEXISTS, errors included, the banner is written
    // anew; without a banner, that is left to the first save.
    int32_t banner = NAND_RESULT_NOEXISTS;
    if (eMemCardPlatform::MakePath(path, eMemCardPlatform::s_sHomeDir, "banner.bin", ""))
        banner = NANDGetStatus(path, nullptr);
    std::memset(eMemCardPlatform::s_iconData, 0, sizeof eMemCardPlatform::s_iconData);
    std::memset(eMemCardPlatform::s_bannerData, 0, sizeof eMemCardPlatform::s_bannerData);
    eMemCardPlatform::ReadTPL("icon.tpl", reinterpret_cast<char*>(eMemCardPlatform::s_iconData),
                              eMemCardPlatform::kIconWidth, eMemCardPlatform::kIconHeight);
    eMemCardPlatform::ReadTPL("banner.tpl", reinterpret_cast<char*>(eMemCardPlatform::s_bannerData),
                              eMemCardPlatform::kBannerWidth, eMemCardPlatform::kBannerHeight);
    if (banner != NAND_RESULT_NOEXISTS)
        eMemCardPlatform::CheckBanner(true);
    return true;
}

void eMemCard::Uninitialize() {}

bool eMemCard::Reset()
{
    return true;
}

const char* eMemCard::StatusText(int status)
{
    switch (status)
    {
    case 0:
        return "success";
    case 1:
        return "no access";
    case 3:
        return "corrupt flash or invalid path";
    case 4:
        return "too little space";
    case 6:
        return "no such file";
    case 7:
        return "damaged data";
    case 9:
        return "read, write or other failure";
    case 10:
        return "the file exists";
    case 14:
        return "the flash is busy or out of memory";
    case 15:
        return "out of blocks";
    case 16:
        return "too few free files";
    case 17:
        return "out of files";
    default:
        return "unknown status";
    }
}

void eMemCard::Save(const eSaveParams& params)
{
    ResetHold hold;
    // Cleared up front because the platform half writes the text only when a step fails.
    s_sFailure[0] = 0;
    eMemCardPlatform::Save(params);
}

void eMemCard::Load(const eSaveParams& params)
{
    ResetHold hold;
    s_sFailure[0] = 0;
    eMemCardPlatform::Load(params);
}

void eMemCard::Delete(const eSaveParams& params)
{
    ResetHold hold;
    char path[eMemCardPlatform::kPathSize];
    if (!SavePath(path, params) || eMemCardPlatform::UpdateStatus(NANDDelete(path)))
        return;
    if (!eMemCardPlatform::s_bBannerExists)
        return;
    // The banner goes when it is the only entry left.
    uint32_t entries = 0;
    if (eMemCardPlatform::UpdateStatus(NANDReadDir(eMemCardPlatform::s_sHomeDir, nullptr, &entries)) || entries != 1)
        return;
    if (eMemCardPlatform::MakePath(path, eMemCardPlatform::s_sHomeDir, "banner.bin", ""))
        eMemCardPlatform::UpdateStatus(NANDDelete(path));
    // Cleared even when the delete failed: the next save's CheckBanner then looks the file up
    // instead of relying on the flag.
    eMemCardPlatform::s_bBannerExists = false;
}

bool eMemCard::FileExists(const eSaveParams& params, eFileTime*)
{
    char path[eMemCardPlatform::kPathSize];
    if (!SavePath(path, params))
        return false;
    const int32_t result = NANDGetStatus(path, nullptr);
    eMemCardPlatform::UpdateStatus(result);
    return result == NAND_RESULT_OK;
}

int eMemCard::GetRequiredFreeSpace(const eSaveParams& params)
{
    if (FileExists(params, nullptr))
        return 0;
    const int blocks = GetSaveSize(static_cast<int>(params.size));
    uint32_t answer = 0;
    // One file for the save, and one more for the banner that has to be written with it.
    const uint32_t files = eMemCardPlatform::s_bBannerExists ? 1 : 2;
    if (eMemCardPlatform::UpdateStatus(NANDCheck(static_cast<uint32_t>(blocks), files, &answer)))
        return blocks;
    if (answer & (NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE))
    {
        s_status = 4;
        // A cluster holds 8 blocks of 16 KB and a part counts as a whole: 9 blocks give (9 + 7) /
        // 8 = 2.
        return (blocks + 7) / 8; // in clusters of 128 KB
    }
    if (answer & (NAND_CHECK_HOME_NO_INODE | NAND_CHECK_SYS_NO_INODE))
    {
        s_status = 16;
        return 1;
    }
    return 0;
}

int eMemCard::GetSaveSize(int size)
{
    // The data is padded to 32 bytes, and 0x401F adds the 32-byte header plus the 0x3FFF that
    // rounds up to whole blocks. So 16352 bytes and the header fill exactly one block, while 16353
    // take two. Going through uint32_t keeps a size above 2 GB, which arrives here as a negative
    // int, from being sign-extended.
    const uint64_t bytes = (static_cast<uint64_t>(static_cast<uint32_t>(size)) + 31) & ~uint64_t(31);
    const int blocks = static_cast<int>((bytes + 0x401F) / NAND_BLOCK_SIZE);
    return eMemCardPlatform::s_bBannerExists ? blocks : blocks + 2;
}

int eMemCard::GetCardFreeSpace()
{
    uint32_t bytes = 0;
    uint32_t files = 0;
    if (eMemCardPlatform::UpdateStatus(NANDFreeBlocks(&bytes, &files)) || files == 0)
        return 0;
    return static_cast<int>((static_cast<uint64_t>(bytes) + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE);
}

int eMemCard::GetCardClusterSize()
{
    return kClusterSize;
}

// The flash is built into the console, so the card queries have fixed answers; they still set
// status 0, which drops the status of an earlier operation.
bool eMemCard::CardPresent()
{
    s_status = 0;
    return true;
}

bool eMemCard::CardChanged()
{
    s_status = 0;
    return false;
}

bool eMemCard::CardDifferent()
{
    s_status = 0;
    return false;
}

void eMemCard::Format()
{
    s_status = 0;
}

void eMemCard::DeleteList(int)
{
    s_status = 0;
}

bool eMemCard::IsSaveSync(const eSaveParams&)
{
    return false;
}

bool eMemCard::IsLoadSync(const eSaveParams&)
{
    return false;
}

bool eMemCard::IsDeleteSync(const eSaveParams&)
{
    return false;
}

bool eMemCard::IsDeleteListSync()
{
    return false;
}

bool eMemCard::IsFormatSync()
{
    return false;
}

bool eMemCard::IsFindSync()
{
    return false;
}

float eMemCard::GetMinSaveTime()
{
    return 1.0f;
}

float eMemCard::GetMinLoadTime()
{
    return 1.0f;
}
