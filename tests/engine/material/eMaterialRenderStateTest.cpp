// Render states: the effective state of a draw from layer, material and
// template, inheritance from the template when a material's state is reset,
// and the stored block.
#include "engine/material/eMaterialRenderState.h"

#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Written right after a block under test. Reading it back shows that Read left the file at the
// block's end, whether it accepted the block or refused it.
constexpr uint32_t kMarker = 0x600DF00D;

// Every setting but the override mask.
void ExpectSettings(const eMaterialRenderState& state, const StoredRenderState& s)
{
    EXPECT_EQ(state.m_eBlendMode, s.blend);
    EXPECT_EQ(state.m_nCullMode, s.cull);
    EXPECT_EQ(state.m_nDepthFunc, s.depth);
    EXPECT_EQ(state.m_nCullFlags, s.cullFlags);
    EXPECT_EQ(state.m_nFlags, s.flags);
    EXPECT_EQ(state.m_nAlphaRef, s.ref);
}

// Objects live in m_pool and the fixture does not track them, so a test deletes the layers,
// materials and templates it makes, materials before the templates they refer to.
class RenderStateTest : public ObjectFileFixture
{
protected:
    // The owner is more than a label: a state reaches the template it inherits from through the
    // material that owns it. The override mask is set along with the settings.
    eMaterialRenderState* Make(cBase* owner, const StoredRenderState& s)
    {
        auto* state = new (&m_pool) eMaterialRenderState(owner);
        SetRenderState(state, s);
        return state;
    }

    cDynamicMemPool m_pool{"render states", 64 * 1024, 0};
};

// A row is checked along two routes where they apply: the material's own state after Reset, and
// GetEffective over layer, material and template. Settings come in groups, one mask bit to a
// group, and a group whose bit is clear is taken from the next level down.
TEST_F(RenderStateTest, EachGroupComesFromTheHighestLevelThatSetsIt)
{
    using S = StoredRenderState;
    // The settings of a template that differ from every default.
    const S base{1, 1, 5, 0, 6, 0x003, 200};
    struct Row
    {
        const char* name;
        // The mask is 0 in these states: the template is the last level, so its values count
        // whatever its mask says.
        S templateState;
        std::optional<S> material;
        // Cull mode breaks the rule that the highest level wins: 2, double-sided, at a lower level
        // beats 0 or 1 above it. With material cull 2 and layer cull 1 the result is 2, yet the
        // layer's flag 0x020 from the same group is still taken.
        std::optional<S> layer;
        // False leaves the template out of cManager, so the material's handle does not resolve and
        // there is nothing to inherit from.
        bool templateResolves;
        S expected;
        // Needs both flag 0x100 and mask bit 0x10 in the layer: mask 0x10 with flags 0x100 forces,
        // mask 0x20 with the same flags does not.
        bool forced;
    };
    // Mask bits as the rows show them: 0x20 covers the blend mode, 0x01 flag 0x001 and the alpha
    // reference, 0x02 the depth function and flag 0x002, 0x40 the cull mode and flag 0x020, 0x10
    // flag 0x100. In the second row the material sets 0x01, so flags 0x003 become 0x002 and
    // reference 200 becomes 10, while blend, cull and depth stay at the template's 1, 1 and 5.
    const Row rows[] = {
        {"a material's blend over the template's alpha test",
         {1, 2, 3, 0, 4, 0x001, 128}, S{2, 0, 2, 0x20, 1, 0, 64}, std::nullopt, true,
         {2, 2, 3, 0, 4, 0x001, 128}, false},
        {"a material's alpha test off keeps the rest of the template",
         base, S{3, 0, 1, 0x01, 1, 0, 10}, std::nullopt, true,
         {1, 1, 5, 0, 6, 0x002, 10}, false},
        {"every group from the material",
         base, S{3, 2, 4, 0xFF, 9, 0x1F4, 7}, std::nullopt, true,
         {3, 2, 4, 0, 9, 0x1F4, 7}, false},
        {"flags of the unset groups follow the template both ways",
         {0, 0, 2, 0, 1, 0x0F5, 64}, S{0, 0, 2, 0x80, 1, 0x102, 64}, std::nullopt, true,
         {0, 0, 2, 0, 1, 0x0F5, 64}, false},
        {"the layer's groups over the material's and the template's",
         base, S{2, 0, 4, 0x22, 1, 0x000, 64}, S{3, 0, 2, 0x20, 1, 0, 64}, true,
         {3, 1, 4, 0, 6, 0x001, 200}, false},
        {"a layer never makes a double-sided template one-sided",
         {0, 2, 2, 0, 1, 0, 64}, std::nullopt, S{0, 0, 2, 0x40, 1, 0, 64}, true,
         {0, 2, 2, 0, 1, 0, 64}, false},
        {"nor a double-sided material",
         {0, 0, 2, 0, 1, 0, 64}, S{0, 2, 2, 0x40, 1, 0, 64}, S{0, 1, 2, 0x40, 1, 0x020, 64}, true,
         {0, 2, 2, 0, 1, 0x020, 64}, false},
        {"a double-sided template wins over a one-sided material too",
         {0, 2, 2, 0, 1, 0, 64}, S{0, 0, 2, 0x40, 1, 0, 64}, S{0, 1, 2, 0x40, 1, 0, 64}, true,
         {0, 2, 2, 0, 1, 0, 64}, false},
        {"a layer's cull over a one-sided material",
         {0, 0, 2, 0, 1, 0, 64}, S{0, 0, 2, 0x40, 1, 0, 64}, S{0, 1, 2, 0x40, 1, 0, 64}, true,
         {0, 1, 2, 0, 1, 0, 64}, false},
        {"a layer with an empty mask sets nothing, not even forced blending",
         base, std::nullopt, S{3, 2, 0, 0x00, 9, 0x1F4, 7}, true,
         base, false},
        {"a layer forcing alpha blending",
         base, std::nullopt, S{0, 0, 2, 0x10, 1, 0x100, 64}, true,
         {1, 1, 5, 0, 6, 0x103, 200}, true},
        {"the forcing flag outside its group forces nothing",
         base, std::nullopt, S{2, 0, 2, 0x20, 1, 0x100, 64}, true,
         {2, 1, 5, 0, 6, 0x003, 200}, false},
        {"without its template a material keeps what it read",
         base, S{3, 0, 1, 0x20, 3, 0x001, 99}, std::nullopt, false,
         {3, 0, 1, 0, 3, 0x001, 99}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* materialTemplate = new (&m_pool) eMaterialTemplate(nullptr);
        ASSERT_NE(materialTemplate->m_renderState.Get(), nullptr);
        SetRenderState(materialTemplate->m_renderState, row.templateState);
        if (row.templateResolves)
        {
            ASSERT_TRUE(cManager::Add(materialTemplate));
        }
        auto* material = new (&m_pool) eMaterial(nullptr);
        material->m_template = materialTemplate;
        if (row.material)
        {
            material->m_renderState.Set(Make(material, *row.material));
            // Has to follow the assignment of m_template, because Reset fills the groups with
            // clear mask bits from the owner's template.
            material->m_renderState->Reset(&m_pool, false);
        }
        auto* layer = new (&m_pool) eMaterialLayer(nullptr);
        if (row.layer)
        {
            layer->m_renderState.Set(Make(layer, *row.layer));
            layer->Reset(&m_pool, false);
            ExpectSettings(*layer->m_renderState.Get(), *row.layer); // a layer's state inherits nothing
        }
        materialTemplate->m_renderState->Reset(&m_pool, false);
        ExpectSettings(*materialTemplate->m_renderState.Get(), row.templateState); // nor does a template's

        // Without a layer, the reset material's own state is the whole state.
        if (row.material && !row.layer)
            ExpectSettings(*material->m_renderState.Get(), row.expected);
        // GetEffective takes the template's state by reference, so a row whose template cannot be
        // reached is checked through the material's own state alone.
        if (row.templateResolves)
        {
            eMaterialRenderState effective;
            eMaterialRenderState::GetEffective(layer->m_renderState, material->m_renderState,
                                               *materialTemplate->m_renderState.Get(), &effective);
            ExpectSettings(effective, row.expected);
            // The result counts as setting every group, whatever masks went in.
            EXPECT_EQ(effective.m_nOverrideMask, 0xFF);
        }
        EXPECT_EQ(layer->IsAlphaBlendForced(), row.forced);
        delete layer;
        delete material;
        delete materialTemplate;
    }
}

TEST_F(RenderStateTest, ReadsItsBlockAndPassesOverAnyOther)
{
    const StoredRenderState stored{2, 1, 4, 0x21, 0x30, 0x0C2, 99};
    // Differs from stored in every field, mask included, so a refused read that changed even one
    // of them would show.
    const StoredRenderState before{3, 2, 5, 0xFF, 7, 0x1F4, 1};
    struct Case
    {
        const char* name;
        uint32_t version;
        bool complete;
        bool ok;
    };
    const Case cases[] = {
        {"version 1", 1, true, true},
        {"version 2", 2, true, false},
        {"version 0", 0, true, false},
        {"version 1 cut short", 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        // The block ends after the mask, before the cull flags, the flags and the alpha reference.
        // The four values present differ from those in before, so Read must not keep a partly read
        // state.
        if (c.complete)
            WriteRenderStateBlock(w, stored, c.version);
        else
            w.BeginBlock(c.version).S32(2).S32(1).S32(4).U16(0x21).EndBlock();
        w.U32(kMarker);
        auto file = Open(w);
        // Without an owner there is no template to inherit from, so the stored values come back
        // unchanged although mask 0x21 leaves groups unset.
        eMaterialRenderState state;
        SetRenderState(&state, before);
        EXPECT_EQ(state.Read(*file, &m_pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the block is passed over whole";
        const StoredRenderState& expected = c.ok ? stored : before;
        ExpectSettings(state, expected);
        EXPECT_EQ(state.m_nOverrideMask, expected.mask);
    }

    // A material's state read from its file takes what it does not set
    // from the template.
    auto* materialTemplate = new (&m_pool) eMaterialTemplate(nullptr);
    SetRenderState(materialTemplate->m_renderState, {1, 2, 5, 0, 8, 0x0C1, 128});
    ASSERT_TRUE(cManager::Add(materialTemplate));
    auto* material = new (&m_pool) eMaterial(nullptr);
    material->m_template = materialTemplate;
    ObjectFileWriter w;
    WriteRenderStateBlock(w, {2, 0, 3, 0x20, 1, 0, 64});
    auto file = Open(w);
    // The owner is what counts here, since Read replaces the starting settings.
    eMaterialRenderState* state = Make(material, {});
    EXPECT_TRUE(state->Read(*file, &m_pool));
    // Mask 0x20 keeps the stored blend 2. The rest gives way to the template: cull 0 becomes 2,
    // depth 3 becomes 5, cull flags 1 become 8, flags 0 become 0x0C1 and reference 64 becomes 128.
    ExpectSettings(*state, {2, 2, 5, 0, 8, 0x0C1, 128});
    // The state names the material as owner but was never put into its m_renderState, so it is
    // deleted here by hand, while its owner still exists.
    delete state;
    delete material;
    delete materialTemplate;
}

TEST_F(RenderStateTest, CopiesTakeEverySettingIntoTheirOwnPool)
{
    auto* source = new (&m_pool) eMaterialTemplate(nullptr);
    SetRenderState(source->m_renderState, {3, 2, 1, 0x41, 5, 0x0C0, 17});
    source->SetName("Stone");
    auto* copy = new (&m_pool) eMaterialTemplate(nullptr);
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName(), "Stone");
    ASSERT_NE(copy->m_renderState.Get(), nullptr);
    EXPECT_NE(copy->m_renderState.Get(), source->m_renderState.Get());
    EXPECT_EQ(copy->m_renderState->GetOwner(), copy);
    // AssignCopy is given no pool, yet the new state must end up in the one that holds the copy.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->m_renderState.Get()), &m_pool);
    ExpectSettings(*copy->m_renderState.Get(), {3, 2, 1, 0x41, 5, 0x0C0, 17});
    // Checked apart because ExpectSettings leaves the mask out.
    EXPECT_EQ(copy->m_renderState->m_nOverrideMask, 0x41);

    // A material copies its template reference and its own state, or the
    // lack of one.
    ASSERT_TRUE(cManager::Add(source));
    auto* material = new (&m_pool) eMaterial(nullptr);
    material->m_template = source;
    auto* materialCopy = new (&m_pool) eMaterial(nullptr);
    // Starts with a state of its own, so copying from a material that has none must remove it
    // rather than leave it in place.
    materialCopy->m_renderState.Set(Make(materialCopy, {}));
    materialCopy->AssignCopy(material);
    // Get() finds the template because source was added to cManager first.
    EXPECT_EQ(materialCopy->m_template.Get(), source);
    EXPECT_EQ(materialCopy->m_renderState.Get(), nullptr);
    material->m_renderState.Set(Make(material, {1, 0, 2, 0x20, 1, 0, 64}));
    materialCopy->AssignCopy(material);
    ASSERT_NE(materialCopy->m_renderState.Get(), nullptr);
    EXPECT_EQ(materialCopy->m_renderState->GetOwner(), materialCopy);
    EXPECT_EQ(materialCopy->m_renderState->m_eBlendMode, eMaterialRenderState::kBlendAlpha);
    delete materialCopy;
    delete material;
    delete copy;
    delete source;
}
} // namespace
