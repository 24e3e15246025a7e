/*
 * Turns one stored mode into a request to the running map: play a cinematic at once, queue a
 * streamed one, or stop what is playing. Evaluate first finds the cinematic, by handle, through
 * its external holder, by GUID or by configuration indices, and drops out quietly when nothing is
 * found. Direct play and the two filtered stops build the initiator the same way, so a stop can
 * match what an earlier play started. StopPlaying searches again after each stop instead of
 * walking the list, because a stop can change which instances are active.
 */
#include "game/action/gcDoPlayCinematic.h"

#include "core/cSaturate.h"
#include "game/action/gcCinematicActionFields.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/net/gcNetGame.h"

#include <algorithm>

C_REFLECTED_TYPE(gcDoPlayCinematic, "Play Cinematic", 0x16A, &gcDoPlayCinematic::New, nullptr, nullptr, 0)

namespace F = gcCinematicActionFields;

// The entries stand in stored order, so moving one changes how existing blocks are read. A lone
// number is the first version that has the field: a version 4 block holds an entry index but no
// group index, although the group index comes first here.
constinit const gcNodeMember gcDoPlayCinematic::s_members[] = {
    gcNodeField<&gcDoPlayCinematic::m_nMode>(),
    F::Handle<&gcDoPlayCinematic::m_hCinematic>(),
    F::Handle<&gcDoPlayCinematic::m_hExternalCinematic>(3),
    gcNodeField<&gcDoPlayCinematic::m_streamedCinematic>(),
    gcNodeField<&gcDoPlayCinematic::m_pInitiator>(),
    gcNodeField<&gcDoPlayCinematic::m_arguments>(0, 31, true),
    gcNodeField<&gcDoPlayCinematic::m_groupIndex>(5),
    gcNodeField<&gcDoPlayCinematic::m_entryIndex>(4),
};
constinit const gcNodeDescription gcDoPlayCinematic::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 5), s_members);
GC_NODE_FRAME_DEFINE(gcDoPlayCinematic, gcAction)

namespace
{
// A missing reference, one that finds nothing and one that finds something other than a cObject
// all give the empty handle. The type check has to come before the downcast.
cHandle InitiatorOf(const gcDesiredObject* reference)
{
    cBase* object = reference ? reference->GetObject(true) : nullptr;
    return object && object->IsA(cObject::Type()) ? cHandle(static_cast<cObject*>(object)) : cHandle();
}

// Null when the handle finds nothing; otherwise the address of the cinematic that the external
// object gives out by reference, so the caller does not own it.
const gcCinematic* HeldBy(const cHandleT<gcExternalCinematic>& handle)
{
    const gcExternalCinematic* external = handle.Get();
    return external ? &external->GetCinematic() : nullptr;
}
} // namespace

int gcDoPlayCinematic::StopPlaying(const gcCinematic* cinematic, cHandle initiator)
{
    // At most as many stops as instances play now: an instance that stays
    // findable after its stop (until the frame's end removes it) ends the
    // loop instead of holding it.
    int playing = 0;
    // The list may close on itself, so the walk ends at a null link or on coming back to the first
    // instance. A ring of A, B and C counts 3.
    if (gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive)
    {
        gcCinematicInstance* instance = first;
        do
        {
            ++playing;
            instance = instance->GetNextActive();
        } while (instance && instance != first);
    }
    // The instances stopped so far (the first kRemembered of them): one that
    // is found again (a chained cinematic took it over) is not stopped twice.
    constexpr int kRemembered = 32;
    const gcCinematicInstance* done[kRemembered];
    int stopped = 0;
    while (stopped < playing)
    {
        gcCinematicInstance* instance = gcCinematicInstance::FindPlayingCinematic(cinematic, initiator);
        // Finding an instance that is already stopping means the search has nothing new to offer.
        // The min keeps the lookup inside the filled part of the array: after 2 stops it compares
        // 2 entries, after 40 stops just the 32 that exist.
        if (!instance || instance->IsStopping() || instance->IsDestroyQueued() ||
            std::find(done, done + std::min(stopped, kRemembered), instance) != done + std::min(stopped, kRemembered))
            break;
        if (stopped < kRemembered)
            done[stopped] = instance;
        ++stopped;
        // Stopped last, once the instance is recorded and counted, so the loop does not read the
        // instance after its stop.
        instance->Stop(false);
    }
    return stopped;
}

float gcDoPlayCinematic::Evaluate() const
{
    if (!gcNetGame::HasFullAuthority())
        return 0.0f;
    switch (m_nMode)
    {
    case 0:
    case 3:
    {
        gcCinematic* cinematic =
            m_nMode == 0 ? m_hCinematic.Get() : const_cast<gcCinematic*>(HeldBy(m_hExternalCinematic));
        if (!cinematic)
            return 0.0f;
        // Only the first argument is used. The array may be empty or hold a null element, and both
        // give a parameter of 0.0.
        const gcExpression* first = m_arguments.GetSize() > 0 ? m_arguments[0] : nullptr;
        const float parameter = first ? first->Evaluate() : 0.0f;
        gcMap::PlayCinematic(cinematic, InitiatorOf(m_pInitiator.Get()), parameter, false);
        return 0.0f;
    }
    case 1:
        if (m_streamedCinematic.IsValid() && gcMap::s_pMap)
            gcMap::s_pMap->QueueStreamedCinematic(m_streamedCinematic);
        return 0.0f;
    case 2:
        if (gcStreamedCinematic* streamed = gcStreamedCinematic::Get())
            if (gcCinematicInstance* instance = streamed->GetInstance())
                instance->Stop(false);
        return 0.0f;
    case 4:
    case 7:
    case 8:
    {
        gcMap* map = gcMap::s_pMap;
        if (!map)
            return 0.0f;
        // The case labels let only 4, 7 and 8 in, so the last branch stands for 8. A new mode
        // sharing this block would be looked up in the game's configurations unless it is added
        // here.
        const auto context = m_nMode == 4 ? gcGame::kFindInOwner : (m_nMode == 7 ? gcGame::kFindInMap : gcGame::kFindInGame);
        const gcStreamedCinematicConfig* config = gcGame::FindStreamedCinematic(
            cFloatToInt(m_groupIndex.Evaluate()), cFloatToInt(m_entryIndex.Evaluate()), context, this);
        if (config)
            map->QueueStreamedCinematic(config->GetCinematic());
        return 0.0f;
    }
    case 5:
    case 6:
    {
        // Unlike play, the stop needs the cinematic only as a search key, so it stays const.
        const gcCinematic* cinematic = m_nMode == 5 ? m_hCinematic.Get() : HeldBy(m_hExternalCinematic);
        if (cinematic)
            StopPlaying(cinematic, InitiatorOf(m_pInitiator.Get()));
        return 0.0f;
    }
    default: return 0.0f;
    }
}
