#pragma once
// Writers of the stored forms of the node-frame test nodes
// (tests/support/TestNodeFrame.h), into an ObjectFileWriter.
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cstdint>
#include <string>

namespace NodeFrameWriter
{
using ScriptWriter::Body;

struct FrameAction
{
    uint32_t version = 2;
    uint8_t commentedOut = 0;
    uint32_t baseVersion = 3;
    uint32_t expressionVersion = 1;
    int32_t op = 0;
    Body owned;           // one polymorphic entry (none when null)
    Body value;           // the holder's entry (none when null)
    uint32_t listCount = 0;
    Body list;            // listCount polymorphic entries
    uint32_t arrayCount = 0;
    Body array;           // arrayCount polymorphic entries
    std::string text;
};
// The class block alone, and as a polymorphic entry.
void FrameActionBlock(ObjectFileWriter& w, const FrameAction& a);
void FrameActionNode(ObjectFileWriter& w, const FrameAction& a);
// A log value as a polymorphic entry (class block version given).
void LogValue(ObjectFileWriter& w, int32_t tag, uint32_t version = 1, uint32_t valueVersion = 1);
// The settable test value's class block alone.
void FrameLValueBlock(ObjectFileWriter& w, float value, uint32_t lvalueVersion = 1, uint32_t valueVersion = 1);
} // namespace NodeFrameWriter
