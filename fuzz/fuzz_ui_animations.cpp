// Any bytes after a selector byte as the object file of a UI animation.
// Whatever the bytes, the reader stays inside the file; the animation it
// leaves takes a reset, after which no node is empty, every handle or
// string track has one value per key time and every track's key times
// ascend. Then a copy and a visit; then keys found, made (each found again
// at the time it holds: a float key made inside a loop region's repeats
// lies in the region's first pass) and removed at times taken from the
// selector; then the animation played on an instance's root for a few
// updates, looping (selector bit 0) or not, with a blend from bits 1-3, in
// a running game whose dynamic pool holds the states; every attribute it
// writes stays finite.
#include "core/cManager.h"
#include "core/cSaturate.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUIGroupInstance.h"
#include "game/ui/gcUITemplateInstance.h"
#include "tests/support/TestUI.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

struct World
{
    explicit World(cMemPool*) {}
};

// An instance that hears its animation events and does nothing with them.
class cQuietInstance : public gcUITemplateInstance
{
public:
    explicit cQuietInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}
    void OnAnimationEvent(cHandleT<gcUIAnimation>, int, const cEnumerationValue&) override { ++events; }
    int events = 0;
};

template <class Time>
void CheckAscending(const cArray<Time>& times)
{
    for (int i = 1; i < times.GetSize(); ++i)
        if (!(times[i - 1] <= times[i]))
            std::abort();
}

template <class Value>
void CheckKeys(const gcUIAnimationTrackKeysT<Value>& track)
{
    if (track.GetTimes().GetSize() != track.GetValues().GetSize())
        std::abort();
    CheckAscending(track.GetTimes());
}

// The tick of key i: a float key's time in whole ticks; asked, the time it
// was made at, on the other tracks.
int KeyTicks(gcUIAnimationTrack& track, int key, int asked)
{
    const eDataGraph* graph = track.GetGraph();
    return graph ? cFloatToInt(graph->m_xValues[key]) : asked;
}

void Check(const gcUIAnimation& animation)
{
    const cBaseArrayT<gcUIAnimationNode>& nodes = animation.GetNodes();
    for (int i = 0; i < nodes.GetSize(); ++i)
    {
        const gcUIAnimationNode* node = nodes[i];
        if (!node)
            continue;
        if (node->GetTracks().GetSize() == 0)
            std::abort();
        for (int t = 0; t < node->GetTracks().GetSize(); ++t)
        {
            gcUIAnimationTrack* track = node->GetTracks()[t];
            if (!track)
                continue;
            if (track->GetLength() > node->GetLength())
                std::abort();
            if (track->IsA(gcUIAnimationTrackHandle::Type()))
                CheckKeys(*static_cast<const gcUIAnimationTrackHandle*>(track));
            else if (track->IsA(gcUIAnimationTrackStringHandle::Type()))
                CheckKeys(*static_cast<const gcUIAnimationTrackStringHandle*>(track));
            else if (const eDataGraph* graph = track->GetGraph())
                CheckAscending(graph->m_xValues);
        }
    }
}

void EditKeys(gcUIAnimation& animation, const int times[2])
{
    cBaseArrayT<gcUIAnimationNode>& nodes = animation.GetNodes();
    for (int i = 0; i < nodes.GetSize(); ++i)
    {
        gcUIAnimationNode* node = nodes[i];
        for (int t = 0; node && t < node->GetTracks().GetSize(); ++t)
        {
            gcUIAnimationTrack* track = node->GetTracks()[t];
            if (!track)
                continue;
            bool created = false;
            const int made = track->FindOrCreateKey(times[0], &created);
            if (made >= track->GetNumKeys() || (created && track->FindKey(KeyTicks(*track, made, times[0])) < 0))
                std::abort();
            const int second = track->FindOrCreateKey(times[1], &created);
            if (created)
                track->RemoveKey(track->FindKey(KeyTicks(*track, second, times[1])));
            track->RemoveKey(-1);
            track->RemoveKey(track->GetNumKeys());
        }
    }
    animation.Reset(nullptr, false);
}

void CheckFinite(const gcUIWidgetInstance& w)
{
    const mVec3* attributes[] = {&w.GetPosition(),   &w.GetRotation(),     &w.GetScale(),    &w.GetOffset(),
                                 &w.GetDrawOffset(), &w.GetDrawRotation(), &w.GetDrawScale()};
    for (const mVec3* a : attributes)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite((*a)[c]))
                std::abort();
    if (!std::isfinite(w.GetOpacity()))
        std::abort();
}

void Play(gcUIAnimation& animation, uint8_t selector)
{
    static TestUIGame game;
    animation.SetGUID(cGUID(0xF023, 0x0001));
    if (!cManager::Add(&animation))
        return;
    animation.SetFlags((animation.GetFlags() & ~gcUIAnimation::kFlagLoop) | (selector & 1u));
    {
        cQuietInstance instance;
        gcUIAnimationHandler handler;
        handler.PlayAnimation(&animation, &instance, 0, (selector >> 1) & 7);
        handler.PlayAnimation(&animation, &instance, 1, 2);
        for (int i = 0; i < 6; ++i)
        {
            handler.Update(i == 0 ? 0 : 20 + 17 * i);
            CheckFinite(*instance.GetRootWidget());
        }
        handler.DeleteStatesOf(&instance);
        if (handler.GetFirstState())
            std::abort();
    }
    cManager::Remove(&animation);
}

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const int times[2] = {static_cast<int>(selector) * 7 - 300, static_cast<int>(selector >> 4) * 40};
    return FuzzReadScriptFile<World>(data + 1, size - 1, "fuzz ui animations", [&](cFile& file, cMemPool* pool, World&) {
        gcUIAnimation* animation = static_cast<gcUIAnimation*>(gcUIAnimation::New(pool, nullptr));
        if (!animation)
            return;
        animation->Read(file, pool);
        animation->Reset(pool, false);
        Check(*animation);
        if (gcUIAnimation* copy = static_cast<gcUIAnimation*>(gcUIAnimation::New(pool, nullptr)))
        {
            copy->AssignCopy(animation);
            Check(*copy);
            delete copy;
        }
        int visited = 0;
        animation->VisitReferences(0, nullptr, &CountVisit, &visited, 0);
        EditKeys(*animation, times);
        Check(*animation);
        Play(*animation, selector);
        delete animation;
    });
}
