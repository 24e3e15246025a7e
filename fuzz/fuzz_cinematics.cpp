// Any bytes as a cinematic's block (selector 0), a cinematic event's block
// (1), a streamed cinematic's block (3: the factory part, its groups and its
// cinematic, made as the game makes one, in a pool of its own with video and
// audio pools, taking a slot), a streamed-cinematic configuration's block
// (4), a named list of configurations (5), a voice-over's block (6), or an
// external cinematic's block (any other selector): the first byte picks the reader, the rest is the
// file. Whatever the file holds, the readers stay inside it; what they read
// is copied, walked and deleted; a cinematic holds only events it owns, and
// the copy holds as many; a list holds only configurations; a deleted
// streamed cinematic leaves no slot or pool pointing at it.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/dcast.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/camera/gcExternalCinematic.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/camera/gcVoiceOver.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void CheckCinematic(const gcCinematic& cinematic, const gcCinematic& copy)
{
    const cBaseArrayT<gcCinematicEvent>& events = cinematic.GetEvents();
    for (int i = 0; i < events.GetSize(); ++i)
    {
        const cBase* event = events.GetData()[i];
        if (event && (!event->IsA(gcCinematicEvent::Type()) || event->GetOwner() != &cinematic))
            std::abort();
    }
    if (copy.GetNumEvents() != cinematic.GetNumEvents() || cinematic.m_pFirstInstance || copy.m_pFirstInstance)
        std::abort();
}

void ReadStreamedCinematic(cFile& file)
{
    cDynamicMemPool video("fuzz streamed video", 16 * 1024, 0);
    cDynamicMemPool audio("fuzz streamed audio", 16 * 1024, 0);
    cDynamicMemPool pool("fuzz streamed", 512 * 1024, 0);
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    pool.SetValue(eAudio::GetAudioPoolId(), &audio);
    auto* cinematic = static_cast<gcStreamedCinematic*>(gcStreamedCinematic::New(&pool, nullptr));
    if (!cinematic)
        return;
    const int slot = cinematic->GetSlot();
    if (gcStreamedCinematic::GetInSlot(slot) != cinematic || pool.GetFactory() != cinematic)
        std::abort();
    cinematic->Read(file, &pool);
    int visits = 0;
    cinematic->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    if (!cinematic->GetCinematic().IsStreamed())
        std::abort();
    CheckCinematic(cinematic->GetCinematic(), cinematic->GetCinematic());
    delete cinematic;
    if (gcStreamedCinematic::GetInSlot(slot) != nullptr || pool.GetFactory() != nullptr ||
        video.GetFactory() != nullptr || audio.GetFactory() != nullptr)
        std::abort();
}

void ReadConfigs(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz cinematic configs", 256 * 1024, 0);
    const cType* type = selector == 4 ? gcStreamedCinematicConfig::Type() : gcStreamedCinematicConfigGroup::Type();
    cBase* object = type->New(&pool, nullptr);
    cBase* copy = type->New(&pool, nullptr);
    if (object && copy)
    {
        object->Read(file, &pool);
        if (selector == 5)
        {
            const auto& configs = static_cast<gcStreamedCinematicConfigGroup*>(object)->GetConfigs();
            for (int i = 0; i < configs.GetSize(); ++i)
            {
                const cBase* element = configs.GetData()[i];
                const auto* config = dcast<const gcStreamedCinematicConfig*>(element);
                if (element && !config)
                    std::abort();
                if (config)
                    (void)config->GetInitiator().Get();
            }
        }
        copy->AssignCopy(object);
        char name[256];
        copy->GetName(name);
        int visits = 0;
        copy->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    }
    delete copy;
    delete object;
}

void Read(uint8_t selector, cFile& file)
{
    if (selector == 3)
        return ReadStreamedCinematic(file);
    if (selector == 4 || selector == 5)
        return ReadConfigs(selector, file);
    cDynamicMemPool pool("fuzz cinematics", 512 * 1024, 0);
    const cType* type = selector == 0   ? gcCinematic::Type()
                        : selector == 1 ? gcCinematicEvent::Type()
                        : selector == 6 ? gcVoiceOver::Type()
                                        : gcExternalCinematic::Type();
    cBase* object = type->New(&pool, nullptr);
    cBase* copy = type->New(&pool, nullptr);
    if (object && copy)
    {
        object->Read(file, &pool);
        copy->AssignCopy(object);
        int visits = 0;
        copy->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        if (selector == 0)
            CheckCinematic(*static_cast<gcCinematic*>(object), *static_cast<gcCinematic*>(copy));
        else if (selector != 1 && selector != 6)
            CheckCinematic(static_cast<gcExternalCinematic*>(object)->GetCinematic(),
                           static_cast<gcExternalCinematic*>(copy)->GetCinematic());
    }
    delete copy;
    delete object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, Read);
    return 0;
}
