#include "core/cFileHandle.h"

#include "core/cEndian.h"
#include "core/cFileSystem.h"
#include "core/cPlatformMalloc.h"
#include "core/cThread.h"
#include "core/cLZF.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sdk/os/OSThread.h"

cFileHandle* cFileHandlePlatform::s_pOpenFileList = nullptr;

namespace
{

// Guards the open list against the drive's completion callback, which runs
// on the drive's own thread here.
std::mutex& OpenListMutex()
{
    static std::mutex mutex;
    return mutex;
}

constexpr unsigned kMaxPath = 255;

// Only the main thread's waits report disc errors.
bool IsPrimaryThread()
{
    return reinterpret_cast<uintptr_t>(OSGetCurrentThread()) == cThread::s_nPrimaryThreadId;
}

// Windows, the expanded block and the table come from the main heap.
void* FileAlloc(unsigned size)
{
    return cPlatformMalloc(size, 32, false);
}

void FileFree(void* p)
{
    cPlatformFree(p, false);
}

// One round of a wait: the thread steps down to the lowest priority so that
// every other thread may run, yields, and takes its priority back.
void YieldForDrive()
{
    OSThread* thread = OSGetCurrentThread();
    const int priority = OSGetThreadPriority(thread);
    OSSetThreadPriority(thread, OS_PRIORITY_MAX);
    OSYieldThread();
    OSSetThreadPriority(thread, priority);
}

unsigned RoundUp32(unsigned n)
{
    return (n + 31u) & ~31u;
}

// Copies a disc path with '\' turned into '/'; false when it is too long.
bool CopyPath(const char* path, char (&out)[kMaxPath + 1])
{
    if (!path)
        return false;
    size_t length = std::strlen(path);
    if (length > kMaxPath)
        return false;
    for (size_t i = 0; i <= length; ++i)
        out[i] = path[i] == '\\' ? '/' : path[i];
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Console part

bool cFileHandlePlatform::Open(const char* path, bool asynchronous)
{
    // A longer path is refused rather than cut, which could name another file.
    char discPath[kMaxPath + 1];
    if (!CopyPath(path, discPath))
        return false;
    if (!DVDOpen(discPath, &m_fileInfo))
        return false;
    m_bAsync = asynchronous;
    m_bReadPending = false;

    cFileHandle* self = static_cast<cFileHandle*>(this);
    std::lock_guard<std::mutex> lock(OpenListMutex());
    if (!s_pOpenFileList)
    {
        m_pPrev = m_pNext = self;
        s_pOpenFileList = self;
    }
    else
    {
        cFileHandle* head = s_pOpenFileList;
        cFileHandlePlatform* tail = head->m_pPrev;
        m_pPrev = static_cast<cFileHandle*>(tail);
        m_pNext = head;
        tail->m_pNext = self;
        static_cast<cFileHandlePlatform*>(head)->m_pPrev = self;
    }
    return true;
}

void cFileHandlePlatform::Unlink()
{
    std::lock_guard<std::mutex> lock(OpenListMutex());
    if (!m_pNext)
        return;
    cFileHandle* self = static_cast<cFileHandle*>(this);
    if (m_pNext == self)
    {
        s_pOpenFileList = nullptr;
    }
    else
    {
        static_cast<cFileHandlePlatform*>(m_pPrev)->m_pNext = m_pNext;
        static_cast<cFileHandlePlatform*>(m_pNext)->m_pPrev = m_pPrev;
        if (s_pOpenFileList == self)
            s_pOpenFileList = m_pNext;
    }
    m_pPrev = m_pNext = nullptr;
}

void cFileHandlePlatform::ReadCallback(int32_t, DVDFileInfo* fileInfo)
{
    // The handle is found by its own file record: two handles open on the same
    // disc file share a start address, and clearing the other one's flag
    // would let it free a window the drive is still filling.
    std::lock_guard<std::mutex> lock(OpenListMutex());
    cFileHandle* head = s_pOpenFileList;
    if (!head)
        return;
    cFileHandle* handle = head;
    do
    {
        cFileHandlePlatform* platform = handle;
        if (&platform->m_fileInfo == fileInfo)
        {
            platform->m_bReadPending = false;
            return;
        }
        handle = platform->m_pNext;
    } while (handle && handle != head);
}

// ---------------------------------------------------------------------------
// Handle

cFileHandle::cFileHandle()
{
    m_workingName[0] = 0;
    m_name[0] = 0;
}

cFileHandle::~cFileHandle()
{
    if (IsOpen())
        Close();
}

bool cFileHandle::Open(const char* path, unsigned flags)
{
    if (IsOpen())
        Close();
    flags &= ~(kFlagCompressed | kFlagRead | kFlagWrite);
    const bool doubleBuffered = (flags & kFlagDoubleBuffered) != 0;
    if (!cFileHandlePlatform::Open(path, doubleBuffered))
        return false;

    m_size = m_discSize = m_fileInfo.length;
    m_flags = flags | kFlagRead;
    m_position = 0;
    m_currentWindow = 0;
    m_containerPos = 0;
    m_blockPosition = 0;
    for (uint32_t& offset : m_bufferOffsets)
        offset = kNoOffset;

    if (doubleBuffered)
    {
        m_pBuffers[0] = static_cast<uint8_t*>(FileAlloc(kWindowSize));
        m_pBuffers[1] = static_cast<uint8_t*>(FileAlloc(kWindowSize));
        if (!m_pBuffers[0] || !m_pBuffers[1])
        {
            Close();
            return false;
        }
        Reset(0, false);
    }

    std::snprintf(m_name, sizeof m_name, "%s", path);
    std::snprintf(m_workingName, sizeof m_workingName, "%s", path);

    if (!CheckCompressed())
    {
        Close();
        return false;
    }
    return true;
}

bool cFileHandle::Create(const char* path, unsigned flags)
{
    std::snprintf(m_name, sizeof m_name, "%s", path ? path : "");
    if (!(flags & kFlagCompressOnClose))
        std::snprintf(m_workingName, sizeof m_workingName, "%s", path ? path : "");
    return false;
}

void cFileHandle::FreeAll()
{
    FileFree(m_pBlockTable);
    m_pBlockTable = nullptr;
    for (uint8_t*& buffer : m_pBuffers)
    {
        FileFree(buffer);
        buffer = nullptr;
    }
}

void cFileHandle::Close()
{
    if (!IsOpen())
    {
        FreeAll();
        return;
    }
    // Any read still in flight fills a window: let it end before the windows go.
    WaitForDrive();
    DVDClose(&m_fileInfo);
    Unlink();
    m_bReadPending = false;

    FreeAll();
    m_flags = 0;
    m_blockCount = 0;
    m_position = 0;
    m_currentWindow = 0;
    m_blockPosition = 0;
    m_containerPos = 0;
    for (uint32_t& offset : m_bufferOffsets)
        offset = kNoOffset;
    m_workingName[0] = 0;
    m_name[0] = 0;
}

// ---------------------------------------------------------------------------
// Waiting and the read-ahead windows

void cFileHandle::WaitForDrive()
{
    while (DVDGetCommandBlockStatus(&m_fileInfo.cb) != DVD_STATE_END)
    {
        if (IsPrimaryThread())
        {
            cFileSystem::cFileStatus status = cFileSystem::GetFileStatus();
            if (status != cFileSystem::kFileStatusOk && cFileSystem::s_errorNotify)
                cFileSystem::s_errorNotify(status);
        }
        YieldForDrive();
    }
}

// Hands one read to the drive: asynchronously when the handle reads ahead,
// else it waits for it. False when the drive refused it.
bool cFileHandle::IssueRead(void* addr, unsigned length, uint32_t offset)
{
    if (m_bAsync)
    {
        m_bReadPending = true;
        if (DVDReadAsyncPrio(&m_fileInfo, addr, static_cast<int32_t>(length), static_cast<int32_t>(offset),
                             &cFileHandlePlatform::ReadCallback, 2))
            return true;
        m_bReadPending = false;
        return false;
    }
    return DVDReadPrio(&m_fileInfo, addr, static_cast<int32_t>(length), static_cast<int32_t>(offset), 2) >= 0;
}

void cFileHandle::FillWindow(int window)
{
    const uint32_t w = m_bufferOffsets[window];
    if (w == kNoOffset || w >= m_discSize)
        return;
    IssueRead(m_pBuffers[window], RoundUp32(std::min<uint32_t>(m_discSize - w, kWindowSize)), w);
}

void cFileHandle::FillBothAt(unsigned pos)
{
    const uint32_t w = pos & ~(kWindowSize - 1);
    m_bufferOffsets[0] = w;
    m_bufferOffsets[1] = w <= kNoOffset - kWindowSize ? w + kWindowSize : kNoOffset;
    m_currentWindow = 0;
    m_position = pos - w;
    FillWindow(0);
    WaitForDrive();
    FillWindow(1);
}

void cFileHandle::Reset(unsigned pos, bool wait)
{
    const uint32_t current = m_bufferOffsets[m_currentWindow];
    const uint32_t other = m_bufferOffsets[m_currentWindow ^ 1];
    if (current != kNoOffset && pos >= current && pos - current < kWindowSize)
    {
        m_position = pos - current;
        return;
    }
    if (other != kNoOffset && pos >= other && pos - other < kWindowSize)
    {
        WaitForDrive();
        const uint32_t old = m_currentWindow;
        m_currentWindow ^= 1;
        m_bufferOffsets[old] = m_bufferOffsets[m_currentWindow] + kWindowSize;
        FillWindow(static_cast<int>(old));
        m_position = pos - m_bufferOffsets[m_currentWindow];
        return;
    }
    if (wait)
    {
        // Both windows are filled again: a read-ahead the drive has not
        // started yet is dropped rather than waited for.
        if (DVDGetCommandBlockStatus(&m_fileInfo.cb) == DVD_STATE_WAITING)
            DVDCancel(&m_fileInfo.cb);
        WaitForDrive();
    }
    FillBothAt(pos);
}

unsigned cFileHandle::ReadDoubleBuffered(void* dst, unsigned n)
{
    uint8_t* out = static_cast<uint8_t*>(dst);
    unsigned remaining = n;
    while (remaining > 0)
    {
        const unsigned chunk = std::min(kWindowSize - m_position, remaining);
        std::memcpy(out, m_pBuffers[m_currentWindow] + m_position, chunk);
        out += chunk;
        remaining -= chunk;
        m_position += chunk;
        if (m_position >= kWindowSize)
        {
            WaitForDrive();
            m_position = 0;
            const uint32_t old = m_currentWindow;
            m_currentWindow ^= 1;
            const uint32_t next = m_bufferOffsets[m_currentWindow] + kWindowSize;
            if (remaining > kWindowSize && ReadWholeWindowsStraight(out, remaining, next))
                continue;
            m_bufferOffsets[old] = next;
            FillWindow(static_cast<int>(old));
        }
    }
    return n;
}

// The caller wants the window that has just become current and, after it,
// two or more whole windows that no read has asked for yet: those go from
// the drive straight into the caller's memory in one read, while the current
// window is copied out, instead of each passing through a window and being
// copied again. The windows then hold the place where the whole ones end, as
// if each had been read through them (two reads: for a single whole window
// that saves no read and leaves the next window's read unoverlapped, so it
// goes through the windows). False, with nothing done, when there are fewer
// or the caller's memory for them is not aligned for the drive.
bool cFileHandle::ReadWholeWindowsStraight(uint8_t*& out, unsigned& remaining, uint32_t next)
{
    constexpr unsigned kMostStraight = 1u << 30; // one drive command's length stays a positive int
    const unsigned whole = std::min((remaining - kWindowSize) & ~(kWindowSize - 1), kMostStraight);
    uint8_t* straight = out + kWindowSize;
    if (whole < 2 * kWindowSize || (reinterpret_cast<uintptr_t>(straight) & 31) != 0 || next > kNoOffset - whole ||
        next + whole > m_discSize || next > 0x7FFFFFFFu)
        return false;
    if (!IssueRead(straight, whole, next))
        return false;
    std::memcpy(out, m_pBuffers[m_currentWindow], kWindowSize);
    WaitForDrive();
    out += kWindowSize + whole;
    remaining -= kWindowSize + whole;
    FillBothAt(next + whole);
    return true;
}

// Whole 32-byte stretches at an aligned position go straight into aligned
// memory of the caller's; the rest goes through an aligned bounce buffer, so
// that the drive's rounding of transfers to 32 bytes never writes past what
// the caller asked for.
unsigned cFileHandle::ReadPlain(void* dst, unsigned n)
{
    alignas(32) static thread_local uint8_t bounce[kWindowSize];
    constexpr unsigned kMostDirect = 1u << 30; // one drive command's length stays a positive int
    uint8_t* out = static_cast<uint8_t*>(dst);
    unsigned done = 0;
    while (done < n)
    {
        const uint32_t pos = m_position;
        const unsigned direct = std::min((n - done) & ~31u, kMostDirect);
        if ((pos & 31) == 0 && (reinterpret_cast<uintptr_t>(out + done) & 31) == 0 && direct != 0)
        {
            if (DVDReadPrio(&m_fileInfo, out + done, static_cast<int32_t>(direct), static_cast<int32_t>(pos), 2) < 0)
                break;
            done += direct;
            m_position += direct;
            continue;
        }
        const uint32_t aligned = pos & ~31u;
        const uint32_t skip = pos - aligned;
        const unsigned chunk = std::min(n - done, kWindowSize - skip);
        const unsigned length = RoundUp32(skip + chunk);
        if (DVDReadPrio(&m_fileInfo, bounce, static_cast<int32_t>(length), static_cast<int32_t>(aligned), 2) < 0)
            break;
        std::memcpy(out + done, bounce + skip, chunk);
        done += chunk;
        m_position += chunk;
    }
    return done;
}

unsigned cFileHandle::ReadRaw(void* dst, unsigned n)
{
    const unsigned pos = GetRawPos();
    if (pos >= m_discSize)
        return 0;
    n = std::min(n, m_discSize - pos);
    if (m_flags & kFlagDoubleBuffered)
        return ReadDoubleBuffered(dst, n);
    return ReadPlain(dst, n);
}

void cFileHandle::SetRawPos(unsigned pos)
{
    if (m_flags & kFlagDoubleBuffered)
        Reset(pos, true);
    else
        m_position = pos;
}

unsigned cFileHandle::GetRawPos() const
{
    if (m_flags & kFlagDoubleBuffered)
        return m_bufferOffsets[m_currentWindow] + m_position;
    return m_position;
}

// ---------------------------------------------------------------------------
// The compressed container

bool cFileHandle::CheckCompressed()
{
    if (m_discSize < 8)
        return true;
    uint8_t header[16];
    if (ReadRaw(header, 8) != 8 || cLoadBE32(header) != kContainerMagic0 || cLoadBE32(header + 4) != kContainerMagic1)
    {
        SetRawPos(0);
        return true;
    }

    // From here the file claims to be a container: its header must hold
    // together before anything is sized from it.
    if (m_discSize < 16 || ReadRaw(header + 8, 8) != 8)
        return false;
    const uint32_t size = cLoadBE32(header + 8);
    const uint32_t count = cLoadBE32(header + 12);
    const uint64_t blocks = (static_cast<uint64_t>(size) + kBlockSize - 1) / kBlockSize;
    if (count != blocks + 1)
        return false;
    const uint64_t dataStart = 16 + 4 * static_cast<uint64_t>(count);
    if (dataStart > m_discSize)
        return false;

    m_pBlockTable = static_cast<uint32_t*>(FileAlloc(count * 4));
    m_pBuffers[2] = static_cast<uint8_t*>(FileAlloc(kBlockSize));
    if (!m_pBlockTable || !m_pBuffers[2])
        return false;
    if (ReadRaw(m_pBlockTable, count * 4) != count * 4)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        m_pBlockTable[i] = cLoadBE32(&m_pBlockTable[i]);
    if ((m_pBlockTable[count - 1] & 0x7FFFFFFF) > m_discSize)
        return false;

    m_blockCount = count;
    m_size = size;
    m_flags |= kFlagCompressed;
    m_bufferOffsets[2] = kNoOffset;
    m_containerPos = 0;
    m_blockPosition = 0;
    DecompressBuffer(0);
    return true;
}

bool cFileHandle::ExpandBlock(unsigned index, uint8_t* dst)
{
    if (index + 1 >= m_blockCount)
        return false;
    const uint32_t entry = m_pBlockTable[index];
    const uint32_t offset = entry & 0x7FFFFFFF;
    const uint32_t end = m_pBlockTable[index + 1] & 0x7FFFFFFF;
    const uint64_t dataStart = 16 + 4 * static_cast<uint64_t>(m_blockCount);
    if (offset < dataStart || end < offset || end > m_discSize)
        return false;
    const uint32_t stored = end - offset;
    const uint32_t expected = std::min<uint32_t>(kBlockSize, m_size - index * kBlockSize);

    SetRawPos(offset);
    if (entry & 0x80000000)
        return stored == expected && ReadRaw(dst, stored) == stored;
    if (stored == 0 || stored > kBlockSize - 1)
        return false;
    // A block that lies inside the read window expands from there; one that
    // crosses into the next window is gathered first.
    if ((m_flags & kFlagDoubleBuffered) && kWindowSize - m_position >= stored)
    {
        const uint8_t* packed = m_pBuffers[m_currentWindow] + m_position;
        if (cLZF::Decompress(packed, stored, dst, expected) != expected)
            return false;
        SetRawPos(end);
        return true;
    }
    alignas(32) uint8_t scratch[kBlockSize];
    return ReadRaw(scratch, stored) == stored && cLZF::Decompress(scratch, stored, dst, expected) == expected;
}

bool cFileHandle::LoadBlock(unsigned index)
{
    m_bufferOffsets[2] = kNoOffset;
    if (!ExpandBlock(index, m_pBuffers[2]))
        return false;
    m_bufferOffsets[2] = index * kBlockSize;
    return true;
}

bool cFileHandle::DecompressBuffer(unsigned pos)
{
    m_containerPos = pos;
    const uint32_t start = pos & ~(kBlockSize - 1);
    m_blockPosition = pos - start;
    if (m_bufferOffsets[2] == start)
        return true;
    if (pos >= m_size)
        return false;
    return LoadBlock(pos / kBlockSize);
}

// ---------------------------------------------------------------------------
// Reading and moving

unsigned cFileHandle::Read(void* dst, unsigned n)
{
    if (!(m_flags & kFlagRead) || !dst)
        return 0;
    const unsigned pos = GetCurrentPos();
    if (pos >= m_size)
        return 0;
    n = std::min(n, m_size - pos);

    if (!(m_flags & kFlagCompressed))
        return (m_flags & kFlagDoubleBuffered) ? ReadDoubleBuffered(dst, n) : ReadPlain(dst, n);

    uint8_t* out = static_cast<uint8_t*>(dst);
    unsigned done = 0;
    while (done < n)
    {
        // A whole block the caller has room for expands straight into its
        // buffer.
        const uint32_t blockStart = m_containerPos & ~(kBlockSize - 1);
        if (m_containerPos == blockStart && m_bufferOffsets[2] != blockStart &&
            n - done >= std::min(kBlockSize, m_size - blockStart))
        {
            m_blockPosition = 0;
            if (!ExpandBlock(m_containerPos / kBlockSize, out + done))
                break;
            const unsigned length = std::min(kBlockSize, m_size - blockStart);
            done += length;
            m_containerPos += length;
            continue;
        }
        if (!DecompressBuffer(m_containerPos))
            break;
        const uint32_t start = m_bufferOffsets[2];
        const unsigned available = std::min(kBlockSize, m_size - start) - m_blockPosition;
        const unsigned chunk = std::min(available, n - done);
        std::memcpy(out + done, m_pBuffers[2] + m_blockPosition, chunk);
        done += chunk;
        m_containerPos += chunk;
        m_blockPosition += chunk;
    }
    return done;
}

unsigned cFileHandle::Write(const void*, unsigned n)
{
    m_position += n;
    return 0;
}

void cFileHandle::SetCurrentPos(unsigned pos)
{
    if (m_flags & kFlagWrite)
        m_position = pos;
    else if (m_flags & kFlagCompressed)
        DecompressBuffer(pos);
    else if (m_flags & kFlagDoubleBuffered)
        Reset(pos, true);
    else
        m_position = pos;
}

unsigned cFileHandle::GetCurrentPos() const
{
    if (m_flags & kFlagWrite)
        return m_position;
    if (m_flags & kFlagCompressed)
        return m_containerPos;
    if (m_flags & kFlagDoubleBuffered)
        return m_bufferOffsets[m_currentWindow] + m_position;
    return m_position;
}
