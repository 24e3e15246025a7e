// Light templates and the kind templates' base: their blocks, the kind a
// light template names, the lights made from them and the properties those
// lights take.
#include "engine/geom/eLightTemplate.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eGeomTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/TestLight.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

namespace
{
// Objects from Make come out of m_pool, are listed in cManager so that handles to them resolve,
// and belong to the fixture. A test that deletes one early must also take it out of m_objects, or
// TearDown deletes it a second time.
class LightTemplateTest : public ObjectFileFixture
{
protected:
    template <class T>
    T* Make(const char* name)
    {
        auto* object = new (&m_pool) T(nullptr);
        object->SetName(name);
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // Newest first: the tests make the kind before the light templates that name it, so the
        // kind goes last. The pool is a member and outlives this loop.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }

    cDynamicMemPool m_pool{"light template test", 64 * 1024, 0};
    std::vector<cObject*> m_objects;
};

TEST_F(LightTemplateTest, TheKindBaseReadsItsWordFromVersion22)
{
    struct Case
    {
        uint32_t version;
        bool read;
        // The word expected after the read; -1 is what a kind holds when the block gave it none,
        // either because the version is too old or because it was refused.
        int32_t word;
    };
    // 21 and 22 sit on either side of the version that brings the word, 22 and 23 on either side
    // of the newest one accepted, and 0 lies below the oldest.
    const Case cases[] = {{1, true, -1}, {21, true, -1}, {22, true, 0x1234}, {23, false, -1}, {0, false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SceneFiles::LightTypeTemplate stored;
        stored.version = c.version;
        stored.base.name = "Bulb";
        stored.word = 0x1234;
        ObjectFileWriter w;
        SceneFiles::LightTypeTemplateBlock(w, stored);
        // The marker follows the block directly, so finding it afterwards shows that the reader
        // ended exactly at the block's end, for refused versions too.
        w.U32(0x5AFE0000);
        auto file = Open(w);
        TestLightKind kind;
        EXPECT_EQ(kind.Read(*file, &m_pool), c.read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        EXPECT_EQ(kind.GetKindWord(), c.word);
        EXPECT_TRUE(kind.UseLODs());
    }
}

TEST_F(LightTemplateTest, ALightTemplateReadsVersion1Only)
{
    SceneFiles::LightTemplate stored;
    stored.base.name = "Lamp";
    stored.lightMode = 3;
    stored.materialLayer = 2;
    stored.settings.color = 0x80FF4020;
    stored.settings.words = {2.0f, 6.0f, 0.25f, 0.5f, 8.0f, 0.125f, 1.5f, 3.0f, 45.0f};
    stored.settings.noSpecular = true;
    stored.settings.randomStart = false;
    stored.settings.projectionX = 0.75f;
    stored.settings.projectionY = 1.25f;
    // Both rounds store the same settings, so the version number alone decides the outcome.
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        stored.version = version;
        ObjectFileWriter w;
        SceneFiles::LightTemplateBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eLightTemplate t;
        const bool read = t.Read(*file, &m_pool);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        if (version != 1)
        {
            EXPECT_FALSE(read);
            // A refused block leaves the template at its defaults; white is the colour of a new
            // one, not the stored 0x80FF4020.
            EXPECT_EQ(t.m_color, eColor(0xFFFFFFFFu));
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_STREQ(t.GetName(), "Lamp");
        EXPECT_EQ(t.m_nLightMode, 3);
        EXPECT_EQ(t.m_nMaterialLayer, 2);
        EXPECT_EQ(t.m_color, eColor(0x80FF4020u));
        // Listed in the order of the stored words, so that two swapped fields show up as a
        // mismatch at their index; all nine stored values differ for that reason.
        const float words[9] = {t.m_fIntensity,    t.m_fRadius,     t.m_fFalloff,
                                t.m_fSecondColorScale, t.m_fSecondRadius, t.m_fSecondFalloff,
                                t.m_fSpotWidth,    t.m_fSpotHeight, t.m_fSpotAngle};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(words[i], stored.settings.words[i]) << i;
        EXPECT_TRUE(t.m_bNoSpecular);
        EXPECT_FALSE(t.m_bRandomGraphStart);
        EXPECT_EQ(t.m_fProjectionX, 0.75f);
        EXPECT_EQ(t.m_fProjectionY, 1.25f);
        // No kind was set for the stored template, and without a kind there is no instance type to
        // make lights from.
        EXPECT_EQ(t.GetKindTemplate(), nullptr);
        EXPECT_EQ(t.GetInstanceType(), nullptr);
    }
}

// A light template makes lights of its kind; only a kind template counts as
// one, so a table that names itself or another light template makes
// nothing (and never goes round).
TEST_F(LightTemplateTest, OnlyAKindTemplateGivesTheInstanceType)
{
    // Made first, so it is entry 0 of m_objects; the erase further down relies on that.
    TestLightKind* kind = Make<TestLightKind>("Bulb");
    eLightTemplate* lamp = Make<eLightTemplate>("Lamp");
    eLightTemplate* loop = Make<eLightTemplate>("Loop");
    eLightTemplate* chain = Make<eLightTemplate>("Chain");
    lamp->SetKindTemplate(cHandleT<eGeomTemplate>(kind));
    loop->SetKindTemplate(cHandleT<eGeomTemplate>(loop));
    // Chain names lamp, which does have a proper kind, yet the look-up takes one step only and
    // does not follow lamp to it.
    chain->SetKindTemplate(cHandleT<eGeomTemplate>(lamp));
    EXPECT_EQ(lamp->GetInstanceType(), TestLight::Type());
    EXPECT_EQ(loop->GetInstanceType(), nullptr);
    EXPECT_EQ(chain->GetInstanceType(), nullptr);

    // The light applies the same rule: given a light template it reports that template's kind,
    // given a kind it reports the kind itself, and given loop or chain it reports null.
    TestLight light;
    light.SetTemplatePointer(loop);
    EXPECT_EQ(light.GetTemplate(), nullptr);
    light.SetTemplatePointer(chain);
    EXPECT_EQ(light.GetTemplate(), nullptr);
    light.SetTemplatePointer(lamp);
    EXPECT_EQ(light.GetTemplate(), kind);
    light.SetTemplatePointer(kind);
    EXPECT_EQ(light.GetTemplate(), kind);

    // A stale kind makes nothing.
    light.SetTemplatePointer(lamp);
    // Removed from the list before the delete, as TearDown would otherwise delete it again. The
    // light still points at lamp, so the null results show that the kind is looked up through its
    // handle at each call and not remembered.
    m_objects.erase(m_objects.begin());
    delete kind;
    EXPECT_EQ(lamp->GetInstanceType(), nullptr);
    EXPECT_EQ(light.GetTemplate(), nullptr);
}

TEST_F(LightTemplateTest, LightsOfOneKindTakeTheirTemplatesSettings)
{
    TestLightKind* kind = Make<TestLightKind>("Bulb");
    eLightTemplate* warm = Make<eLightTemplate>("Warm");
    eLightTemplate* cold = Make<eLightTemplate>("Cold");
    for (eLightTemplate* t : {warm, cold})
    {
        t->SetKindTemplate(cHandleT<eGeomTemplate>(kind));
        // With random starts off, nothing random enters the values compared below.
        t->m_bRandomGraphStart = false;
    }
    warm->m_color = eColor(0xFFFF8000u);
    warm->m_fRadius = 9.0f;
    warm->m_nLightMode = 0;
    cold->m_color = eColor(0xFF0080FFu);
    cold->m_fIntensity = 0.5f;

    eGeom* a = nullptr;
    eGeom* b = nullptr;
    eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, warm, &a);
    eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, cold, &b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The exact type is asserted first because the static casts below check nothing themselves.
    ASSERT_EQ(a->GetType(), TestLight::Type());
    ASSERT_EQ(b->GetType(), TestLight::Type());
    auto* la = static_cast<eLight*>(a);
    auto* lb = static_cast<eLight*>(b);
    EXPECT_EQ(la->GetCurrentColor(), eColor(0xFFFF8000u));
    EXPECT_EQ(la->GetRadius(), 9.0f);
    EXPECT_EQ(la->GetLightMode(), eLight::kModeTemplate) << "made from a template";
    EXPECT_EQ(la->GetCullFlags(), eLight::kLightCullFlags);
    EXPECT_EQ(lb->GetCurrentColor(), eColor(0xFF0080FFu));
    EXPECT_EQ(lb->GetCurrentIntensity(), 0.5f);

    // A reset without the dirty flag still sets the cull flags and applies
    // the template.
    la->SetCullFlags(0);
    // Black and the cleared cull flags give Reset something to undo. The template's colour must be
    // current straight after it, with no Update in between.
    la->SetColor(eColor(0xFF000000u), {}, 1.0f, false, cTimeValue());
    la->Reset(&m_pool, false);
    EXPECT_EQ(la->GetCullFlags(), eLight::kLightCullFlags);
    EXPECT_EQ(la->GetCurrentColor(), eColor(0xFFFF8000u));

    // Copies keep every setting.
    eLightTemplate copy;
    // The copy takes over the kind handle as well as the plain settings, so it names the same kind
    // as its source.
    copy.AssignCopy(cold);
    EXPECT_EQ(copy.m_color, cold->m_color);
    EXPECT_EQ(copy.m_fIntensity, 0.5f);
    EXPECT_EQ(copy.GetKindTemplate(), kind);
    // These lights were never put in m_objects, so the test deletes them itself, while the
    // templates they were made from still exist.
    delete a;
    delete b;
}
} // namespace
