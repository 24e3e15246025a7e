/*
 * Writes cinematics as nested blocks: the external and streamed forms each wrap the plain
 * cinematic block, which in turn holds the events. Optional parts are callbacks that write
 * straight into the same writer at the point reached, and an unset one is replaced by an empty
 * form so that the fields after it keep their place. Configurations take a separate path and name
 * their cinematic by GUID alone.
 */
#include "tools/objectfile/CinematicFiles.h"

namespace CinematicWriter
{
namespace
{
// The callback has to write exactly one handle, as nothing here checks what it emits.
void HandleOr(ObjectFileWriter& w, const Body& handle)
{
    if (handle)
        handle(w);
    else
        NoHandle(w);
}
} // namespace

void NoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void EventBlock(ObjectFileWriter& w, const Event& e)
{
    w.BeginBlock(e.version);
    // No terminator is written, so the count is what delimits the label: "abc" with labelCount 10
    // stores 10 and then three bytes.
    w.S32(e.labelCount.value_or(static_cast<int32_t>(e.label.size())));
    w.Bytes(e.label.data(), e.label.size());
    w.S32(e.time);
    ScriptWriter::EventBlock(w, e.onEvent);
    // Versions 5 and 6 hold a sound handle here too, which readers pass over.
    HandleOr(w, e.voSound);
    HandleOr(w, e.subtitle);
    w.U32(e.subtitleSub);
    HandleOr(w, e.speaker);
    HandleOr(w, e.relationship);
    w.U32(e.relationshipSub);
    w.BeginBlock(1);
    if (e.soundSlot)
        e.soundSlot(w);
    else
        w.TypeId(0xFFFFFFFF);
    w.EndBlock();
    w.Bool(e.play2D);
    if (e.version >= 8)
        w.Bool(e.mapSpeaker);
    if (e.version >= 9)
        w.Bool(e.notifyEntity);
    if (!e.trailing.empty())
        w.Bytes(e.trailing.data(), e.trailing.size());
    w.EndBlock();
}

void EventObject(ObjectFileWriter& w, const Event& e)
{
    w.TypeId(kCinematicEventId);
    EventBlock(w, e);
}

void CinematicBlock(ObjectFileWriter& w, const Cinematic& c)
{
    w.BeginBlock(c.version);
    w.ObjectPart(c.name);
    if (c.eventArray)
    {
        c.eventArray(w);
    }
    else
    {
        w.U32(static_cast<uint32_t>(c.events.size()));
        for (const Event& e : c.events)
            EventObject(w, e);
    }
    w.Bool(c.skippable).Bool(c.cancellable);
    if (c.version == 5)
        w.U8(0x55);
    HandleOr(w, c.voTextBox);
    w.U32(c.voWidget);
    HandleOr(w, c.linkedTextBox);
    w.U32(c.linkedWidget);
    ScriptWriter::EventBlock(w, c.onEnded);
    w.EndBlock();
}

void ExternalCinematicBlock(ObjectFileWriter& w, const Cinematic& c, uint32_t version, const std::string& name)
{
    w.BeginBlock(version);
    w.ObjectPart(name);
    // The wrapper's name and the held cinematic's own name are both stored, each in its own object
    // part.
    CinematicBlock(w, c);
    w.EndBlock();
}

ObjectFileWriter& StreamedCinematicBlock(ObjectFileWriter& w, uint32_t version, const Body& groups,
                                         const Cinematic& cinematic)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.ObjectPart("Cinematic");
    w.EndBlock();
    // Version 1 ignores the groups callback. From version 2 it must write its own count, because
    // the zero below stands for the whole list.
    if (version >= 2)
    {
        if (groups)
            groups(w);
        else
            w.S32(0);
    }
    CinematicBlock(w, cinematic);
    return w.EndBlock();
}

std::vector<uint8_t> StreamedCinematicFile(uint32_t high, uint32_t low, const Cinematic& cinematic, const Body& groups)
{
    return ObjectFile(high, low, kStreamedCinematicId,
                      [&](ObjectFileWriter& w) { StreamedCinematicBlock(w, 2, groups, cinematic); });
}

ObjectFileWriter& ConfigBlock(ObjectFileWriter& w, const Config& c)
{
    w.BeginBlock(c.version).U32(c.cinematic.m_high).U32(c.cinematic.m_low);
    if (c.version >= 3)
    {
        HandleOr(w, c.initiator);
        w.Bool(c.fullscreen).U32(c.second.m_high).U32(c.second.m_low).Bool(c.halfPool);
    }
    return w.EndBlock();
}

void ConfigObject(ObjectFileWriter& w, const Config& c)
{
    w.TypeId(kStreamedCinematicConfigId);
    ConfigBlock(w, c);
}

ObjectFileWriter& ConfigGroupBlock(ObjectFileWriter& w, std::string_view name, const std::vector<Body>& elements,
                                   uint32_t version)
{
    w.BeginBlock(version);
    w.BeginBlock(1).Name(name, 0).EndBlock();
    w.U32(static_cast<uint32_t>(elements.size()));
    // The count above is the number of callbacks, so each must write one whole element. Unlike the
    // handle fields, an element cannot be left unset: calling an empty std::function throws
    // std::bad_function_call.
    for (const Body& element : elements)
        element(w);
    return w.EndBlock();
}
} // namespace CinematicWriter
