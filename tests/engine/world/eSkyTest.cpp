// Skies: the stored forms of the sky and its geom template, the sky geom
// made from the template, and copies.
#include "engine/world/eSky.h"
#include "engine/world/eSkyGeomTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/TestGeoms.h"
#include "tests/engine/world/WorldFiles.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

namespace eSkyTest
{
// Written straight after the blocks under test. Reading it back shows that the reader stopped
// exactly at the end of the last block, whether it accepted that block or not.
constexpr uint32_t kMarker = 0x600DF00D;

class Skies : public ObjectFileFixture
{
protected:
    // Each sky takes the next number for its guid, so several can live in the map at once, as the
    // copy test needs. The tests delete them.
    eSky* NewSky()
    {
        return static_cast<eSky*>(map->CreateObject(eSky::Type(), cGUID(0x5C1, nextGuid++), false, 0, false));
    }
    PooledFactory<cTestStoredMap> map{"skies", nullptr, 1024 * 1024};
    uint32_t nextGuid = 1;
};

TEST_F(Skies, OnlyVersionSixIsRead)
{
    // The accepted version comes first, then its neighbour on either side. In the two refused
    // cases 2.5 is in the file, yet the sky must keep the scale of 1.0 it was made with.
    for (uint32_t version : {6u, 5u, 7u})
    {
        ObjectFileWriter w;
        WorldFiles::SkyBlock(w, {}, 2.5f, version, "Dusk");
        w.U32(kMarker);
        auto file = Open(w);
        eSky* sky = NewSky();
        EXPECT_EQ(sky->Read(*file, &map.pool), version == 6) << version;
        // Checked for refused versions too: a block that is turned down is skipped whole, so what
        // follows it can still be read.
        EXPECT_EQ(ReadMarker(*file), kMarker) << version;
        EXPECT_EQ(sky->m_fScale, version == 6 ? 2.5f : 1.0f) << version;
        EXPECT_EQ(sky->GetSkyGeom(), nullptr) << "no template, no geom";
        delete sky;
    }
}

TEST_F(Skies, TheStoredGeometryReferenceResolvesInTheFactoryItIsReadInto)
{
    // The template the sky names, already in the map; read with the map's
    // pool or none, the sky finds it through that pool's factory and makes
    // its geometry from it.
    const cGUID guid(0x5C2, 1);
    auto* geomTemplate =
        static_cast<TestGeomTemplate*>(map->CreateObject(TestGeomTemplate::Type(), guid, false, 0, false));
    ASSERT_NE(geomTemplate, nullptr);
    // The casts give both list elements one type; a bare nullptr would have a type of its own and
    // the list would not compile.
    for (cMemPool* pool : {static_cast<cMemPool*>(&map.pool), static_cast<cMemPool*>(nullptr)})
    {
        ObjectFileWriter w;
        WorldFiles::SkyBlock(w, {guid}, 2.0f);
        auto file = Open(w);
        eSky* sky = NewSky();
        ASSERT_TRUE(sky->Read(*file, pool));
        EXPECT_EQ(sky->m_geometry.Get(), geomTemplate) << (pool ? "the map's pool" : "no pool");
        ASSERT_NE(sky->GetSkyGeom(), nullptr);
        EXPECT_EQ(sky->GetSkyGeom()->GetTemplate(), geomTemplate);
        delete sky;
    }
}

TEST_F(Skies, TheSkyGeomIsMadeScaledAndReused)
{
    // Made directly in the pool instead of by the map's CreateObject, so it is registered by hand
    // before the sky refers to it.
    auto* geomTemplate = cPoolNew<TestGeomTemplate>(&map.pool, nullptr);
    ASSERT_TRUE(cManager::Add(geomTemplate));
    eSky* sky = NewSky();
    sky->m_geometry = geomTemplate;
    // A scale of 0 must reach the geom as kMinScale.
    sky->m_fScale = 0.0f;
    sky->Reset(&map.pool, false);
    eGeom* geom = sky->GetSkyGeom();
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(geom->GetScale(), eSky::kMinScale);
    EXPECT_EQ(geom->GetGeomDrawState().m_fScale, eSky::kMinScale) << "copied to the draw state at once";
    // Masked, so further flags on the geom do not fail the test.
    EXPECT_EQ(geom->GetGeomFlags() & (eGeom::kFlagViewerCentred | eGeom::kFlagScaleAxes),
              eGeom::kFlagViewerCentred | eGeom::kFlagScaleAxes);
    EXPECT_EQ(geom->GetWorld(), nullptr);

    sky->m_fScale = 3.0f;
    // The second reset has to carry the new scale to the geom that already exists.
    sky->Reset(&map.pool, false);
    EXPECT_EQ(sky->GetSkyGeom(), geom) << "the same template keeps the geom";
    EXPECT_EQ(geom->GetScale(), 3.0f);

    // A copy shares no geom; it makes its own at its next reset.
    eSky* copy = NewSky();
    copy->AssignCopy(sky);
    EXPECT_EQ(copy->GetSkyGeom(), nullptr);
    EXPECT_EQ(copy->m_fScale, 3.0f);
    copy->Reset(&map.pool, false);
    EXPECT_NE(copy->GetSkyGeom(), nullptr);
    EXPECT_NE(copy->GetSkyGeom(), geom);
    delete copy;

    // A reference to something that is not a geometry template makes none.
    eSky* other = NewSky();
    // The handle itself is good, since it names a live sky; it is the type of the object that must
    // stop the geom from being made.
    other->m_geometry = cHandle(sky);
    other->Reset(&map.pool, false);
    EXPECT_EQ(other->GetSkyGeom(), nullptr);
    delete other;

    // The sky still refers to the template here. The geom goes at the reset that follows, so the
    // local geom pointer must not be used after it.
    delete geomTemplate;
    sky->Reset(&map.pool, false);
    EXPECT_EQ(sky->GetSkyGeom(), nullptr) << "a stale template deletes the geom";
    delete sky;
}

TEST_F(Skies, GeomTemplatesAreReadAndCopied)
{
    eSkyGeomTemplate fresh;
    EXPECT_EQ(fresh.m_fValue3, 1.0f);
    ObjectFileWriter w;
    WorldFiles::SkyGeomTemplateBlock(w, {}, true, {1, 2, 3}, {4, 5, 6});
    // The nines differ from the first block's values, so a refused block that still wrote to the
    // object would show.
    WorldFiles::SkyGeomTemplateBlock(w, {}, true, {9, 9, 9}, {9, 9, 9}, 2);
    w.U32(kMarker);
    auto file = Open(w);
    eSkyGeomTemplate t;
    ASSERT_TRUE(t.Read(*file, nullptr));
    EXPECT_TRUE(t.m_bFlag);
    EXPECT_EQ(t.m_vector, mVec3(1, 2, 3));
    // The triple 4, 5, 6 lands in m_fValue1 to m_fValue3 in that order; the middle one is checked
    // through the copy below.
    EXPECT_EQ(t.m_fValue1, 4.0f);
    EXPECT_EQ(t.m_fValue3, 6.0f);
    // Reads into the object already filled, to show that a refusal leaves its earlier values
    // alone.
    EXPECT_FALSE(t.Read(*file, nullptr)) << "version 2";
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(t.m_vector, mVec3(1, 2, 3)) << "unchanged";
    eSkyGeomTemplate copy;
    copy.AssignCopy(&t);
    EXPECT_EQ(copy.m_vector, t.m_vector);
    EXPECT_EQ(copy.m_fValue2, 5.0f);
    EXPECT_TRUE(copy.m_bFlag);
}
} // namespace eSkyTest
