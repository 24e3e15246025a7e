#pragma once
// A dynamic model of two layers with the animations, transition table and
// blend parameter that the playback, pose and replication tests share, and
// a recorder of the events its animations fire.
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationTransition.h"
#include "engine/anim/eAnimationTransitionCategory.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "tests/engine/anim/AnimationFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ModelPlaybackTest
{
using namespace AnimationFiles;
using namespace AnimationTest;
using tCategory = eAnimation::tTransitionCategory;

constexpr uint32_t kAnimationHigh = 0xA47;
constexpr uint32_t kTableHigh = 0x7A7;
constexpr uint32_t kConfigHigh = 0xB17;
constexpr uint32_t kFadeSub = 0x00F00000; // category 0
constexpr uint32_t kCutSub = 0x00C00001;  // category 1
constexpr uint32_t kEntrySub = 0x00E00000;

// Tags of the fixture's animations: start, +1 update, +2 end, +3 done,
// +10.. timed.
enum Tag
{
    kLoopA = 100,
    kLoopB = 200,
    kOnce = 300,
    kCut = 400,
    kRoot = 500,
};

// Every event the handler receives, by tag, and what a test does on one.
struct Recorder
{
    std::vector<int> tags;
    std::function<void(int)> onTag;

    static void Handle(void* data, const eAnimationEvent* event)
    {
        auto* self = static_cast<Recorder*>(data);
        const int tag = static_cast<const TestAnimationEvent*>(event)->tag;
        self->tags.push_back(tag);
        if (self->onTag)
            self->onTag(tag);
    }
};

inline std::vector<int> g_completed;
inline void Completed(eDynamicModel*, int layer) { g_completed.push_back(layer); }

// Nodes 0 root, 1 hips, 2 spine, 3 head and 4 arm (both under the spine),
// each at rest one unit up its parent's z; two layers; one blend-node
// configuration of one entry (0 to 1, default 0). The animations play
// clips of five tracks whose track i stands at (value x i, 0, 0). Their
// transition table has a "fade" category (at once from nothing, 40 ticks
// from anything else) and a "cut" category (no rule from nothing, at once
// from anything), both done at their end.
class ModelPlayback : public AnimationFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eAnimation::Initialize());
        const int parents[] = {-1, 0, 1, 2, 2};
        mesh.m_nodes.SetSize(5);
        mesh.m_nodeOrder.SetSize(5);
        for (int i = 0; i < 5; ++i)
        {
            mesh.m_nodes[i].m_parent = parents[i];
            mesh.m_nodes[i].m_restTransform.position = mVec3(0, 0, i == 0 ? 0.0f : 1.0f);
            mesh.m_nodeOrder[i] = i;
        }
        AddNodeControllers();
        ASSERT_TRUE(cManager::Add(&mesh));

        table = Make<eAnimationTransitionTable>(cGUID(kTableHigh, 1));
        fade = AddCategory("fade", kFadeSub);
        cut = AddCategory("cut", kCutSub);
        AddRule(fade, tCategory(), 0);
        AddRule(fade, tCategory(table, 0), 40);
        AddRule(cut, tCategory(table, 0), 0);

        config = Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
        auto* entry = static_cast<eAnimationBlendNodeEntry*>(eAnimationBlendNodeEntry::New(&game.pool, config));
        entry->m_subHandle = kEntrySub;
        ASSERT_TRUE(config->m_entries.InsertAt(0, entry));

        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.m_extraAnimationLayers = 1;
        modelTemplate.m_blendNodeConfigs.SetSize(1);
        modelTemplate.m_blendNodeConfigs[0] = cHandleT<eAnimationBlendNodeConfig>(config);
        modelTemplate.Reset(&game.pool, true);

        LoadClip(PlaybackClip(5, 1.0f, true), 1);
        LoadClip(PlaybackClip(5, 2.0f, true), 2);
        LoadClip(PlaybackClip(5, 1.0f, false), 3);
        LoadClip(PlaybackClip(5, 3.0f, true), 4);
        LoadClip(PlaybackClip(1, 0.0f, true, 0.3f), 5);
        loopA = MakeAnimation(kLoopA, 1, fade);
        loopB = MakeAnimation(kLoopB, 2, fade);
        once = MakeAnimation(kOnce, 3, fade, {10, 30});
        cutIn = MakeAnimation(kCut, 4, cut);
        root = MakeAnimation(kRoot, 5, fade);

        model.SetTemplatePointer(&modelTemplate);
        model.Reset(&game.pool, true);
        model.SetAnimationCompletedCallback(&Completed);
        eDynamicModel::s_animationEventHandler = &Recorder::Handle;
        eDynamicModel::s_pAnimationEventHandlerData = &events;
        g_completed.clear();
        TestAnimationEvent::Calls().clear();
    }

    // What a fixture adds to the mesh before the template is fitted to it.
    virtual void AddNodeControllers() {}

    void TearDown() override
    {
        eDynamicModel::s_animationEventHandler = nullptr;
        eDynamicModel::s_pAnimationEventHandlerData = nullptr;
        model.ResetControllers();
        cManager::Remove(&mesh);
        // The pool goes back without memory, as the next test expects it.
        eAnimation::Uninitialize();
    }

    eAnimationTransitionCategory* AddCategory(const char* name, uint32_t sub)
    {
        auto* category =
            static_cast<eAnimationTransitionCategory*>(eAnimationTransitionCategory::New(&game.pool, table));
        category->SetName(name);
        category->m_subHandle = sub;
        category->m_doneLeadTime = 0;
        EXPECT_TRUE(table->m_categories.InsertAt(table->m_categories.GetSize(), category));
        return category;
    }

    void AddRule(eAnimationTransitionCategory* category, const tCategory& from, int blendTime)
    {
        auto* rule = static_cast<eAnimationTransition*>(eAnimationTransition::New(&game.pool, category));
        rule->m_fromCategory = from;
        rule->m_blendTime = blendTime;
        EXPECT_TRUE(category->m_transitions.InsertAt(category->m_transitions.GetSize(), rule));
    }

    cHandleT<eAnimation> MakeAnimation(int tag, uint32_t clip, const eAnimationTransitionCategory* category,
                                       const std::vector<int32_t>& timed = {}, uint32_t guidHigh = kAnimationHigh)
    {
        auto* a = Make<eAnimation>(cGUID(guidHigh, static_cast<uint32_t>(tag)));
        EXPECT_NE(a, nullptr);
        ReadBlock(a,
                  [&](ObjectFileWriter& w) {
                      AnimationBlock(w, PlaybackAnimation(ClipReference(kClipHigh, clip), tag, timed, &TestEvent));
                  },
                  nullptr);
        a->m_transitionCategory = tCategory(table, category->GetSubHandleValue());
        return cHandleT<eAnimation>(a);
    }

    const eModelAnimationController& Layer(int i) const { return model.GetAnimationControllers()[i]; }

    // The animations of a layer's states, newest first.
    std::vector<const eAnimation*> States(int layer) const
    {
        std::vector<const eAnimation*> out;
        const eModelAnimationState* current = Layer(layer).m_pCurrent;
        for (const eModelAnimationState* s = current; s; s = s->m_pNext == current ? nullptr : s->m_pNext)
            out.push_back(s->m_animation.Get());
        return out;
    }

    void Step(int ticks) { model.Update(cTimeValue(ticks), cTimeValue(ticks)); }

    std::vector<int> TakeEvents()
    {
        std::vector<int> out;
        out.swap(events.tags);
        return out;
    }

    mVec3 NodePosition(int node) const { return model.GetDynamicModelUpdateState().m_nodeFrames[node].position; }

    eAnimationBlendNodeRef Parameter() const
    {
        return eAnimationBlendNodeRef(cHandleT<eAnimationBlendNodeConfig>(config),
                                      eAnimationBlendNodeConfig::tSubHandle(kEntrySub));
    }

    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel model;
    eAnimationTransitionTable* table = nullptr;
    eAnimationTransitionCategory* fade = nullptr;
    eAnimationTransitionCategory* cut = nullptr;
    eAnimationBlendNodeConfig* config = nullptr;
    cHandleT<eAnimation> loopA, loopB, once, cutIn, root;
    Recorder events;
};

inline void ExpectNear(const mVec3& a, const mVec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
} // namespace ModelPlaybackTest
