#pragma once
// Stored forms of environments and environment maps, for the tests that read
// them and for the seeds of the engine-object fuzz target.
#include "core/cGUID.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>

// An environment block as the given version stores it; versions before 7
// store the sun type as one byte.
inline void WriteEnvironmentBlock(ObjectFileWriter& w, uint32_t version, uint8_t oldSun = 1)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, "area");
    if (version >= 3)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    w.U32(0xFF102030u).U32(0xFF405060u);
    if (version >= 4)
        w.U32(0xFF708090u);
    if (version >= 7)
        w.S32(3);
    else
        w.U8(oldSun);
    w.F32(10.0f).F32(-20.0f);
    if (version >= 2)
        w.F32(0.5f).U32(0x00112233u);
    if (version >= 5)
        w.U8(1).F32(5.0f).F32(50.0f).U32(0x80445566u);
    if (version == 6 || version == 7)
        StoredWriter::Reference(w, 0x31A, cGUID(0xE1, 7), false);
    w.EndBlock();
}

// An environment-map block: the object part and the position (1, 2, 3).
inline void WriteEnvironmentMapBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, "probe");
    w.F32(1.0f).F32(2.0f).F32(3.0f).EndBlock();
}
