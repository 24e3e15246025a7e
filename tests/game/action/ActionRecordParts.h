#pragma once
// Parts of stored action records that the read tests write (a number
// operand, an entity reference, a common reference of a block version, a
// recording text) and the operand a read left (NaN when it is empty).
#include "game/ref/gcDesiredValue.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cstdint>
#include <limits>

namespace ActionRecordParts
{
inline ActionWriter::Body Number(float value)
{
    return [value](ObjectFileWriter& w) { ValueWriter::NumberNode(w, value); };
}
inline float Held(const gcDesiredValue& value)
{
    return value.GetValue() ? value.Evaluate() : std::numeric_limits<float>::quiet_NaN();
}
inline ActionWriter::Body EntityRef(uint8_t primary)
{
    return [primary](ObjectFileWriter& w) {
        RefWriter::Entity e;
        e.primary = primary;
        RefWriter::EntityBlock(w, e);
    };
}
inline ActionWriter::Body CommonRef(int32_t primary, uint32_t version)
{
    return [primary, version](ObjectFileWriter& w) {
        RefWriter::Common c;
        c.version = version;
        c.primary = primary;
        RefWriter::CommonBlock(w, c);
    };
}
// A recording string value (an owned text sub-object).
inline void RecordText(ObjectFileWriter& w)
{
    w.TypeId(kTestRecordStringId).BeginBlock(1);
    StringWriter::BasePart(w, true);
    w.EndBlock();
}
} // namespace ActionRecordParts
