// The renderer configuration: its stored versions, what Reset builds from
// the fields, the copy's ownership and start-up without a file.
#include "engine/render/eRendererConfig.h"

#include "core/cEnumeration.h"
#include "core/cManager.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eSunLight.h"
#include "engine/geom/eSunLightTemplate.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RendererConfigFile.h"
#include "tests/engine/world/TestGeoms.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <vector>

namespace renderer_config_test
{
using namespace renderer_config_file;

// Starts the configuration singleton for each test and describes in c what a stored block should
// hold: five passes, one renderer and the references to them. The objects behind those GUIDs are
// created up front, because a handle to an object that does not exist would look empty to GuidOf.
// Changes of the current renderer are recorded through the draw context's callback.
class RendererConfigTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        // The current renderer is static. It must be empty at the start, as a read makes the
        // default renderer current when there is none.
        eDrawContext::s_hCurrentRenderer.Empty();
        m_savedCallback = eDrawContext::s_pOnRendererChanged;
        eDrawContext::s_pOnRendererChanged = &RecordChange;
        // Static like the callback that fills it, so entries of an earlier test have to go.
        s_changes.clear();
        ASSERT_TRUE(eRendererConfig::Initialize());
        config = eRendererConfig::Get();
        // The GUIDs differ in their second part, 1 to 5, so a handle that lands in the wrong place
        // compares unequal. The default pass is the third.
        for (uint32_t i = 0; i < 5; ++i)
            c.passes.push_back(cGUID(0x21, i + 1));
        c.renderer = cGUID(0x22, 1);
        c.defaultPass = c.passes[2];
        for (uint32_t i = 0; i < 4; ++i)
            c.triple[i] = c.passes[i];
        // Kept through reads as localized objects are (a read empties the
        // groups of everything else).
        for (const cGUID& g : c.passes)
            Keep(config->CreateObject(eRenderPass::Type(), g, false, 0, false));
        Keep(config->CreateObject(eRenderer::Type(), c.renderer, false, 0, false));
    }
    void TearDown() override
    {
        // Comes before the callback is put back, since shutting down can report a change of
        // renderer and that belongs in s_changes. After the start-up test this is a second
        // Uninitialize and has to be harmless.
        eRendererConfig::Uninitialize();
        eDrawContext::s_pOnRendererChanged = m_savedCallback;
        eDrawContext::s_hCurrentRenderer.Empty();
    }
    // Returns void because ASSERT_NE needs that; a failure leaves Keep alone and not its caller.
    static void Keep(cObject* object)
    {
        ASSERT_NE(object, nullptr);
        object->AddFlags(cObject::kFlagLocalized);
    }
    // Static, because the draw context holds a plain function pointer. That is also why the record
    // it writes to is static.
    static void RecordChange(cHandleT<eRenderer> from, cHandleT<eRenderer> to)
    {
        s_changes.push_back({from.Get(), to.Get()});
    }
    // An empty handle and one that finds no object both give the default GUID, so comparing with
    // cGUID() means there is no object.
    static cGUID GuidOf(const cHandle& h) { return h.Get() ? h.Get()->GetGUID() : cGUID(); }
    // For tests that need no more than the result. The file is closed on return, so those that
    // read the marker open it themselves.
    bool ReadConfig(const ObjectFileWriter& w)
    {
        auto file = Open(w);
        return config->Read(*file, &eRendererConfig::s_memPool);
    }

    static std::vector<std::pair<eRenderer*, eRenderer*>> s_changes;
    void (*m_savedCallback)(cHandleT<eRenderer>, cHandleT<eRenderer>) = nullptr;
    eRendererConfig* config = nullptr;
    Content c;
    // Storage for templates that must live outside the configuration's own pool. As a member it is
    // still there during TearDown.
    cDynamicMemPool m_templatePool{"config templates", 64 * 1024, 0};
};
std::vector<std::pair<eRenderer*, eRenderer*>> RendererConfigTest::s_changes;

// One configuration object is read four times over, so each read also has to replace the lists of
// the one before: five passes, not ten.
TEST_F(RendererConfigTest, EveryVersionReadsTheSameContentToEqualFields)
{
    // The versions run upwards, so a third renderer read from a version 91 block cannot linger
    // into the checks for 89 and 90.
    for (uint32_t version = 89; version <= 92; ++version)
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        // A count of 4 is one more than the three handles compared below. The extra one still has
        // to be read past, or the marker would not follow.
        ConfigBlock(w, version, c, {1.0f, 2.0f, 3.0f}, 4);
        w.U32(0x600DF00D);
        auto file = Open(w);
        ASSERT_TRUE(config->Read(*file, &eRendererConfig::s_memPool));
        // The value written after the block comes back only if the reader stopped exactly at the
        // block's end.
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);

        // The flag starts out true, as the start-up test shows, so false must have come from the
        // file.
        EXPECT_FALSE(config->m_bOcclusionEnabled);
        ASSERT_EQ(config->m_renderPasses.GetSize(), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(GuidOf(config->m_renderPasses[i]), c.passes[i]);
            EXPECT_EQ(config->m_renderPasses[i]->m_nIndex, i) << "numbered by position";
        }
        EXPECT_EQ(eRendererConfig::GetNumRenderPasses(), 5);
        ASSERT_EQ(config->m_renderers.GetSize(), 1);
        EXPECT_EQ(GuidOf(config->m_defaultRenderer), c.renderer);
        // Version 91 is the first to store this handle; before it the field stays empty.
        EXPECT_EQ(GuidOf(config->m_thirdRenderer), version >= 91 ? c.renderer : cGUID());
        EXPECT_EQ(GuidOf(config->m_defaultRenderPass), c.defaultPass);
        EXPECT_EQ(config->m_rendererVariableDefaults.GetSize(), 0) << "no enumeration: no variables";
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(GuidOf(config->m_referenceTripleA[i]), c.triple[i]);
            EXPECT_EQ(GuidOf(config->m_referenceTripleB[i]), c.triple[i]);
        }
        ASSERT_EQ(config->m_geomTemplates.GetSize(), 1) << "a single handle before 92, a list of one after";
        EXPECT_NE(config->GetDecalSystem(), nullptr);
    }
}

TEST_F(RendererConfigTest, TripleCountsOfZeroOrLessReadNoHandles)
{
    // The count is signed: -3 has to mean no handles and not a huge unsigned number of them.
    for (int count : {0, -3})
    {
        SCOPED_TRACE(count);
        // The configuration is shared by both rounds, so the handles are emptied to show that the
        // read put nothing there.
        for (cHandle& h : config->m_referenceTripleA)
            h.Empty();
        ObjectFileWriter w;
        ConfigBlock(w, 92, c, {}, count);
        w.U32(0x600DF00D);
        auto file = Open(w);
        ASSERT_TRUE(config->Read(*file, &eRendererConfig::s_memPool));
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(GuidOf(config->m_referenceTripleA[0]), cGUID());
    }
}

// 88 and 93 lie just outside the versions read. The block is still skipped as a whole, which the
// marker proves, so a caller could go on with what follows it.
TEST_F(RendererConfigTest, AnUnknownVersionIsSkippedWithTheFieldsKept)
{
    for (uint32_t version : {88u, 93u})
    {
        ObjectFileWriter w;
        ConfigBlock(w, version, c, {}, 1);
        w.U32(0x600DF00D);
        auto file = Open(w);
        EXPECT_FALSE(config->Read(*file, &eRendererConfig::s_memPool)) << version;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_TRUE(config->m_bOcclusionEnabled);
        // The passes created in SetUp exist as objects but are not in the list; only a read that
        // succeeds puts them there.
        EXPECT_EQ(config->m_renderPasses.GetSize(), 0);
    }
}

TEST_F(RendererConfigTest, DefaultsFollowTheEnumerationSize)
{
    auto* variables =
        static_cast<cEnumeration*>(config->CreateObject(cEnumeration::Type(), cGUID(0x24, 1), false, 0, false));
    // The reads that follow empty the groups, and without the flag this enumeration would go with
    // them.
    Keep(variables);
    StoredWriter::Enumeration e;
    const char* const names[5] = {"v0", "v1", "v2", "v3", "v4"};
    for (uint32_t i = 0; i < 5; ++i)
        e.entries.push_back({names[i], i + 1});
    ObjectFileWriter ew;
    // The enumeration is filled through its own reader, so its five entries come about as they
    // would from a file.
    StoredWriter::EnumerationBlock(ew, e);
    auto enumFile = Open(ew);
    ASSERT_TRUE(variables->Read(*enumFile, &eRendererConfig::s_memPool));
    ASSERT_EQ(variables->GetSize(), 5);

    ObjectFileWriter w;
    // The block holds three defaults, but no enumeration is set yet, so the list is empty after
    // the read.
    ConfigBlock(w, 92, c, {1.5f, 2.5f, 3.5f}, 0);
    ASSERT_TRUE(ReadConfig(w));
    ASSERT_EQ(config->m_rendererVariableDefaults.GetSize(), 0);

    // Set by hand to the three values of the block, so that Reset finds a list shorter than the
    // enumeration.
    config->m_rendererVariableDefaults.SetSize(3, 0.0f);
    for (int i = 0; i < 3; ++i)
        config->m_rendererVariableDefaults[i] = 1.5f + static_cast<float>(i);
    config->m_rendererVariableEnum = variables;
    // Three values meet an enumeration of five: Reset grows the list, keeps 1.5, 2.5 and 3.5 in
    // place and fills the last two with 0.
    config->Reset(&eRendererConfig::s_memPool, false);
    ASSERT_EQ(config->m_rendererVariableDefaults.GetSize(), 5);
    const float expected[5] = {1.5f, 2.5f, 3.5f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(config->m_rendererVariableDefaults[i], expected[i]) << i;
}

// Three calls to Reset follow one another: the first makes the instances, the second finds one
// template replaced, the third finds one gone.
TEST_F(RendererConfigTest, SunLightsFollowTheirTemplates)
{
    // Templates in the test's own pool, registered so handles resolve.
    cMemPool* pool = &eRendererConfig::s_memPool;
    auto* first = new (&m_templatePool) TestGeomTemplate(nullptr);
    auto* second = new (&m_templatePool) TestGeomTemplate(nullptr);
    cManager::Add(first);
    cManager::Add(second);
    // Slots 0 and 2 begin with the same template and slot 1 has none, so changing slot 2 later
    // shows whether slot 0 is left alone.
    config->m_sunLightTemplates[0] = static_cast<eGeomTemplate*>(first);
    config->m_sunLightTemplates[2] = static_cast<eGeomTemplate*>(first);
    config->Reset(pool, false);
    ASSERT_NE(config->m_pSunLights[0], nullptr);
    EXPECT_EQ(config->m_pSunLights[1], nullptr) << "no template";
    ASSERT_NE(config->m_pSunLights[2], nullptr);
    // The test type counts its resets, which tells an instance that was kept from one that was
    // reset again.
    auto* kept = static_cast<TestGeom*>(config->m_pSunLights[0]);
    EXPECT_EQ(kept->GetTemplate(), first);
    // Making the instance includes one reset of it.
    EXPECT_EQ(kept->resets, 1);

    config->m_sunLightTemplates[2] = static_cast<eGeomTemplate*>(second);
    config->Reset(pool, false);
    EXPECT_EQ(config->m_pSunLights[0], kept) << "an unchanged template keeps its instance";
    EXPECT_EQ(kept->resets, 1) << "and does not reset it again";
    ASSERT_NE(config->m_pSunLights[2], nullptr);
    EXPECT_EQ(config->m_pSunLights[2]->GetTemplate(), second) << "a replaced template makes a new one";

    config->m_sunLightTemplates[0].Empty();
    config->Reset(pool, false);
    EXPECT_EQ(config->m_pSunLights[0], nullptr) << "a template that is gone takes its sun light";
    // The sun light in slot 2 was still made from second, so the instances must go before their
    // templates are deleted.
    config->Free();
    delete first;
    delete second;
}

// A sun kind template gives the sun type a real sun light, with the sun's
// visibility sphere.
TEST_F(RendererConfigTest, ASunKindTemplateMakesASunLight)
{
    auto* kind = new (&m_templatePool) eSunLightTemplate(nullptr);
    cManager::Add(kind);
    // Slot 1 here, where the test before used 0 and 2.
    config->m_sunLightTemplates[1] = static_cast<eGeomTemplate*>(kind);
    config->Reset(&eRendererConfig::s_memPool, false);
    ASSERT_NE(config->m_pSunLights[1], nullptr);
    ASSERT_TRUE(config->m_pSunLights[1]->IsA(eSunLight::Type()));
    EXPECT_EQ(config->m_pSunLights[1]->GetLocalVisVolume().radius, eSunLight::kVisRadius);
    // Same order as above: first the sun light, then the template it was made from.
    config->Free();
    delete kind;
}

TEST_F(RendererConfigTest, StartUpWithoutAFileLeavesAnEmptyConfiguration)
{
    EXPECT_FALSE(eRendererConfig::IsLoaded());
    EXPECT_EQ(eRendererConfig::GetNumRenderPasses(), 0);
    EXPECT_TRUE(config->m_bOcclusionEnabled);
    EXPECT_EQ(config->GetDecalSystem(), nullptr) << "only a read resets";

    // Fetches the renderer that SetUp created. Being present as an object does not make it part of
    // the configuration or current.
    auto* renderer = static_cast<eRenderer*>(config->FindObject(eRenderer::Type(), c.renderer, false));
    eDrawContext::s_hCurrentRenderer = renderer;
    // Leaves room for exactly one entry, the change that Uninitialize reports.
    s_changes.clear();
    eRendererConfig::Uninitialize();
    ASSERT_EQ(s_changes.size(), 1u);
    EXPECT_EQ(s_changes[0].first, renderer);
    EXPECT_EQ(s_changes[0].second, nullptr);
    EXPECT_EQ(eDrawContext::s_hCurrentRenderer.Get(), nullptr);
    EXPECT_EQ(eRendererConfig::Get(), nullptr);
}

TEST_F(RendererConfigTest, AReadMakesTheDefaultRendererCurrentWhenNoneIs)
{
    ObjectFileWriter w;
    ConfigBlock(w, 92, c, {}, 0);
    ASSERT_TRUE(ReadConfig(w));
    // SetUp left no current renderer, so the single change goes from null to the stored default.
    ASSERT_EQ(s_changes.size(), 1u);
    EXPECT_EQ(s_changes[0].first, nullptr);
    EXPECT_EQ(GuidOf(eDrawContext::s_hCurrentRenderer), c.renderer);
}

TEST_F(RendererConfigTest, ACopyOwnsNoSunLightsAndNoDecalSystem)
{
    ObjectFileWriter w;
    ConfigBlock(w, 92, c, {}, 2);
    ASSERT_TRUE(ReadConfig(w));
    // The original must own a decal system first, or its absence from the copy would prove
    // nothing.
    ASSERT_NE(config->GetDecalSystem(), nullptr);
    auto* copy = new (&eRendererConfig::s_memPool) eRendererConfig(nullptr);
    copy->AssignCopy(config);
    EXPECT_EQ(copy->GetDecalSystem(), nullptr);
    EXPECT_EQ(copy->m_renderPasses.GetSize(), 5);
    // Equal sizes alone would not rule out a shared array, which both objects would then free.
    EXPECT_NE(copy->m_renderPasses.GetData(), config->m_renderPasses.GetData()) << "storage of its own";
    EXPECT_EQ(GuidOf(copy->m_referenceTripleB[1]), c.triple[1]);
    delete copy; // leaves the original's objects alone (the sanitizer checks)
    // The copy took the singleton and the pool for itself; give them back.
    eRendererConfig::s_pRendererConfig = config;
    // The factory is restored along with the singleton pointer, so that TearDown shuts down the
    // original and not the deleted copy.
    eRendererConfig::s_memPool.SetFactory(config);
    EXPECT_NE(config->GetDecalSystem(), nullptr);
}
} // namespace renderer_config_test
