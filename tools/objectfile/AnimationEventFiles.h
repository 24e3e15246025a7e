#pragma once
// Writers of the game's animation events (the sound and function events),
// as the blocks their readers take and as animation events (type id, then
// the block) for an animation's event arrays.
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ReferenceFiles.h"

#include <cstdint>

namespace AnimationEventFiles
{
constexpr uint32_t kSoundEventTypeId = 0x303;
constexpr uint32_t kFunctionEventTypeId = 0x2FF;
constexpr uint32_t kSoundEffectTypeId = 0x308;
constexpr uint32_t kFunctionTypeId = 0x74;

struct SoundEvent
{
    uint32_t version = 2; // 1 or 2
    uint32_t eventVersion = 1;
    int32_t time = 0;
    // A fixed-object reference (block version 2, so the object is kept).
    ReferenceFiles::Common sound{2, 1, 7, {}, nullptr};
    ReferenceFiles::Body channel; // the channel's expression; none when null
    bool stop = false;            // version 2
};

struct FunctionEvent
{
    uint32_t version = 1;
    uint32_t eventVersion = 1;
    int32_t time = 0;
    ReferenceFiles::Explicit function; // none when the GUID is not valid
};

void SoundEventBlock(ObjectFileWriter& w, const SoundEvent& e);
void FunctionEventBlock(ObjectFileWriter& w, const FunctionEvent& e);
// As events of an animation.
AnimationFiles::Event SoundEventOf(const SoundEvent& e);
AnimationFiles::Event FunctionEventOf(const FunctionEvent& e);
} // namespace AnimationEventFiles
