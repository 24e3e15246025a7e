/*
 * Writes an event as a versioned block around its action list, two words and a label block; the
 * polymorphic form puts the type id in front.
 */
#include "tools/objectfile/EventFiles.h"

namespace ScriptWriter
{
namespace
{
constexpr uint32_t kEventId = 0x69;
} // namespace

void List(ObjectFileWriter& w, uint32_t count, const Body& elements, uint32_t version)
{
    w.BeginBlock(version).U32(count);
    if (elements)
        elements(w);
    w.EndBlock();
}

void EventBlock(ObjectFileWriter& w, const Event& e)
{
    w.BeginBlock(e.version);
    List(w, e.count, e.actions);
    w.U32(e.wordA).U32(e.wordB);
    if (e.version >= 3)
    {
        // From version 3 this block is written even without labels, only empty.
        w.BeginBlock(1);
        if (e.labels)
            w.U32(2).StrBlock("target").StrBlock("count");
        w.EndBlock();
    }
    w.EndBlock();
}

void EventObject(ObjectFileWriter& w, const Event& e)
{
    w.TypeId(kEventId);
    EventBlock(w, e);
}
} // namespace ScriptWriter
