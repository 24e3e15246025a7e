/*
 * Writes triggers and timers as stored blocks, in which the order of the write calls is the
 * layout. Triggers are written field by field here, while timers are filled into a description
 * that TimerFiles writes out.
 */
#include "tests/game/runtime/ContentFiles.h"

#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/TimerFiles.h"

namespace ContentFiles
{
namespace
{
void EmptyEvent(ObjectFileWriter& w)
{
    ScriptWriter::Event empty;
    empty.version = 2;
    ScriptWriter::EventBlock(w, empty);
}
} // namespace

void TriggerBlock(ObjectFileWriter& w, const Trigger& t)
{
    w.BeginBlock(t.version);
    StoredWriter::ObjectPart(w, t.name);
    w.Bool(t.startActive);
    if (t.tagged)
    {
        ScriptWriter::Event enter;
        enter.version = 2;
        enter.count = 1;
        enter.actions = [](ObjectFileWriter& out) { ScriptWriter::Record(out, 7); };
        ScriptWriter::EventBlock(w, enter);
    }
    else
    {
        EmptyEvent(w);
    }
    EmptyEvent(w);
    EmptyEvent(w);
    // The volume: shape, radius, size, then the frame, position first.
    w.BeginBlock(1);
    w.U32(t.shape).F32(t.radius).Vec3(2.0f, 2.0f, 2.0f);
    // The three unit axes after the position leave the volume unrotated.
    w.Vec3(t.position[0], t.position[1], t.position[2]).Vec3(1, 0, 0).Vec3(0, 1, 0).Vec3(0, 0, 1);
    w.EndBlock();
    w.U32(t.kind);
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    // UINT32_MAX means the list's own size: two categories store 2, but a categoryCount of 5
    // stores 5 with still only two entries after it.
    w.U32(t.categoryCount == UINT32_MAX ? static_cast<uint32_t>(t.categories.size()) : t.categoryCount);
    for (const auto& category : t.categories)
        StoredWriter::EnumerationValue(w, category.first, category.second);
    // Version 3 ends before both words, version 4 adds spare, and version 5 adds groupMask too.
    if (t.version >= 4)
        w.U32(t.spare);
    if (t.version >= 5)
        w.U32(t.groupMask);
    w.EndBlock();
}

void TimerBlock(ObjectFileWriter& w, uint32_t flags, uint32_t duration, uint32_t version, const std::string& name)
{
    TimerFiles::Timer t;
    t.version = version;
    t.name = name;
    t.flags = flags;
    t.duration = duration;
    // Iterating over pointers changes the events inside t rather than copies.
    for (ScriptWriter::Event* e : {&t.started, &t.updated, &t.stopped, &t.completed})
        e->version = 2;
    TimerFiles::TimerBlock(w, t);
}
} // namespace ContentFiles
