#pragma once
// An object file opened for reading.
//
// An object file begins with a magic word (0xFBBFFBBF for a plain file,
// 0xFAAFFAAF for a packed one) and the file version 3, holds the versioned
// blocks of one stored object and ends with a trailer word. Every value in it
// is big-endian. Blocks are read through cReadBlock, which keeps track of the
// innermost open block here so that nested blocks are checked against the
// block that holds them.
//
// This console does not write object files: Create records the path and
// fails, and writing only moves the position (cWriteBlock).
#include "core/cFileHandle.h"
#include "core/cStr.h"

#include <cstdint>

class cObject;
class cReadBlock;

class cFile : public cFileHandle
{
public:
    static constexpr uint32_t kPlainMagic = 0xFBBFFBBF;
    static constexpr uint32_t kPackedMagic = 0xFAAFFAAF;
    static constexpr uint32_t kVersion = 3;

    enum : unsigned
    {
        kFileOpen = 0x1,   // opened by Open: the file is being read
        kFilePacked = 0x2, // packed file
    };

    cFile() = default;
    ~cFile();
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Opens the file double-buffered and checks magic and version. False,
    // with the file closed, when the disc has no such file, the file is
    // shorter than its header, the magic is neither value or the version is
    // not 3.
    bool Open(const char* path);
    // Records the path and fails: object files are never written here.
    bool Create(const char* path);
    // For a file opened by Open, reads the trailer word when readTrailer is
    // set; for any other open handle advances by 4. Then closes the handle.
    void Close(bool readTrailer = true);

    bool IsPacked() const { return (m_fileFlags & kFilePacked) != 0; }
    unsigned GetFileFlags() const { return m_fileFlags; }
    const char* GetFileName() const { return m_fileName; }

    // Nothing builds a dependency list here: always false, count 0.
    bool AddDependency(const cObject* object);
    int GetNumDependencies() const { return m_nDependencies; }
    cObject* GetDependency(int i) const;

    // Reads n bytes at the position; answers the count read (short at the
    // end of the file).
    unsigned ReadBytes(void* dst, unsigned n) { return cFileHandle::Read(dst, n); }
    // Bytes between the position and the end of the file.
    unsigned GetRemaining() const
    {
        const unsigned pos = GetCurrentPos();
        return pos < GetSize() ? GetSize() - pos : 0;
    }

    // The innermost block being read (null at the top level).
    cReadBlock* GetCurrentBlock() const { return m_pCurrentBlock; }
    void SetCurrentBlock(cReadBlock* block) { m_pCurrentBlock = block; }

    static const char* GetDataDirectory() { return s_dataDir; }
    // Copies at most 255 characters.
    static void SetDataDirectory(const char* dir);
    static int GetTargetPlatformId() { return s_nTargetPlatformId; }

    static char s_dataDir[256];
    static char s_dataCacheDir[256];
    static int s_nTargetPlatformId;
    static bool s_bSwapEndianess;

private:
    unsigned m_fileFlags = 0;
    cStr m_fileName;
    int m_nDependencies = 0;
    cObject** m_pDependencies = nullptr;
    cReadBlock* m_pCurrentBlock = nullptr;
};
