#pragma once
// A disc file opened for reading.
//
// A handle reads any byte range of a disc file. Opened double-buffered it
// keeps two 32 KB windows of the file and reads the next one ahead while the
// caller copies from the current one. A file stored in the compressed
// container (LZF blocks of 32 KB) is recognised when it is opened and read
// block by block behind the same interface: callers see the plain bytes.
//
// Waiting for the drive yields the thread; on the main thread every round of
// the wait also polls the drive and hands a disc error to the installed
// error callback (cFileSystem::s_errorNotify) until the condition clears.
#include "sdk/dvd/DVD.h"

#include <atomic>
#include <cstdint>

class cFileHandle;

// The console part of a handle: the open disc file and the list of open handles.
class cFileHandlePlatform
{
public:
    // Opens a path of at most 255 characters ('\' is read as '/').
    bool Open(const char* path, bool asynchronous);
    // Completion callback of every asynchronous read.
    static void ReadCallback(int32_t result, DVDFileInfo* fileInfo);

    static cFileHandle* s_pOpenFileList;

protected:
    void Unlink();

    DVDFileInfo m_fileInfo;
    bool m_bAsync = false;
    std::atomic<bool> m_bReadPending{false};
    cFileHandle* m_pPrev = nullptr;
    cFileHandle* m_pNext = nullptr;
};

class cFileHandle : public cFileHandlePlatform
{
public:
    enum : unsigned
    {
        kFlagCompressOnClose = 0x1,
        kFlagSwapBytes = 0x2,
        kFlagDoubleBuffered = 0x400,
        kFlagCompressed = 0x10000,
        kFlagRead = 0x40000,
        kFlagWrite = 0x80000,
    };
    static constexpr unsigned kWindowSize = 32768;
    static constexpr unsigned kBlockSize = 32768;
    static constexpr uint32_t kNoOffset = 0xFFFFFFFF;
    static constexpr uint32_t kContainerMagic0 = 0x2FA9C056;
    static constexpr uint32_t kContainerMagic1 = 0xCD332E57;

    cFileHandle();
    ~cFileHandle();
    cFileHandle(const cFileHandle&) = delete;
    cFileHandle& operator=(const cFileHandle&) = delete;

    // Opens a disc file for reading; flags may hold kFlagDoubleBuffered.
    // False when the disc has no such file, or when the file is a compressed
    // container whose header does not hold together.
    bool Open(const char* path, unsigned flags);
    // The disc cannot be written: records the names and answers false.
    bool Create(const char* path, unsigned flags);
    void Close();

    // Reads up to n bytes at the logical position into dst (never more than
    // n bytes are written there) and advances by as many; answers the count,
    // which is short at the end of the file or when a container block is
    // damaged.
    unsigned Read(void* dst, unsigned n);
    // Only advances the position: nothing is written to the disc.
    unsigned Write(const void* src, unsigned n);

    void SetCurrentPos(unsigned pos);
    unsigned GetCurrentPos() const;
    unsigned GetSize() const { return m_size; }
    unsigned GetDiscSize() const { return m_discSize; }
    unsigned GetFlags() const { return m_flags; }
    bool IsOpen() const { return (m_flags & (kFlagRead | kFlagWrite)) != 0; }
    bool IsCompressed() const { return (m_flags & kFlagCompressed) != 0; }
    const char* GetName() const { return m_name; }

    // The steps of opening and reading, for the file layer's own use.
    bool CheckCompressed();
    bool DecompressBuffer(unsigned pos);
    unsigned ReadDoubleBuffered(void* dst, unsigned n);
    void Reset(unsigned pos, bool wait);

    // Waits until the handle's disc command has ended.
    void WaitForDrive();

private:
    bool IssueRead(void* addr, unsigned length, uint32_t offset);
    void FillWindow(int window);
    // Window 0 at the window holding pos (made current, waited for), window 1
    // at the one after it (read ahead).
    void FillBothAt(unsigned pos);
    bool ReadWholeWindowsStraight(uint8_t*& out, unsigned& remaining, uint32_t next);
    unsigned ReadRaw(void* dst, unsigned n);
    unsigned ReadPlain(void* dst, unsigned n);
    void SetRawPos(unsigned pos);
    unsigned GetRawPos() const;
    // Expands block index into dst, which has room for the block's expanded
    // length and no more; false when the block or its table entry is bad.
    bool ExpandBlock(unsigned index, uint8_t* dst);
    bool LoadBlock(unsigned index);
    void FreeAll();

    uint32_t m_size = 0;
    uint32_t m_discSize = 0;
    uint32_t m_flags = 0;
    uint32_t m_blockCount = 0;
    uint32_t* m_pBlockTable = nullptr;
    uint8_t* m_pBuffers[3] = {nullptr, nullptr, nullptr};
    uint32_t m_bufferOffsets[3] = {kNoOffset, kNoOffset, kNoOffset};
    uint32_t m_position = 0;
    uint32_t m_currentWindow = 0;
    uint32_t m_blockPosition = 0;
    uint32_t m_containerPos = 0;
    char m_workingName[256];
    char m_name[256];
};
