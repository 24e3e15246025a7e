// Any bytes as the object file of a streamed cinematic (selector 0) or of a
// named list of streamed-cinematic configurations (any other selector): the
// first byte picks the reader, the rest is the file. The cinematic is made
// as the game makes one, in a pool of its own with video and audio pools,
// and takes a slot. Whatever the file holds, the readers stay inside it,
// what they read is visited and copied, a list holds only configurations,
// and a deleted cinematic leaves no slot or factory pointing at it.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/dcast.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void ReadCinematic(cFile& file)
{
    cDynamicMemPool video("fuzz cinematic video", 16 * 1024, 0);
    cDynamicMemPool audio("fuzz cinematic audio", 16 * 1024, 0);
    cDynamicMemPool pool("fuzz cinematic", 512 * 1024, 0);
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    pool.SetValue(eAudio::GetAudioPoolId(), &audio);
    auto* cinematic = static_cast<gcStreamedCinematic*>(gcStreamedCinematic::New(&pool, nullptr));
    if (!cinematic)
        return;
    const int slot = cinematic->GetSlot();
    if (gcStreamedCinematic::s_pStreamedCinematics[slot] != cinematic || pool.GetFactory() != cinematic)
        std::abort();
    cinematic->Read(file, &pool);
    int visits = 0;
    cinematic->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    if (!cinematic->GetCinematic().IsStreamed())
        std::abort();
    delete cinematic;
    if (gcStreamedCinematic::s_pStreamedCinematics[slot] != nullptr || pool.GetFactory() != nullptr ||
        video.GetFactory() != nullptr || audio.GetFactory() != nullptr)
        std::abort();
}

void ReadConfigGroup(cFile& file)
{
    cDynamicMemPool pool("fuzz cinematic configs", 256 * 1024, 0);
    auto* group = static_cast<gcStreamedCinematicConfigGroup*>(gcStreamedCinematicConfigGroup::New(&pool, nullptr));
    auto* copy = static_cast<gcStreamedCinematicConfigGroup*>(gcStreamedCinematicConfigGroup::New(&pool, nullptr));
    if (group && copy)
    {
        group->Read(file, &pool);
        const cBaseArrayT<gcStreamedCinematicConfig>& configs = group->GetConfigs();
        for (int i = 0; i < configs.GetSize(); ++i)
        {
            const cBase* element = configs.GetData()[i];
            const auto* config = dcast<const gcStreamedCinematicConfig*>(element);
            if (element && !config)
                std::abort();
            if (config)
                (void)config->GetInitiator().Get();
        }
        copy->AssignCopy(group);
        if (copy->GetConfigs().GetSize() != configs.GetSize())
            std::abort();
        int visits = 0;
        copy->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    }
    delete copy;
    delete group;
}

void Read(uint8_t selector, cFile& file)
{
    if (selector == 0)
        ReadCinematic(file);
    else
        ReadConfigGroup(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, Read);
    return 0;
}
