#pragma once
// Flash library of the console stand-in.
//
// A folder of the host is the flash memory (NANDHost.h sets it; "flash"
// until set, created by NANDInit when missing). Flash paths are absolute
// ("/tmp/banner.bin") and map below that folder. A path longer than 63
// characters, a name longer than 12, a "." or ".." component or a path that
// does not begin with "/" is refused with NAND_RESULT_INVALID, so no path
// leaves the folder.
//
// Access follows the owner's bits of the host's files and folders, whoever
// runs the program: a file without the owner's read (write) bit does not
// open for reading (writing), and entries are made, removed or moved in a
// folder only with its owner's write bit (NAND_RESULT_ACCESS otherwise).
//
// Every call is synchronous and answers a result: 0 or a positive count for
// success, one of the negative codes below otherwise. Reads and writes answer
// the number of bytes they moved; a count short of the length asked for means
// the file ended or the transfer was cut.
//
// Space is counted as the console counts it, in 16 KB blocks and in files
// (every file and folder below the root is one); NANDHost.h sets how much is
// free. A write that needs more blocks than are free answers
// NAND_RESULT_MAXBLOCKS and writes nothing; a create beyond the free files
// answers NAND_RESULT_MAXFILES.
#include <cstdint>

enum : int32_t
{
    NAND_RESULT_OK = 0,
    NAND_RESULT_ACCESS = -1,         // the file may not be accessed this way
    NAND_RESULT_ALLOC_FAILED = -2,
    NAND_RESULT_BUSY = -3,
    NAND_RESULT_CORRUPT = -4,        // the flash reports corruption
    NAND_RESULT_ECC_CRIT = -5,
    NAND_RESULT_EXISTS = -6,
    NAND_RESULT_MAXDEPTH = -7,
    NAND_RESULT_INVALID = -8,        // a bad path or argument
    NAND_RESULT_MAXBLOCKS = -9,      // out of blocks
    NAND_RESULT_MAXFD = -10,
    NAND_RESULT_MAXFILES = -11,      // out of files
    NAND_RESULT_NOEXISTS = -12,      // no such file or folder
    NAND_RESULT_NOTEMPTY = -13,
    NAND_RESULT_OPENFD = -14,
    NAND_RESULT_AUTHENTICATION = -15,
    NAND_RESULT_FATAL_ERROR = -128,
};

// Access modes of NANDOpen.
enum : uint8_t
{
    NAND_ACCESS_READ = 1,
    NAND_ACCESS_WRITE = 2,
    NAND_ACCESS_RW = 3,
};

// Entry types of NANDGetType.
enum : uint8_t
{
    NAND_TYPE_NONE = 0,
    NAND_TYPE_FILE = 1,
    NAND_TYPE_DIR = 2,
};

// Bits of NANDCheck's answer.
enum : uint32_t
{
    NAND_CHECK_HOME_NO_SPACE = 0x1,  // too few free blocks
    NAND_CHECK_HOME_NO_INODE = 0x2,  // too few free files
    NAND_CHECK_SYS_NO_SPACE = 0x4,
    NAND_CHECK_SYS_NO_INODE = 0x8,
};

constexpr uint32_t NAND_BLOCK_SIZE = 16384; // the unit of NANDCheck
constexpr int NAND_MAX_NAME = 12;           // characters of one name, without the terminator
constexpr int NAND_MAX_PATH = 64;           // bytes of a path, terminator included

// An open flash file.
struct NANDFileInfo
{
    int hostFile = -1; // the host's file descriptor while open
    uint8_t access = 0;
};

struct NANDStatus
{
    uint32_t ownerId = 0;
    uint16_t groupId = 0;
    uint8_t attribute = 0;
    uint8_t permission = 0;
};

// The save banner that the console's data manager shows, as it is stored in
// "banner.bin": every field big-endian. The header is 0xA0 bytes; the banner
// image (192 x 64 texels, RGB5A3) follows, then up to eight icons (48 x 48,
// RGB5A3). A banner file holds the header, the banner image and as many
// icons as it uses: NANDBannerSize(icons) bytes.
struct NANDBanner
{
    uint8_t signature[4];        // "WIBN"
    uint8_t flag[4];             // u32
    uint8_t iconSpeed[2];        // u16: two bits per icon, 0 ends the animation
    uint8_t reserved[22];
    uint8_t title[32 * 2];       // 32 16-bit characters
    uint8_t subtitle[32 * 2];    // 32 16-bit characters
    uint8_t bannerTexture[192 * 64 * 2];
    uint8_t iconTexture[8][48 * 48 * 2];
};
static_assert(sizeof(NANDBanner) == 0xA0 + 0x6000 + 8 * 0x1200);

constexpr uint32_t NANDBannerSize(uint32_t icons) { return 0xA0 + 0x6000 + icons * 0x1200; }
// The icon-speed bits of icon n (0-7) at speed s (0-3).
constexpr uint16_t NANDBannerIconSpeed(uint32_t n, uint32_t s) { return static_cast<uint16_t>((s & 3u) << (2 * n)); }

// Makes the flash folder, the home folder and "/tmp" when missing.
int32_t NANDInit();
// The title's home folder, e.g. "/title/00010000/00000001/data"; path needs
// NAND_MAX_PATH bytes.
int32_t NANDGetHomeDir(char* path);

// Makes an empty file. NAND_RESULT_EXISTS when the name is taken,
// NAND_RESULT_NOEXISTS when the folder is missing.
int32_t NANDCreate(const char* path, uint8_t permission, uint8_t attributes);
// Opens a file at its start; writing does not cut the file short.
int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access);
int32_t NANDClose(NANDFileInfo* info);
int32_t NANDRead(NANDFileInfo* info, void* buffer, uint32_t length);
int32_t NANDWrite(NANDFileInfo* info, const void* buffer, uint32_t length);
// Deletes a file, or an empty folder (NAND_RESULT_NOTEMPTY otherwise).
int32_t NANDDelete(const char* path);
// Moves a file into the folder destDir under its own name, replacing a file
// of that name there in one step: a reader sees the old file or the new one,
// never neither.
int32_t NANDMove(const char* path, const char* destDir);
int32_t NANDGetStatus(const char* path, NANDStatus* status);
// NAND_TYPE_FILE or NAND_TYPE_DIR.
int32_t NANDGetType(const char* path, uint8_t* type);
// Lists a folder's entries in name order. With nameList null, *num receives
// the number of entries. Otherwise *num is how many names nameList has room
// for: at most that many names are written, each followed by a zero byte
// (so never more than *num * (NAND_MAX_NAME + 1) bytes), and *num receives
// the number written.
int32_t NANDReadDir(const char* path, char* nameList, uint32_t* num);
// Whether fsBlocks more blocks and inodes more files fit: *answer receives
// the NAND_CHECK bits of what is short (0 when both fit).
int32_t NANDCheck(uint32_t fsBlocks, uint32_t inodes, uint32_t* answer);
// Free space in bytes and free files.
int32_t NANDFreeBlocks(uint32_t* bytes, uint32_t* inodes);

// Clears the banner and lays out its header: the signature, the flag word,
// no icon animation, and title and subtitle (up to 32 characters each, the
// rest zero).
void NANDInitBanner(NANDBanner* banner, uint32_t flag, const char16_t* title, const char16_t* subtitle);
