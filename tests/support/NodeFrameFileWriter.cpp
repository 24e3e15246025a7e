/*
 * Serialises frame actions, log values and settable values into an object file. A frame action as
 * a node is its type id followed by the same block that can be written alone, base part first and
 * then the fields. The order of the calls is the stored layout, so it must not be rearranged.
 */
#include "tests/support/NodeFrameFileWriter.h"

#include "tests/support/TestNodeFrame.h"

namespace NodeFrameWriter
{
namespace
{
void Entry(ObjectFileWriter& w, const Body& entry)
{
    if (entry)
        entry(w);
    else
        ActionWriter::None(w);
}

void Fields(ObjectFileWriter& w, const FrameAction& a)
{
    w.S32(a.op);
    Entry(w, a.owned);
    // A version 1 block has no holder, so a.value is ignored there.
    if (a.version >= 2)
        ActionWriter::ValueHolder(w, a.value);
    // The caller keeps listCount equal to the number of entries list writes.
    ScriptWriter::List(w, a.listCount, a.list);
    ActionWriter::Array(w, a.arrayCount, a.array);
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    ActionWriter::Text(w, a.text);
}
} // namespace

void FrameActionBlock(ObjectFileWriter& w, const FrameAction& a)
{
    w.BeginBlock(a.version);
    ActionWriter::Base(w, a.commentedOut, a.baseVersion, a.expressionVersion);
    Fields(w, a);
    w.EndBlock();
}

void FrameActionNode(ObjectFileWriter& w, const FrameAction& a)
{
    w.TypeId(kTestFrameActionId);
    FrameActionBlock(w, a);
}

void LogValue(ObjectFileWriter& w, int32_t tag, uint32_t version, uint32_t valueVersion)
{
    ValueWriter::Node(w, kTestLogValueId, version, false, [&](ObjectFileWriter& out) { out.S32(tag); },
                      valueVersion);
}

void FrameLValueBlock(ObjectFileWriter& w, float value, uint32_t lvalueVersion, uint32_t valueVersion)
{
    w.BeginBlock(1);
    ValueWriter::Base(w, true, valueVersion, lvalueVersion);
    w.F32(value);
    w.EndBlock();
}
} // namespace NodeFrameWriter
