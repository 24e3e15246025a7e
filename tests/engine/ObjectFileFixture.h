#pragma once
// Opens bytes built with ObjectFileWriter as an object file on a temporary
// disc, so readers see exactly what they would read from the game disc.
#include "core/cEndian.h"
#include "core/cFile.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The next four bytes of the file as a big-endian word: tests put a marker
// after a block to see that a reader stopped exactly at its end.
inline uint32_t ReadMarker(cFile& file)
{
    uint8_t bytes[4] = {};
    file.ReadBytes(bytes, 4);
    return cLoadBE32(bytes);
}

class ObjectFileFixture : public ::testing::Test
{
protected:
    // The file is written under a new name each time.
    std::unique_ptr<cFile> Open(const ObjectFileWriter& writer) { return Open(writer.Finish()); }
    std::unique_ptr<cFile> Open(const std::vector<uint8_t>& bytes)
    {
        const std::string name = "obj" + std::to_string(m_files++) + ".bin";
        m_disc.Write(name, bytes);
        auto file = std::make_unique<cFile>();
        if (!file->Open(name.c_str()))
            ADD_FAILURE() << "cannot open " << name;
        return file;
    }

    TempDisc m_disc;
    int m_files = 0;
};
