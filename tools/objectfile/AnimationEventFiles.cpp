/*
 * Writes sound and function events in two forms: a complete block, and an AnimationFiles::Event
 * whose type id and surrounding blocks EventObject writes later. Both forms put out an event's
 * fields through the same calls, so they stay alike.
 */
#include "tools/objectfile/AnimationEventFiles.h"

namespace AnimationEventFiles
{
namespace
{
void SoundFields(ObjectFileWriter& w, const SoundEvent& e)
{
    ReferenceFiles::CommonBlock(w, e.sound);
    ReferenceFiles::Value(w, e.channel);
    // A version 1 block ends after the channel.
    if (e.version >= 2)
        w.Bool(e.stop);
}
} // namespace

void SoundEventBlock(ObjectFileWriter& w, const SoundEvent& e)
{
    w.BeginBlock(e.version);
    w.BeginBlock(e.eventVersion).S32(e.time).EndBlock();
    SoundFields(w, e);
    w.EndBlock();
}

void FunctionEventBlock(ObjectFileWriter& w, const FunctionEvent& e)
{
    w.BeginBlock(e.version);
    w.BeginBlock(e.eventVersion).S32(e.time).EndBlock();
    ReferenceFiles::Handle(w, e.function);
    w.EndBlock();
}

AnimationFiles::Event SoundEventOf(const SoundEvent& e)
{
    AnimationFiles::Event event;
    event.typeId = kSoundEventTypeId;
    event.time = e.time;
    event.version = e.version;
    event.eventVersion = e.eventVersion;
    // The lambda holds a copy of e, so the event can be written after the argument is gone. It
    // writes the fields alone, since EventObject writes the versions and the time.
    event.fields = [e](ObjectFileWriter& w) { SoundFields(w, e); };
    return event;
}

AnimationFiles::Event FunctionEventOf(const FunctionEvent& e)
{
    AnimationFiles::Event event;
    event.typeId = kFunctionEventTypeId;
    event.time = e.time;
    event.version = e.version;
    event.eventVersion = e.eventVersion;
    event.fields = [e](ObjectFileWriter& w) { ReferenceFiles::Handle(w, e.function); };
    return event;
}
} // namespace AnimationEventFiles
