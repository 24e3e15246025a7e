// Movable fluids: the template's stored form, the box volume a reset
// builds, the ring of active fluids, copies and the wake box of a moved
// fluid.
#include "engine/controller/eDynamicFluid.h"

#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eBspTree.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestHeap.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace eDynamicFluidTest
{
namespace CF = ControllerFiles;
constexpr uint32_t kMarker = 0x600DF00D;

class DynamicFluids : public ObjectFileFixture
{
protected:
    void TearDown() override
    {
        for (eDynamicFluid* f : made)
            delete f;
        EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, nullptr);
    }
    eDynamicFluid* Make(const eDynamicFluidTemplate* t, bool active)
    {
        auto* f = cPoolNew<eDynamicFluid>(&heap.pool, nullptr);
        f->SetTemplatePointer(const_cast<eDynamicFluidTemplate*>(t));
        f->Reset(&heap.pool, true);
        if (active)
            f->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        made.push_back(f);
        return f;
    }
    void Destroy(eDynamicFluid* f)
    {
        std::erase(made, f);
        delete f;
    }
    // The ring's members from the head, at most 16; -1 when a back link
    // does not match.
    static int RingSize()
    {
        eDynamicFluid* head = eDynamicFluid::s_pFirstDynamicFluid;
        int n = 0;
        for (eDynamicFluid* f = head; f && n < 16;)
        {
            if (!f->m_pNextFluid || f->m_pNextFluid->m_pPrevFluid != f)
                return -1;
            ++n;
            f = f->m_pNextFluid == head ? nullptr : f->m_pNextFluid;
        }
        return n;
    }
    TestHeap heap{1u << 18};
    std::vector<eDynamicFluid*> made;
};

// Version 1 over the dynamic-geom template block; another version, a
// refused base block or a short block fails whole with the values kept.
TEST_F(DynamicFluids, TemplateReadsVersionOne)
{
    struct Case
    {
        const char* name;
        uint32_t version, baseVersion;
        bool truncate;
        bool ok;
    };
    const Case cases[] = {{"v1", 1, 3, false, true},
                          {"v1 over an old base", 1, 2, false, true},
                          {"v2", 2, 3, false, false},
                          {"base v4", 1, 4, false, false},
                          {"short", 1, 3, true, false}};
    for (const Case& c : cases)
    {
        CF::DynamicFluidTemplate stored;
        stored.version = c.version;
        stored.base.version = c.baseVersion;
        stored.base.name = "pool";
        stored.size[0] = 6.0f;
        stored.size[1] = 2.0f;
        stored.size[2] = 1.0f;
        stored.density = 1.5f;
        stored.drag = 0.25f;
        ObjectFileWriter w;
        if (c.truncate)
        {
            // The drag is missing from the block.
            w.BeginBlock(1);
            SceneFiles::DynamicGeomTemplateBlock(w, stored.base);
            for (float f : {6.0f, 2.0f, 1.0f, 1.5f})
                w.F32(f);
            w.EndBlock();
        }
        else
        {
            CF::DynamicFluidTemplateBlock(w, stored);
        }
        w.U32(kMarker);
        auto file = Open(w);
        eDynamicFluidTemplate t;
        EXPECT_EQ(t.Read(*file, &heap.pool), c.ok) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        EXPECT_EQ(t.m_fSizeX, c.ok ? 6.0f : 4.0f) << c.name;
        EXPECT_EQ(t.m_fDensity, c.ok ? 1.5f : 1.0f) << c.name;
        EXPECT_EQ(t.m_fDrag, c.ok ? 0.25f : 0.0f) << c.name;
        EXPECT_EQ(t.GetInstanceType(), eDynamicFluid::Type());
        if (c.ok)
        {
            eDynamicFluidTemplate copy;
            copy.AssignCopy(&t);
            EXPECT_EQ(copy.m_fSizeY, 2.0f);
            EXPECT_EQ(copy.m_fSizeZ, 1.0f);
            EXPECT_STREQ(copy.GetName(), "pool");
        }
    }

    // The fluid's own block holds the dynamic-geom block only.
    for (uint32_t version : {1u, 2u})
    {
        ObjectFileWriter w;
        CF::DynamicFluidBlock(w, version);
        w.U32(kMarker);
        auto file = Open(w);
        eDynamicFluid fluid;
        EXPECT_EQ(fluid.Read(*file, &heap.pool), version == 1);
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }
}

// The default template's box: 4 x 4 x 3, so a radius of sqrt(2^2 + 2^2 +
// 1.5^2) and planes at 1.5, 2 and 2; the box contains its inside and not
// its outside; density and drag come from the template.
TEST_F(DynamicFluids, ResetBuildsTheBox)
{
    eDynamicFluidTemplate t;
    t.m_fDensity = 2.0f;
    t.m_fDrag = 0.5f;
    eDynamicFluid* f = Make(&t, false);
    EXPECT_NEAR(f->GetVisRadius(), 3.2016f, 1e-4f);
    ASSERT_NE(f->m_pVolume, nullptr);
    EXPECT_EQ(f->m_pVolume->m_fDensity, 2.0f);
    EXPECT_EQ(f->m_pVolume->m_fDrag, 0.5f);
    const eBspTree* hull = f->m_pVolume->m_pHull;
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->GetNumPlanes(), 6);
    const float offsets[6] = {1.5f, 1.5f, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hull->m_planes[i].GetOffset(), offsets[i]) << i;
    EXPECT_EQ(hull->m_planes[3].GetNormal(), mVec3(-1, 0, 0));
    ASSERT_EQ(hull->GetNumNodes(), 6);
    EXPECT_EQ(hull->m_nodes[0].m_nBack, 1);
    EXPECT_EQ(hull->m_nodes[5].m_nBack, eBspTree::kSolidLeaf);
    EXPECT_EQ(hull->m_nodes[5].m_nFront, eBspTree::kEmptyLeaf);
    ASSERT_EQ(hull->m_hullVertices.GetSize(), 8);
    EXPECT_EQ(hull->m_hullVertices[0], mVec3(-2, -2, -1.5f));
    EXPECT_EQ(hull->m_hullVertices[4], mVec3(2, -2, -1.5f));
    EXPECT_EQ(hull->m_hullVertices[1], mVec3(-2, -2, 1.5f));
    ASSERT_EQ(hull->m_hullIndices.GetSize(), 36);
    EXPECT_EQ(hull->m_hullIndices[0], 5);
    EXPECT_EQ(hull->m_hullIndices[35], 4);
    EXPECT_EQ(hull->m_nHullWord, 0x800000FFu);
    EXPECT_TRUE(f->ContainsPoint(mVec3(1.9f, -1.9f, 1.4f)));
    EXPECT_FALSE(f->ContainsPoint(mVec3(0, 0, 1.6f)));
    EXPECT_FALSE(f->ContainsPoint(mVec3(2.1f, 0, 0)));

    // A smaller template: the same hull is rewritten.
    const eBspTree* before = hull;
    t.m_fSizeZ = 1.0f;
    f->Reset(&heap.pool, false);
    EXPECT_EQ(f->m_pVolume->m_pHull, before);
    EXPECT_EQ(f->m_pVolume->m_pHull->m_planes[0].GetOffset(), 0.5f);

    // Without a template: no volume, no sphere.
    f->SetTemplatePointer(nullptr);
    f->Reset(&heap.pool, false);
    EXPECT_EQ(f->m_pVolume, nullptr);
    EXPECT_EQ(f->GetVisRadius(), -1.0f);
}

// The ring holds exactly the active fluids: the only one deactivated
// empties it, reactivated it is the head again; the head leaving passes
// the head on; a reset or a destruction never leaves a stale link.
TEST_F(DynamicFluids, RingOfActiveFluids)
{
    eDynamicFluidTemplate t;
    eDynamicFluid* a = Make(&t, true);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, a);
    EXPECT_EQ(a->m_pNextFluid, a);
    a->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, nullptr);
    EXPECT_FALSE(a->IsInRing());
    a->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, a);

    eDynamicFluid* b = Make(&t, true);
    eDynamicFluid* c = Make(&t, true);
    EXPECT_EQ(RingSize(), 3);
    EXPECT_EQ(a->m_pNextFluid, b) << "joined at the end";
    EXPECT_EQ(a->m_pPrevFluid, c);
    Make(&t, false);
    EXPECT_EQ(RingSize(), 3) << "an inactive fluid stays out";

    // A reset of an active member keeps one link to it.
    b->Reset(&heap.pool, true);
    EXPECT_EQ(RingSize(), 3);
    EXPECT_TRUE(b->IsInRing());

    a->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, c) << "b went to the end on its reset";
    EXPECT_EQ(RingSize(), 2);
    Destroy(c);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, b);
    EXPECT_EQ(RingSize(), 1);
}

// A copy owns its volume and hull and joins no ring while inactive; the
// source's going leaves the copy whole.
TEST_F(DynamicFluids, CopiesOwnTheirVolume)
{
    eDynamicFluidTemplate t;
    eDynamicFluid* source = Make(&t, false);
    auto* copy = static_cast<eDynamicFluid*>(source->Copy(&heap.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    ASSERT_NE(copy->m_pVolume, nullptr);
    EXPECT_NE(copy->m_pVolume, source->m_pVolume);
    EXPECT_NE(copy->m_pVolume->m_pHull, source->m_pVolume->m_pHull);
    EXPECT_FALSE(copy->IsInRing());
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, nullptr);
    Destroy(source);
    EXPECT_TRUE(copy->ContainsPoint(mVec3(0, 0, 0)));
    copy->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, copy);

    // A copy of an active fluid is active and in the ring beside it.
    auto* second = static_cast<eDynamicFluid*>(copy->Copy(&heap.pool, nullptr));
    ASSERT_NE(second, nullptr);
    made.push_back(second);
    EXPECT_TRUE(second->IsInRing());
    EXPECT_EQ(RingSize(), 2);
}

// A fluid whose transform changed queues a forced wake box over its box in
// the world.
TEST_F(DynamicFluids, MovedFluidQueuesAForcedWakeBox)
{
    ASSERT_TRUE(ePhysics::Initialize());
    ePhysics* world = ePhysics::Get();
    eDynamicFluidTemplate t;
    eDynamicFluid* f = Make(&t, true);
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(10, 0, 0);
    frame.basis.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
    f->SetLocalToWorld(frame);
    f->Update(cTimeValue(0), cTimeValue(0));
    ASSERT_EQ(world->m_nWakeBoxes, 1);
    const ePhysics::eWakeBox& box = world->m_wakeBoxes[0];
    EXPECT_TRUE(box.flags & ePhysics::eWakeBox::kFlagForced);
    EXPECT_LT(box.box.min.Distance(mVec3(8, -2, -1.5f)), 1e-4f);
    EXPECT_LT(box.box.max.Distance(mVec3(12, 2, 1.5f)), 1e-4f);
    world->ClearWakeBoxes();
    f->Update(cTimeValue(0), cTimeValue(0));
    EXPECT_EQ(world->m_nWakeBoxes, 0) << "nothing moved";
    ePhysics::Uninitialize();
}
} // namespace eDynamicFluidTest
