// Material layers: every stored version, the render state they may carry,
// forced alpha blending and copies.
#include "engine/material/eMaterialLayer.h"

#include "core/cMemPool.h"
#include "engine/material/eEnvironment.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

namespace
{
// Written behind each layer block; reading it back shows where the layer stopped.
constexpr uint32_t kMarker = 0x600DF00D;

class MaterialLayerTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"layers", 64 * 1024, 0};
};

// Runs one stored block per case through Read and checks the result, the file position, the draw
// order and the render state. Versions 1 to 4 yield a draw order without a state; version 5 may
// carry one.
TEST_F(MaterialLayerTest, ReadsTheDrawOrderOfEveryVersionAndTheStateOfTheNewest)
{
    const StoredRenderState stored{2, 2, 3, 0x70, 5, 0x160, 90};
    enum class State
    {
        None,     // no render state
        Stored,   // the stored values
        Defaults, // a new render state that kept its defaults
    };
    // The writers are lambdas without captures, so they fit a plain function pointer and receive
    // the stored state as an argument. drawOrder is the value expected after the read, which for a
    // refused block is the 77 set beforehand.
    struct Case
    {
        const char* name;
        void (*write)(ObjectFileWriter&, const StoredRenderState&);
        bool ok;
        int32_t drawOrder;
        State state;
    };
    const Case cases[] = {
        {"version 1", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 1, 12, nullptr); },
         true, 12, State::None},
        {"version 2", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 2, -3, nullptr); },
         true, -3, State::None},
        {"version 3", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 3, 40, nullptr); },
         true, 40, State::None},
        {"version 4", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 4, 41, nullptr); },
         true, 41, State::None},
        {"version 5 with a state", [](ObjectFileWriter& w, const StoredRenderState& s) { WriteLayerBlock(w, 5, 9, &s); },
         true, 9, State::Stored},
        {"version 5 without", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 5, 8, nullptr); },
         true, 8, State::None},
        {"version 5 with a state block of version 2",
         [](ObjectFileWriter& w, const StoredRenderState& s) { WriteLayerBlock(w, 5, 7, &s, 2); }, true, 7,
         State::Defaults},
        {"version 5 with an object of another type",
         [](ObjectFileWriter& w, const StoredRenderState&) {
             // The object in the state's place has a valid type that is not a render state. The
             // layer accepts the block, keeps draw order 6 and goes without a state.
             w.BeginBlock(5);
             WriteObjectPart(w, "glow");
             w.S32(6).TypeId(eEnvironment::Type()->GetTypeId());
             WriteObjectPart(w, "sky");
             w.EndBlock();
         },
         true, 6, State::None},
        {"version 5 cut before its state",
         [](ObjectFileWriter& w, const StoredRenderState&) {
             // The block ends right after the draw order, where a version 5 layer still expects
             // its state. The 5 was readable, but it must not reach the layer.
             w.BeginBlock(5);
             WriteObjectPart(w, "glow");
             w.S32(5).EndBlock();
         },
         false, 77, State::None},
        {"version 2 cut short",
         [](ObjectFileWriter& w, const StoredRenderState&) {
             // The block has some of the words that follow the draw order in version 2, but too
             // few, so this older version is checked for its length as well.
             w.BeginBlock(2);
             WriteObjectPart(w, "glow");
             w.S32(5).U32(1).U32(2).EndBlock();
         },
         false, 77, State::None},
        {"version 0", [](ObjectFileWriter& w, const StoredRenderState&) { WriteLayerBlock(w, 0, 1, nullptr); },
         false, 77, State::None},
        {"version 6",
         [](ObjectFileWriter& w, const StoredRenderState& s) { WriteLayerBlock(w, 6, 1, &s); }, false, 77,
         State::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        c.write(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        auto* layer = new (&m_pool) eMaterialLayer(nullptr);
        // A value that no case stores. Finding it after a failed read shows that the draw order is
        // assigned only once the block has proved good.
        layer->m_nDrawOrder = 77;
        EXPECT_EQ(layer->Read(*file, &m_pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the block is read or passed over whole";
        EXPECT_EQ(layer->m_nDrawOrder, c.drawOrder);
        const eMaterialRenderState* state = layer->m_renderState;
        // An assertion, because the checks below read through the pointer.
        ASSERT_EQ(state != nullptr, c.state != State::None);
        if (state)
        {
            EXPECT_EQ(state->GetOwner(), layer);
            // A state block of version 2 is refused by the state but not by the layer: the read
            // succeeds and leaves a new state with its defaults. A default StoredRenderState
            // stands for those values.
            const StoredRenderState expected = c.state == State::Stored ? stored : StoredRenderState{};
            EXPECT_EQ(state->m_eBlendMode, expected.blend);
            EXPECT_EQ(state->m_nCullMode, expected.cull);
            EXPECT_EQ(state->m_nDepthFunc, expected.depth);
            EXPECT_EQ(state->m_nOverrideMask, expected.mask);
            EXPECT_EQ(state->m_nCullFlags, expected.cullFlags);
            EXPECT_EQ(state->m_nFlags, expected.flags);
            EXPECT_EQ(state->m_nAlphaRef, expected.ref);
            // Forced blending depends on the state's flags, so a state with default flags does not
            // force it.
            EXPECT_EQ(layer->IsAlphaBlendForced(), c.state == State::Stored);
        }
        if (c.ok)
        {
            // The name is checked for accepted blocks only; the refused ones make no promise about
            // it.
            EXPECT_STREQ(layer->GetName(), "glow");
        }
        delete layer;
    }
}

// Follows a render state through AssignCopy, first into a layer that has none and then from a
// source whose state is gone.
TEST_F(MaterialLayerTest, ACopyOwnsACopyOfTheState)
{
    auto* source = new (&m_pool) eMaterialLayer(nullptr);
    source->SetName("Additive");
    source->m_nDrawOrder = 14;
    auto* state = new (&m_pool) eMaterialRenderState(source);
    state->m_nOverrideMask = 0x30;
    state->m_eBlendMode = eMaterialRenderState::kBlendAdditive;
    state->m_nFlags = eMaterialRenderState::kFlagForceAlphaBlend;
    source->m_renderState.Set(state);

    auto* copy = new (&m_pool) eMaterialLayer(nullptr);
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName(), "Additive");
    EXPECT_EQ(copy->m_nDrawOrder, 14);
    ASSERT_NE(copy->m_renderState.Get(), nullptr);
    // The copy needs an object of its own. With a shared one, deleting both layers would delete
    // the state twice.
    EXPECT_NE(copy->m_renderState.Get(), state);
    // The new state belongs to the copy, not to the layer it was copied from.
    EXPECT_EQ(copy->m_renderState->GetOwner(), copy);
    // The state is allocated in the pool that the layers themselves live in.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->m_renderState.Get()), &m_pool);
    EXPECT_EQ(copy->m_renderState->m_nOverrideMask, 0x30);
    EXPECT_EQ(copy->m_renderState->m_eBlendMode, eMaterialRenderState::kBlendAdditive);
    EXPECT_TRUE(copy->IsAlphaBlendForced());

    // A source without a state leaves the copy without one.
    source->m_renderState.Set(nullptr);
    // The copy holds a state at this point, so the second assignment has to remove it and not just
    // skip an empty source.
    copy->AssignCopy(source);
    EXPECT_EQ(copy->m_renderState.Get(), nullptr);
    EXPECT_FALSE(copy->IsAlphaBlendForced());
    delete copy;
    delete source;
}
} // namespace
