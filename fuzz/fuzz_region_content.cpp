// Any bytes as a region's triggers, timers and variables, or as a stored
// region state. The first byte picks: 0 a trigger's block, 1 a timer's
// block, 2 a variable's block (the rest is the file); 3 the rest as a
// region's replicated state, read back into a region of three triggers, two
// portals and two timers (bits 2-3 pick the mode: save data, update or
// acknowledgement; bit 4 check bytes). Whatever was read, the objects switch,
// run, copy and are visited safely, and the timer list stays whole.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"
#include "game/runtime/gcVariable.h"
#include "tests/game/runtime/ContentScene.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void CheckTimerList()
{
    if (gcTimer::s_nActiveTimers < 0 || gcTimer::s_nActiveTimers > gcTimer::kMaxActiveTimers)
        std::abort();
    for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
    {
        if (!gcTimer::s_pActiveTimers[i] || !gcTimer::s_pActiveTimers[i]->IsListed())
            std::abort();
    }
}

// Stops every listed timer and empties the list, so nothing of this input
// stays listed when its memory goes.
void StopAllTimers()
{
    for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
        gcTimer::s_pActiveTimers[i]->SetTimerFlags(gcTimer::s_pActiveTimers[i]->GetTimerFlags() & ~gcTimer::kRunning);
    gcTimer::CleanActiveTimers();
    if (gcTimer::s_nActiveTimers != 0)
        std::abort();
}

void ReadObject(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz region content", 1024 * 1024, 0);
    eWorld world;
    int visits = 0;
    switch (selector % 4)
    {
    case 0:
    {
        auto* trigger = static_cast<gcTrigger*>(gcTrigger::New(&pool, nullptr));
        if (!trigger)
            return;
        trigger->Read(file, &pool);
        trigger->GetVolume().m_pWorld = &world;
        trigger->Activate(true);
        trigger->Activate(false);
        trigger->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        auto* copy = static_cast<gcTrigger*>(gcTrigger::New(&pool, nullptr));
        if (copy)
        {
            copy->AssignCopy(trigger);
            if (copy->IsActive() || copy->GetCategories().GetSize() != trigger->GetCategories().GetSize())
                std::abort();
        }
        delete copy;
        delete trigger;
        break;
    }
    case 1:
    {
        auto* timer = static_cast<gcTimer*>(gcTimer::New(&pool, nullptr));
        if (!timer)
            return;
        timer->Read(file, &pool);
        if (timer->GetTimerFlags() & gcTimer::kRunTimeFlags)
            std::abort();
        timer->Activate(true, true);
        for (int step : {0, 10, 20, 600, 0x7FFFFFFF})
            gcTimer::UpdateAll(step);
        CheckTimerList();
        timer->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        auto* copy = static_cast<gcTimer*>(gcTimer::New(&pool, nullptr));
        if (copy)
            copy->AssignCopy(timer);
        StopAllTimers();
        delete copy;
        delete timer;
        break;
    }
    default:
    {
        auto* variable = static_cast<gcVariable*>(gcVariable::New(&pool, nullptr));
        if (!variable)
            return;
        variable->Read(file, &pool);
        auto* copy = static_cast<gcVariable*>(gcVariable::New(&pool, nullptr));
        if (copy)
            copy->AssignCopy(variable);
        delete copy;
        delete variable;
        break;
    }
    }
}

// A region of three triggers, two portals and two timers in a world.
void ReplayState(uint8_t selector, const uint8_t* data, size_t size)
{
    static constexpr uint32_t kModes[] = {gcReplicationVisitor::kMemCardRead, gcReplicationVisitor::kUpdateRead,
                                          gcReplicationVisitor::kAcknowledgeRead, gcReplicationVisitor::kMemCardRead};
    cDynamicMemPool pool("fuzz region state", 1024 * 1024, 0);
    eWorld world;
    ContentScene scene(&pool, &world, 3, 2, 2);
    gcRegion* region = scene.region;
    if (!region)
        return;
    region->AddToWorld();

    cInStream in(data, static_cast<int>(size));
    in.checkBytes = (selector & 0x10) != 0;
    gcReplicationVisitor reader(kModes[(selector >> 2) & 3], &in);
    reader.SetNetConnection(static_cast<int>(selector >> 5) - 1);
    region->Replicate(&reader);
    CheckTimerList();
    if (in.GetCurrentOffset() > static_cast<int>(size) * 8)
        std::abort();

    // Written back, the state reads again whole.
    uint8_t bytes[256];
    cOutStream out(bytes, sizeof bytes);
    out.checkBytes = in.checkBytes;
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    region->Replicate(&writer);
    if (out.HasBufferOverflowed())
        std::abort();
    cInStream back(bytes, out.NumBytesWritten());
    back.checkBytes = out.checkBytes;
    gcReplicationVisitor rereader(gcReplicationVisitor::kMemCardRead, &back);
    region->Replicate(&rereader);
    if (back.HasOverrun() || back.GetCurrentOffset() != out.GetCurrentOffset())
        std::abort();

    region->RemoveFromWorld();
    CheckTimerList();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 4 == 3)
        ReplayState(data[0], data + 1, size - 1);
    else
        FuzzSelectorAndFile(data, size, ReadObject);
    return 0;
}
