// The draw context's frame state and draw records: construction and
// defaults, the record capacity and its pool, which groups a material files
// into and which filings are refused, the sort key, and the references of
// produced textures held by records and draw states.
#include "engine/render/eDrawContext.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTexture2D.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eShaderProgram.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace eDrawContextTestNs
{
// The two differ only in their last part. Groups given the second one must stay empty when a
// material of the first type is filed.
constexpr cGUID kTypeGUID(0xD7A10001, 0x2);
constexpr cGUID kOtherGUID(0xD7A10001, 0x3);

// A produced texture that counts how often it was made.
class ProducedTexture : public eTexture2D
{
public:
    explicit ProducedTexture(cBase* owner) : eTexture2D(owner, eTexture::kFlagProcedural) {}
    void GetSizeFormat(eDrawContext&, int*, int*, eRenderSurface::eFormat*, eRenderSurface::eFormat*) const override {}
    void Apply(eDrawContext&, int) const override {}
    // Only counts the call and allocates nothing, which lets a test tell holding a reference from
    // generating the picture.
    void AllocTexture(eDrawContext&, const eCamera&) override { ++allocs; }
    int allocs = 0;
};

// Builds one material with its template and type, plus a context ready to take records. Tests
// choose the groups with Group and CullInto, file with AddMaterial or AddInfoEx, then read the
// group's record list. Case tables call TearDown and SetUp themselves to give each row fresh
// objects.
class DrawContextTest : public ::testing::Test
{
public: // the case tables act on the fixture
    void SetUp() override
    {
        // Set before the context is made. A test that needs another capacity changes this and then
        // makes a new context.
        m_config.m_nMaxDrawInfos = 8;
        // Records get their memory from the pool set up here; without it even the first record is
        // refused.
        ASSERT_TRUE(eDrawContext::Initialize());
        m_type = Registered<eMaterialType>(kTypeGUID);
        m_template = Registered<eMaterialTemplate>();
        m_template->m_materialType = m_type;
        // Two passes exist, so pass indices 0 and 1 are valid, and 2 is the first one out of
        // range.
        m_template->m_passRecords.SetSize(2, nullptr);
        for (int pass = 0; pass < 2; ++pass)
            m_template->m_passRecords[pass] = MakeFullPassRecord(&m_pool);
        m_material = Registered<eMaterial>();
        m_material->m_template = m_template;
        m_dc = std::make_unique<eDrawContext>();
        // The first argument is the mask that a material's cull flags must share a bit with: 0x3
        // passes against 0x1, 0x2 doesn't.
        m_dc->Reset(0x1, 0);
    }

    void TearDown() override
    {
        // The context goes first, while the objects its records point to and the record pool still
        // exist.
        m_dc.reset();
        m_objects.Clear();
        eDrawContext::Uninitialize();
    }

    // The objects belong to m_objects and go when TearDown clears it, so tests keep plain pointers
    // and delete nothing.
    template <class T>
    T* Registered(cGUID guid = cGUID())
    {
        return m_objects.New<T>(guid);
    }

    // Takes away the programs of one format pair in one set of a pass.
    void DropProgram(int pass, int vertexFormat, int pixelFormat)
    {
        eShaderProgram& program = m_template->m_passRecords[pass]->m_programs[1][vertexFormat][pixelFormat];
        cMemPool::FreePtr(program.m_pBuffer);
        // The null buffer marks the pair as having no program, and keeps the freed memory from
        // being reached again through it.
        program.m_pBuffer = nullptr;
    }

    // A render state owned by owner, made its own.
    template <class Owner>
    eMaterialRenderState* OwnState(Owner* owner)
    {
        // The state lives in the fixture's pool and is handed to its owner. Until a material has
        // one of its own, the template's state answers for it, as the exclusion rows below show.
        auto* state = new (&m_pool) eMaterialRenderState(owner);
        owner->m_renderState.Set(state);
        return state;
    }

    // Info group i of the context with the material type's GUID and a pass.
    eDrawContext::eInfoGroup* Group(int i, cGUID guid = kTypeGUID, int pass = 0)
    {
        // Only the GUID and the pass are written. Records, exclusion mask and layer override keep
        // what the group already had.
        eDrawContext::eInfoGroup* group = m_dc->GetInfoGroup(i);
        group->m_materialTypeGUID = guid;
        group->m_nPassIndex = pass;
        return group;
    }

    void CullInto(std::initializer_list<eDrawContext::eInfoGroup*> groups)
    {
        // AddInfo is given no group, so the ones passed here are its candidates. AddInfoEx is
        // handed its group directly and doesn't need this call.
        m_dc->SetCullGroups(groups.begin(), static_cast<int>(groups.size()));
    }

    // The defaults are chosen to be accepted: 0x1 meets the mask given to Reset in SetUp, and an
    // opacity of 1 keeps the material opaque.
    bool AddMaterial(const eMaterial* material, uint32_t cullFlags = 0x1, int vertexFormat = 0)
    {
        return m_dc->AddInfo(material, vertexFormat, 0, cullFlags, 0, nullptr, 0, nullptr, 1.0f, 1.0f);
    }

    static int Count(const eDrawContext::eInfoGroup* group)
    {
        int n = 0;
        for (const eDrawContext::eInfo* info = group->m_pInfos; info; info = info->m_pNext)
            ++n;
        return n;
    }

    // The pool is static and shared by all contexts, so tests compare readings taken before and
    // after rather than absolute sizes.
    unsigned PoolUsed() const { return eDrawContext::s_cameraBinsPool.GetAllocator()->GetUsedSize(); }

    eConfigWii m_config;
    // Declared ahead of m_objects, which takes its address. Members are destroyed in reverse
    // order, so the pool also outlives the objects made in it.
    cDynamicMemPool m_pool{"draw context test", 128 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
    eMaterialType* m_type = nullptr;
    eMaterialTemplate* m_template = nullptr;
    eMaterial* m_material = nullptr;
    std::unique_ptr<eDrawContext> m_dc;
};

TEST_F(DrawContextTest, ANewContextTakesItsSettingsAndSetDefaultsTheClassDefaults)
{
    eDrawContext dc;
    EXPECT_EQ(dc.GetBackgroundColor().GetARGB(), 0u) << "only SetDefaults copies the defaults";
    EXPECT_EQ(dc.GetRenderFlags(), 0xFFFD9FFFu);
    EXPECT_TRUE(dc.IsLowLODShadows());
    EXPECT_FALSE(dc.IsForceLODEnabled());
    EXPECT_EQ(dc.GetCurScissorIndex(), -1);
    EXPECT_EQ(dc.GetMainViewport(), eViewport(0, 0, 640, 480));
    EXPECT_EQ(dc.GetSpriteRenderPass(), 0) << "no renderer configuration";

    // The defaults are statics that would leak into other tests, so they are put back straight
    // after SetDefaults. As the checks come after that, they also show that the context holds its
    // own copies.
    const unsigned flags = eDrawContext::s_nDefaultRenderFlags;
    eDrawContext::s_nDefaultRenderFlags = 0x123;
    eDrawContext::s_bDefaultEnableForceLOD = true;
    eDrawContext::s_nDefaultForceLOD = 2;
    dc.SetDefaults();
    eDrawContext::s_nDefaultRenderFlags = flags;
    eDrawContext::s_bDefaultEnableForceLOD = false;
    eDrawContext::s_nDefaultForceLOD = 0;
    EXPECT_EQ(dc.GetBackgroundColor().GetARGB(), 0xFF808080u);
    EXPECT_EQ(dc.GetRenderFlags(), 0x123u);
    EXPECT_TRUE(dc.IsForceLODEnabled());
    EXPECT_EQ(dc.GetForceLODLevel(), 2);

    // The drawing thread sizes its stack from this (32,848 bytes on a
    // 64-bit host).
    EXPECT_LE(sizeof(eDrawContext), 36u * 1024u);
}

TEST_F(DrawContextTest, TheDefaultRenderPassGivesTheSpritePass)
{
    ASSERT_TRUE(eRendererConfig::Initialize());
    // The configuration exists at this point but names no pass, which is a different case from
    // having no configuration, checked at the end. Both give 0.
    EXPECT_EQ(eDrawContext::GetDefaultRenderPassIndex(), 0) << "no default pass";
    auto* pass = Registered<eRenderPass>();
    pass->m_nIndex = 3;
    eRendererConfig::Get()->m_defaultRenderPass = pass;
    EXPECT_EQ(eDrawContext::GetDefaultRenderPassIndex(), 3);
    // Made after the default pass was set, unlike the fixture's own context, which dates from
    // SetUp.
    eDrawContext dc;
    EXPECT_EQ(dc.GetSpriteRenderPass(), 3);
    eRendererConfig::Uninitialize();
    EXPECT_EQ(eDrawContext::GetDefaultRenderPassIndex(), 0);
}

TEST_F(DrawContextTest, RecordsStopAtTheCapacityAndResetReusesTheArray)
{
    // The old context is dropped and a new one made so that the smaller capacity takes effect.
    m_dc.reset();
    m_config.m_nMaxDrawInfos = 3;
    m_dc = std::make_unique<eDrawContext>();
    m_dc->Reset(0x1, 0);
    eDrawContext::eInfoGroup* group = Group(0);
    CullInto({group});
    // Read after Reset and the group set-up, so the difference measured below comes from adding
    // records alone.
    const unsigned before = PoolUsed();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AddMaterial(m_material)) << i;
    const unsigned taken = PoolUsed();
    // At least rather than exactly, since the pool may add padding or bookkeeping to the three
    // records.
    EXPECT_GE(taken - before, 3 * sizeof(eDrawContext::eInfo));
    EXPECT_FALSE(AddMaterial(m_material)) << "the fourth";
    EXPECT_EQ(m_dc->GetNumInfos(), 3);
    // The refused record must leave no trace, neither in the context's count nor in the group's
    // list.
    EXPECT_EQ(Count(group), 3);

    m_dc->Reset(0x1, 0);
    // Left in place, the old head would lead into records that are about to be filled again.
    group->m_pInfos = nullptr; // culling makes fresh groups each sequence
    CullInto({group});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AddMaterial(m_material)) << "after Reset " << i;
    EXPECT_EQ(PoolUsed(), taken) << "no new allocation";
    EXPECT_FALSE(AddMaterial(m_material));

    // The records are aligned for their pointers.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(group->m_pInfos) % alignof(eDrawContext::eInfo), 0u);
}

TEST_F(DrawContextTest, AnEmptyPoolRefusesTheFirstRecord)
{
    m_dc.reset();
    // The context was destroyed just before, and a new one is then built with no pool behind it.
    // Construction and Reset must cope with that; only adding a record needs the memory.
    eDrawContext::Uninitialize();
    m_dc = std::make_unique<eDrawContext>();
    m_dc->Reset(0x1, 0);
    CullInto({Group(0)});
    EXPECT_FALSE(AddMaterial(m_material));
    EXPECT_EQ(m_dc->GetNumInfos(), 0);
    ASSERT_TRUE(eDrawContext::Initialize());
    // The same context now succeeds without another Reset, so a failed allocation isn't remembered
    // and the next record tries again.
    EXPECT_TRUE(AddMaterial(m_material)) << "the pool has memory again";
}

TEST_F(DrawContextTest, AMaterialIsFiledIntoTheGroupsThatTakeIt)
{
    // Each add function runs on a fresh fixture whose three groups are already set: 0 and 1 carry
    // the material's type, 2 another one. It may still alter the groups before filing.
    struct Row
    {
        const char* name;
        std::function<bool(DrawContextTest&)> add;
        bool result;
        std::vector<int> perGroup; // records in groups 0, 1, 2
    };
    const Row rows[] = {
        {"cull flags 0x2 against 0x1", [](DrawContextTest& t) { return t.AddMaterial(t.m_material, 0x2); }, false,
         {0, 0, 0}},
        {"two groups of the type get one record each",
         [](DrawContextTest& t) { return t.AddMaterial(t.m_material, 0x3); }, true, {1, 1, 0}},
        {"no program for the alpha-tested pixel format",
         [](DrawContextTest& t) {
             // Alpha testing moves the record to pixel format 2 although the caller passes 0. With
             // that program gone, both groups refuse, as both use pass 0.
             t.OwnState(t.m_material)->m_nFlags = eMaterialRenderState::kFlagAlphaTest;
             t.DropProgram(0, 0, 2);
             return t.AddMaterial(t.m_material);
         },
         false, {0, 0, 0}},
        {"no program for the vertex format in one pass only",
         [](DrawContextTest& t) {
             // Vertex format 2 loses its program in pass 1 only, and group 1 is moved to that
             // pass. Group 0 still takes the record, and one taker is enough for a true result.
             t.DropProgram(1, 2, 0);
             t.m_dc->GetInfoGroup(1)->m_nPassIndex = 1;
             return t.AddMaterial(t.m_material, 0x1, 2);
         },
         true, {1, 0, 0}},
        {"a pass beyond the template's records",
         [](DrawContextTest& t) {
             // 2 equals the number of pass records and -1 lies below the first, so both ends of
             // the range are tested and neither may index the array.
             t.m_dc->GetInfoGroup(0)->m_nPassIndex = 2;
             t.m_dc->GetInfoGroup(1)->m_nPassIndex = -1;
             return t.AddMaterial(t.m_material);
         },
         false, {0, 0, 0}},
        {"an exclusion mask sharing a render-state flag skips its group",
         [](DrawContextTest& t) {
             // The material has no state of its own, so the template's flag is compared: it meets
             // the 0x4 in group 0's mask but nothing in group 1's 0x20.
             t.m_template->m_renderState.Get()->m_nFlags = eMaterialRenderState::kFlagBinMark04;
             t.m_dc->GetInfoGroup(0)->m_nExclusionMask = 0x4 | 0x20;
             t.m_dc->GetInfoGroup(1)->m_nExclusionMask = 0x20;
             return t.AddMaterial(t.m_material);
         },
         true, {0, 1, 0}},
        {"the material's own state answers for the exclusion",
         [](DrawContextTest& t) {
             // The template's flag alone would shut the material out of group 0. The material's
             // own state replaces it and shares nothing with 0x4, so both groups file it.
             t.m_template->m_renderState.Get()->m_nFlags = eMaterialRenderState::kFlagBinMark04;
             t.OwnState(t.m_material)->m_nFlags = eMaterialRenderState::kFlagBinMark20;
             t.m_dc->GetInfoGroup(0)->m_nExclusionMask = 0x4;
             return t.AddMaterial(t.m_material);
         },
         true, {1, 1, 0}},
        {"no template", [](DrawContextTest& t) {
             t.m_material->m_template = cHandleT<eMaterialTemplate>();
             return t.AddMaterial(t.m_material);
         },
         false, {0, 0, 0}},
        {"no material", [](DrawContextTest& t) { return t.AddMaterial(nullptr); }, false, {0, 0, 0}},
        {"the material-type form files records without material",
         [](DrawContextTest& t) {
             // This form matches groups by the type's GUID alone. Group 2 therefore stays empty,
             // and the records carry neither material nor template.
             return t.m_dc->AddInfo(cHandleT<eMaterialType>(t.m_type), eMaterialRenderState::kBlendAlpha, 1, 0, 2,
                                    0x1, 0, nullptr, 0, 0.0f, 1.0f);
         },
         true, {1, 1, 0}},
        {"the material-type form tests the cull flags",
         [](DrawContextTest& t) {
             return t.m_dc->AddInfo(cHandleT<eMaterialType>(t.m_type), eMaterialRenderState::kBlendAlpha, 1, 0, 2,
                                    0x2, 0, nullptr, 0, 0.0f, 1.0f);
         },
         false, {0, 0, 0}},
    };
    for (const Row& r : rows)
    {
        TearDown();
        // The groups belong to the context, so they are fetched again after this call; pointers
        // from the previous row are dead by now.
        SetUp();
        CullInto({Group(0), Group(1), Group(2, kOtherGUID)});
        EXPECT_EQ(r.add(*this), r.result) << r.name;
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(Count(m_dc->GetInfoGroup(g)), r.perGroup[g]) << r.name << ", group " << g;
        for (int g = 0; g < 3; ++g)
            for (const eDrawContext::eInfo* info = m_dc->GetInfoGroup(g)->m_pInfos; info; info = info->m_pNext)
            {
                // Row 9 is the first material-type row, the only one that files records without a
                // material. The index is a position in the table, so inserting a row ahead of it
                // means changing this number.
                const bool typed = &r == &rows[9];
                EXPECT_EQ(info->m_pMaterial, typed ? nullptr : m_material) << r.name;
                EXPECT_EQ(info->m_pTemplate, typed ? nullptr : m_template) << r.name;
                EXPECT_EQ(info->m_nPassIndex, m_dc->GetInfoGroup(g)->m_nPassIndex) << r.name;
            }
    }
}

TEST_F(DrawContextTest, AStaleTemplateKeepsTheMaterialWithoutOne)
{
    eDrawContext::eInfoGroup* group = Group(0);
    // This material has no template, while the call passes one. The argument satisfies the check,
    // but the record takes its template from the material and so stores null.
    auto* orphan = Registered<eMaterial>();
    EXPECT_TRUE(m_dc->AddInfoEx(group, orphan, m_template, eMaterialRenderState::kBlendNone, 0, 0, 0, 0, 0, nullptr,
                                0, nullptr, 0.0f, 1.0f));
    ASSERT_NE(group->m_pInfos, nullptr);
    EXPECT_EQ(group->m_pInfos->m_pMaterial, orphan);
    EXPECT_EQ(group->m_pInfos->m_pTemplate, nullptr);
    EXPECT_FALSE(m_dc->AddInfoEx(group, orphan, nullptr, eMaterialRenderState::kBlendNone, 0, 0, 0, 0, 0, nullptr, 0,
                                 nullptr, 0.0f, 1.0f))
        << "a material needs a template to check";
}

TEST_F(DrawContextTest, TheRecordTakesItsKeyAndFormatsFromLayerAndCaller)
{
    struct Row
    {
        const char* name;
        // INT32_MIN is reserved as the mark for no layer, which is why the row for the smallest
        // order uses INT32_MIN + 1.
        int32_t drawOrder; // INT32_MIN: no layer
        uint16_t override;
        uint16_t flags;
        int32_t cull;
        eMaterialRenderState::eBlendMode layerBlend;
        eMaterialRenderState::eBlendMode blend;
        float opacity;
        int pixelFormat;
        uint32_t key;
        int wantPixelFormat;
    };
    using RS = eMaterialRenderState;
    // The override mask has one bit per group of settings, and a layer's value counts only when
    // its group's bit is set. A cull mode of 2 without kCull therefore changes nothing.
    constexpr uint16_t kAlpha = 1u << RS::kGroupAlphaTest;
    constexpr uint16_t kCull = 1u << RS::kGroupCull;
    constexpr uint16_t kBlend = 1u << RS::kGroupBlend;
    // The order, held to -31..224, goes into the key as (order + 31) << 2: 0 gives 0x7C, 5 gives
    // 144, 224 gives 0x3FC. No layer counts as order 0. An opacity below 1 adds 0x400 and a blend
    // mode adds 0x800, so the first row has 0x7C + 0x400 + 0x800 = 0xC7C.
    const Row rows[] = {
        {"translucent, blended, order 0", 0, 0, 0, 0, RS::kBlendNone, RS::kBlendAlpha, 0.5f, 0, 0xC7C, 0},
        {"no layer", INT32_MIN, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 124, 0},
        {"order 5", 5, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 1, 36 << 2, 1},
        {"layer forces alpha test", 0, kAlpha | kCull, RS::kFlagAlphaTest, 2, RS::kBlendNone, RS::kBlendNone, 1.0f,
         0, 0x7C, 2},
        {"alpha group without the flag", 0, kAlpha, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x7C, 0},
        {"layer draws double-sided", 0, kCull, 0, 2, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x7C, 1},
        {"cull 2 without the override", 0, 0, 0, 2, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x7C, 0},
        {"layer's blend replaces the caller's", 0, kBlend, 0, 0, RS::kBlendAdditive, RS::kBlendNone, 1.0f, 0, 0x87C, 0},
        {"layer's blend none clears it", 0, kBlend, 0, 0, RS::kBlendNone, RS::kBlendAlpha, 1.0f, 0, 0x7C, 0},
        // Orders outside -31..224 are held at the ends of the range, so
        // they never reach the translucency, blend or depth bits.
        {"order 224", 224, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x3FC, 0},
        {"order 225", 225, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x3FC, 0},
        {"largest order", INT32_MAX, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0x3FC, 0},
        {"order -32", -32, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0, 0},
        {"smallest order", INT32_MIN + 1, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 1.0f, 0, 0, 0},
        {"order 300, translucent", 300, 0, 0, 0, RS::kBlendNone, RS::kBlendNone, 0.5f, 0, 0x7FC, 0},
    };
    for (const Row& r : rows)
    {
        TearDown();
        SetUp();
        eDrawContext::eInfoGroup* group = Group(0);
        eMaterialLayer* layer = nullptr;
        // The layer is attached before filing, since the record's key and formats are worked out
        // when it is added.
        if (r.drawOrder != INT32_MIN)
        {
            layer = Registered<eMaterialLayer>();
            layer->m_nDrawOrder = r.drawOrder;
            eMaterialRenderState* state = OwnState(layer);
            state->m_nOverrideMask = r.override;
            state->m_nFlags = r.flags;
            state->m_nCullMode = r.cull;
            state->m_eBlendMode = r.layerBlend;
            m_material->m_layer = layer;
        }
        ASSERT_TRUE(m_dc->AddInfoEx(group, m_material, m_template, r.blend, 0, 1, 2, r.pixelFormat, 0, nullptr, 7,
                                    nullptr, 3.0f, r.opacity))
            << r.name;
        const eDrawContext::eInfo& info = *group->m_pInfos;
        EXPECT_EQ(info.m_nSortKey, r.key) << r.name;
        // Alpha testing gives format 2 and double-sided drawing gives 1; otherwise the caller's
        // format stays. The row that forces both expects 2, so alpha testing takes precedence.
        EXPECT_EQ(info.m_nPixelFormat, r.wantPixelFormat) << r.name;
        EXPECT_EQ(info.m_pLayer, layer) << r.name;
        // Either of the bits 0x400 and 0x800 is enough, as no layer in this table forces blending
        // by its flag.
        EXPECT_EQ(info.NeedsAlphaBlend(), (r.key & 0xC00) != 0) << r.name;
    }
}

TEST_F(DrawContextTest, TheRecordKeepsTheCallersValues)
{
    eDrawContext::eInfoGroup* group = Group(0, kTypeGUID, 1);
    auto* override = Registered<eMaterialLayer>();
    // -31 is the lowest order and contributes (-31 + 31) << 2 = 0, so the record's key shows just
    // the bits passed by the caller.
    override->m_nDrawOrder = -31;
    OwnState(override)->m_nOverrideMask = 1u << eMaterialRenderState::kGroupForceBlend;
    // The caller's key 0x1003 has none of the 0xC00 bits, so this flag is the only reason for the
    // record to need blending.
    override->m_renderState.Get()->m_nFlags = eMaterialRenderState::kFlagForceAlphaBlend;
    group->m_pLayerOverride = override;
    // The material gets a layer as well, so that the group's override has something to win
    // against.
    m_material->m_layer = Registered<eMaterialLayer>();
    const int16_t subCulls[4] = {3, -1, 7, 2};
    // Vertex format, vertex type, tie-break and depth all get different values, so a mix-up
    // between these fields would show.
    ASSERT_TRUE(m_dc->AddInfoEx(group, m_material, m_template, eMaterialRenderState::kBlendNone, 0, 2, 1, 0, 0x1003,
                                nullptr, 99, subCulls, 4.5f, 1.0f));
    // Set between the two calls: a record takes the scissor index current when it is added, so the
    // first keeps 255, the stored form of the context's -1.
    m_dc->SetCurScissorIndex(9);
    ASSERT_TRUE(m_dc->AddInfoEx(group, m_material, m_template, eMaterialRenderState::kBlendNone, 0, 0, 0, 0, 0,
                                nullptr, 0, nullptr, 0.0f, 1.0f));
    // New records go to the front of the group's list, so the head is the one added last.
    const eDrawContext::eInfo& second = *group->m_pInfos;
    const eDrawContext::eInfo& first = *second.m_pNext;
    EXPECT_EQ(first.m_pLayer, override) << "the group's override wins";
    EXPECT_EQ(first.m_nSortKey, 0x1003u) << "order -31 adds nothing";
    EXPECT_TRUE(first.NeedsAlphaBlend()) << "the layer forces blending";
    EXPECT_EQ(first.m_nFlags, eDrawContext::kInfoHasSubCulls);
    EXPECT_EQ(std::vector<int16_t>(first.m_nSubCulls, first.m_nSubCulls + 4), (std::vector<int16_t>{3, -1, 7, 2}));
    EXPECT_EQ(first.m_nPassIndex, 1);
    EXPECT_EQ(first.m_nVertexFormat, 2);
    EXPECT_EQ(first.m_nVertexType, 1);
    EXPECT_EQ(first.m_nTieBreak, 99u);
    EXPECT_EQ(first.m_fDepth, 4.5f);
    EXPECT_EQ(first.m_nScissorIndex, 255) << "no scissor";
    EXPECT_EQ(second.m_nScissorIndex, 9);
    EXPECT_EQ(second.m_nFlags, 0u);
    EXPECT_EQ(std::vector<int16_t>(second.m_nSubCulls, second.m_nSubCulls + 4),
              (std::vector<int16_t>{-1, -1, -1, -1}));
}

TEST_F(DrawContextTest, RecordsAndStatesHoldTheProducedTexturesTheySample)
{
    auto* texture = Registered<ProducedTexture>();
    // The template holds the definition and the material the value, both at index 0; the shared
    // index is what connects them.
    auto* definition = new (&m_pool) eMaterialPropertyTexture(m_template);
    m_template->m_properties.SetSize(1);
    m_template->m_properties.Set(0, definition);
    m_template->m_nPropertyCount = 1;
    auto* value = new (&m_pool) eMaterialPropertyTexture(m_material);
    // Assigning the texture here doesn't raise m_nRefCount, since the count is exactly 1 after the
    // first record is filed.
    value->m_texture = texture;
    m_material->m_properties.SetSize(1);
    m_material->m_properties.Set(0, value);
    m_material->m_bHasProcedural = true;
    // The first format pair of pass 0 now lists one property, index 0, as sampled. The other pairs
    // stay empty, which the end of the test relies on.
    m_template->m_passRecords[0]->m_propertyRefs[0][0].SetSize(1, 0);

    CullInto({Group(0)});
    EXPECT_TRUE(AddMaterial(m_material));
    EXPECT_EQ(texture->m_nRefCount, 1) << "one reference per record";
    // Filing only takes a reference; the texture is generated when a state is built for drawing.
    EXPECT_EQ(texture->allocs, 0);
    {
        eCamera camera;
        // The state takes a second reference beside the record's and gives it back in its
        // destructor, so the inner scope decides when the count drops.
        eDrawContext::eState state(*m_dc, &camera, m_material, m_template, 0, 0, 0, 0, nullptr, 0);
        EXPECT_EQ(texture->m_nRefCount, 2);
        EXPECT_EQ(texture->allocs, 1) << "generated for the draw";
    }
    EXPECT_EQ(texture->m_nRefCount, 1) << "the state let its reference go";
    // The record's reference outlives the state and is given back by this call, which must name
    // the same pass and formats the record was filed with.
    m_dc->UnrefTextures(m_material, m_template, 0, 0, 0);
    EXPECT_EQ(texture->m_nRefCount, 0);

    // Another format pair samples nothing; without the flag nothing is walked.
    m_dc->RefTextures(m_material, m_template, 0, 1, 0);
    m_material->m_bHasProcedural = false;
    // These are the arguments that matched the texture before, so it is the cleared flag alone
    // that keeps the count at zero.
    m_dc->RefTextures(m_material, m_template, 0, 0, 0);
    m_dc->RefTextures(m_material, m_template, 5, 0, 0);
    EXPECT_EQ(texture->m_nRefCount, 0);
}
} // namespace eDrawContextTestNs
