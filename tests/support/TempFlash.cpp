/*
 * Swaps the flash root for a fresh folder and restores the earlier one at the end. Host paths are
 * the root and the flash path simply joined, so flash paths need their leading slash.
 */
#include "tests/support/TempFlash.h"

#include "sdk/nand/NANDHost.h"
#include "tests/support/TempDisc.h"

#include <filesystem>

TempFlash::TempFlash() : m_root(MakeTempFolder("flash")), m_previousRoot(NANDHostGetRoot())
{
    NANDHostSetRoot(m_root.c_str());
    NANDHostReset();
}

TempFlash::~TempFlash()
{
    NANDHostReset();
    NANDHostSetRoot(m_previousRoot.c_str());
    std::error_code ignored;
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

void TempFlash::Write(const std::string& flashPath, const std::vector<uint8_t>& bytes) const
{
    WriteHostFile(HostPath(flashPath), bytes);
}

std::vector<uint8_t> TempFlash::Read(const std::string& flashPath) const
{
    return ReadHostFile(HostPath(flashPath));
}

bool TempFlash::Exists(const std::string& flashPath) const
{
    std::error_code ignored;
    // A failed query answers false instead of throwing.
    return std::filesystem::exists(HostPath(flashPath), ignored);
}
