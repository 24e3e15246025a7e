/*
 * Adds the object-file layer over cFileHandle: a checked header on opening and a trailer word on
 * closing. Open sets the file flags only once the header has passed, and Close uses them to tell
 * such a file from a bare open handle. Block readers start right after the 8 header bytes.
 */
#include "core/cFile.h"

#include "core/cEndian.h"

#include <cstdio>

char cFile::s_dataDir[256] = "";
char cFile::s_dataCacheDir[256] = "";
int cFile::s_nTargetPlatformId = 3;
bool cFile::s_bSwapEndianess = false;

cFile::~cFile()
{
    Close(true);
}

bool cFile::Open(const char* path)
{
    Close(false);
    m_fileName.Set("%s", path ? path : "");
    if (!cFileHandle::Open(path, kFlagDoubleBuffered))
        return false;

    uint8_t header[8];
    // These defaults match neither magic, so a short header is rejected by the same test as a
    // wrong one.
    uint32_t magic = 0xFFFFFFFF;
    uint32_t version = 0xFFFFFFFF;
    if (ReadBytes(header, 8) == 8)
    {
        magic = cLoadBE32(header);
        version = cLoadBE32(header + 4);
    }
    if ((magic != kPlainMagic && magic != kPackedMagic) || version != kVersion)
    {
        // The flags are still 0 from the Close above, so only the handle needs closing.
        cFileHandle::Close();
        return false;
    }
    m_fileFlags = kFileOpen | (magic == kPackedMagic ? unsigned(kFilePacked) : 0u);
    m_pCurrentBlock = nullptr;
    return true;
}

bool cFile::Create(const char* path)
{
    m_fileName.Set("%s", path ? path : "");
    cFileHandle::Create(path, kFlagCompressOnClose | (s_bSwapEndianess ? unsigned(kFlagSwapBytes) : 0u));
    return false;
}

void cFile::Close(bool readTrailer)
{
    if (IsOpen())
    {
        if (m_fileFlags & kFileOpen)
        {
            if (readTrailer)
            {
                // The trailer's value is dropped; the read must precede closing the handle.
                uint8_t trailer[4];
                ReadBytes(trailer, 4);
            }
        }
        else
        {
            SetCurrentPos(GetCurrentPos() + 4);
        }
        cFileHandle::Close();
    }
    // Cleared even when no handle was open, so no block pointer outlives the file.
    m_fileFlags = 0;
    m_nDependencies = 0;
    m_pDependencies = nullptr;
    m_pCurrentBlock = nullptr;
}

bool cFile::AddDependency(const cObject*)
{
    // No dependency list is ever created on this console.
    return false;
}

cObject* cFile::GetDependency(int i) const
{
    return m_pDependencies && i >= 0 && i < m_nDependencies ? m_pDependencies[i] : nullptr;
}

void cFile::SetDataDirectory(const char* dir)
{
    std::snprintf(s_dataDir, sizeof s_dataDir, "%s", dir ? dir : "");
}
