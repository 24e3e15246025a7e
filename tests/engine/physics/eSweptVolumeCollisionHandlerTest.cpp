// Swept spheres and rows of spheres moving through culled geometry: free
// moves, short moves, landing and sliding, corners, soft surfaces, and a
// capsule sliding along a mesh corridor past a box.
#include "engine/collision/eCapsuleShape.h"
#include "engine/physics/eSphereCullCollisionIterator.h"
#include "engine/physics/eSweptMultiSphereCollisionHandler.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/CountingSweptHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eSweptVolumeCollisionHandlerTest
{
using namespace CollisionQueryTest;
using H = eSweptVolumeCollisionHandler;

// One call of the contact callback.
struct Report
{
    bool closing;
    int count;
    float distance;
    mVec3 normal;
};

void Record(eContactCollector* collector, void* user, eContact* contacts, int count)
{
    auto* reports = static_cast<std::vector<Report>*>(user);
    reports->push_back({collector == nullptr, count, contacts[0].distance, contacts[0].normal});
}

class SweptHandler : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        bins = std::make_unique<eCollisionCullBins>();
    }

    // A box collider of the half extents centred at the point.
    DynamicEntry& Block(const mVec3& centre, const mVec3& half, int surface = 0)
    {
        return AddDynamic({{&Box(half, surface), mOCS(centre, mBasis::Identity())}});
    }
    // A floor of half size (10, 10, 1) with its top at z = 0.
    DynamicEntry& Floor() { return Block(mVec3(0, 0, -1), mVec3(10, 10, 1)); }

    // Everything within radius of the point, soft surfaces included.
    void Cull(const mVec3& centre = mVec3::Zero(), float radius = 100.0f)
    {
        bins->Clear();
        eSphereCullCollisionIterator cull(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, bins.get(), mSphere(centre, radius));
        cull.Traverse();
    }

    CountingSweptHandler Sweep(const mVec3& from, const mVec3& to, float radius, uint32_t flags = H::kFlagSliding)
    {
        return CountingSweptHandler(flags, bins.get(), mSphere(from, radius), mCollideInfo(from, to), &Record, &reports);
    }

    std::unique_ptr<eCollisionCullBins> bins;
    std::vector<Report> reports;
};

TEST_F(SweptHandler, AFreeMoveAdvancesWholeInOnePass)
{
    Floor();
    Cull();
    for (uint32_t flags : {0u, H::kFlagSliding})
    {
        CountingSweptHandler h = Sweep(mVec3(0, 0, 5), mVec3(4, 0, 5), 0.5f, flags);
        EXPECT_FALSE(h.Run());
        EXPECT_EQ(h.visits, 1);
        EXPECT_TRUE(h.GetCollisionResult().ApproxEqual(mVec3(4, 0, 5), 1e-6f));
        EXPECT_TRUE(h.m_sphere.GetCenter().ApproxEqual(mVec3(4, 0, 5), 1e-6f));
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(SweptHandler, AShortMoveNeverAdvances)
{
    Floor();
    Cull();
    struct Case
    {
        float length;
        int passes;
    };
    // Every pass is blocked, so four end the sweep; a move of 0.00001 or
    // less ends it after one.
    for (const Case& c : {Case{0.001f, 4}, Case{0.0005f, 4}, Case{0.00001f, 1}})
    {
        SCOPED_TRACE(c.length);
        CountingSweptHandler h = Sweep(mVec3(0, 0, 5), mVec3(c.length, 0, 5), 0.5f);
        EXPECT_FALSE(h.Run());
        EXPECT_EQ(h.visits, c.passes);
        EXPECT_EQ(h.GetCollisionResult(), mVec3(0, 0, 5));
        EXPECT_EQ(h.m_sphere.GetCenter(), mVec3(0, 0, 5));
    }
}

TEST_F(SweptHandler, AnAngledLandingSlidesAlongTheFloor)
{
    Floor();
    Cull();
    CountingSweptHandler stop = Sweep(mVec3(0, 0, 2), mVec3(3, 0, -1), 0.5f, 0);
    EXPECT_TRUE(stop.Run());
    EXPECT_TRUE(stop.GetCollisionResult().ApproxEqual(mVec3(1.5f, 0, 0.5f), 1e-5f));

    reports.clear();
    CountingSweptHandler slide = Sweep(mVec3(0, 0, 2), mVec3(3, 0, -1), 0.5f);
    EXPECT_TRUE(slide.Run());
    EXPECT_TRUE(slide.GetCollisionResult().ApproxEqual(mVec3(3, 0, 0.5f), 1e-4f));
    EXPECT_TRUE(slide.m_sphere.GetCenter().ApproxEqual(mVec3(3, 0, 0.5f), 1e-4f));
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports[0].closing);
    EXPECT_NEAR(reports[0].distance, 1.5f * std::sqrt(2.0f), 1e-5f);
    EXPECT_TRUE(reports[0].normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
}

TEST_F(SweptHandler, TwoWallsSlideAlongTheirEdgeAndThreeStop)
{
    // Walls on the planes x = 0 and y = 0, and a floor at z = 0.
    Block(mVec3(-1, 0, 0), mVec3(1, 10, 10));
    Block(mVec3(0, -1, 0), mVec3(10, 1, 10));
    Cull();
    CountingSweptHandler corner = Sweep(mVec3(2, 2, 0), mVec3(-2, -2, 1), 0.5f);
    EXPECT_TRUE(corner.Run());
    EXPECT_TRUE(corner.GetCollisionResult().ApproxEqual(mVec3(0.5f, 0.5f, 1), 1e-4f));

    Block(mVec3(0, 0, -1), mVec3(10, 10, 1));
    Cull();
    CountingSweptHandler stuck = Sweep(mVec3(2, 2, 2), mVec3(-2, -2, -2), 0.5f);
    EXPECT_TRUE(stuck.Run());
    EXPECT_TRUE(stuck.GetCollisionResult().ApproxEqual(mVec3(0.5f, 0.5f, 0.5f), 1e-4f));
    EXPECT_EQ(stuck.m_move.length, 0.0f);
}

TEST_F(SweptHandler, OnlySoftContactsBeforeTheFirstBlockingOneAreReported)
{
    // A hard wall with its face at x = 3, and a soft block after or before it.
    Block(mVec3(4, 0, 0), mVec3(1, 5, 5));
    for (float softFace : {6.0f, 1.0f})
    {
        SCOPED_TRACE(softFace);
        DynamicEntry& soft = Block(mVec3(softFace + 0.5f, 0, 0), mVec3(0.5f, 1, 1), kSoftSurface);
        Cull();
        reports.clear();
        CountingSweptHandler h = Sweep(mVec3(0, 0, 0), mVec3(10, 0, 0), 0.5f, 0);
        EXPECT_TRUE(h.Run());
        EXPECT_TRUE(h.GetCollisionResult().ApproxEqual(mVec3(2.5f, 0, 0), 1e-5f));
        ASSERT_EQ(reports.size(), softFace < 3.0f ? 2u : 1u);
        EXPECT_FALSE(reports[0].closing);
        if (softFace < 3.0f)
        {
            EXPECT_TRUE(reports[1].closing);
            EXPECT_EQ(reports[1].count, 1);
            EXPECT_FLOAT_EQ(reports[1].distance, 0.5f);
        }
        broadphase->GetDynamicCollisionGeomTree().RemoveObject(eCollisionGeomAABBObject(&soft.model), true);
    }
}

// A corridor along x from 0 to 12 between walls at y = -2 and y = 2, 3
// high, with a floor at z = 0, in cells of 1 (so the floor has inner edges
// all along).
std::vector<MeshFile::Triangle> Corridor()
{
    std::vector<MeshFile::Triangle> soup;
    for (int i = 0; i < 12; ++i)
    {
        const float x0 = static_cast<float>(i), x1 = x0 + 1.0f;
        for (int j = -2; j < 2; ++j)
        {
            const float y0 = static_cast<float>(j), y1 = y0 + 1.0f;
            soup.push_back({{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}}});
            soup.push_back({{{x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}});
        }
        soup.push_back({{{x0, 2, 0}, {x1, 2, 0}, {x1, 2, 3}}});
        soup.push_back({{{x0, 2, 0}, {x1, 2, 3}, {x0, 2, 3}}});
        soup.push_back({{{x1, -2, 0}, {x0, -2, 0}, {x0, -2, 3}}});
        soup.push_back({{{x1, -2, 0}, {x0, -2, 3}, {x1, -2, 3}}});
    }
    return soup;
}

// How deep the sphere reaches into the box (negative: apart).
float Sinking(const mSphere& s, const mBox& box)
{
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float c = s.GetCenter()[a];
        const float d = c < box.min[a] ? box.min[a] - c : (c > box.max[a] ? c - box.max[a] : 0.0f);
        d2 += d * d;
    }
    return s.radius - std::sqrt(d2);
}

struct CorridorWatch
{
    const eSweptMultiSphereCollisionHandler* handler;
    mBox box;
    float deepest = -1.0f;
    int passes = 0;

    void Check()
    {
        for (int i = 0; i < handler->m_sphereCount; ++i)
        {
            const mSphere& s = handler->m_spheres[i];
            deepest = std::max(deepest, Sinking(s, box));
            EXPECT_GE(s.z, s.radius - 1e-3f) << "into the floor";
            EXPECT_LE(std::abs(s.y), 2.0f - s.radius + 1e-3f) << "into a wall";
        }
    }
    static void Callback(eContactCollector* collector, void* user, eContact*, int)
    {
        if (!collector)
            return;
        auto* self = static_cast<CorridorWatch*>(user);
        ++self->passes;
        self->Check();
    }
};

TEST_F(SweptHandler, ACapsuleSlidesAlongAMeshCorridorPastABox)
{
    auto mesh = ReadMesh(MeshFile::Build(Corridor(), 8));
    AddStatic(mesh.get());
    // A box standing against the y = 2 wall, its face at y = 0.2.
    Block(mVec3(5, 1.1f, 1), mVec3(1, 0.9f, 1));
    Cull(mVec3(6, 0, 1), 20.0f);

    eCapsuleShape capsule;
    capsule.m_radius = 0.4f;
    capsule.m_halfLength = 0.5f;
    // Heading into the box's face and down to the floor: it slides along
    // the face, lands, and runs on along the floor.
    const mCollideInfo sweep(mVec3(3, -1, 1.2f), mVec3(9, 1, 0.6f));
    auto* h = static_cast<eSweptMultiSphereCollisionHandler*>(capsule.GetCollisionHandler(sweep));
    ASSERT_EQ(h->m_sphereCount, 3);
    CorridorWatch corridor{h, mBox(mVec3(4, 0.2f, 0), mVec3(6, 2, 2))};
    h->m_flags = H::kFlagSliding;
    h->m_pBins = bins.get();
    h->m_move = sweep;
    h->m_startDirection = sweep.direction;
    h->m_bHit = false;
    h->GetCollector().SetContactCallback(&CorridorWatch::Callback, &corridor);

    EXPECT_TRUE(h->Run());
    corridor.Check();
    EXPECT_GT(corridor.passes, 1);
    EXPECT_LE(corridor.deepest, 1e-3f);
    EXPECT_GT(corridor.deepest, -1e-2f) << "it met the box";
    const mVec3 end = h->GetCollisionResult();
    EXPECT_GT(end.x, 6.4f) << "past the box";
    EXPECT_NEAR(h->m_spheres[0].z, 0.4f, 1e-3f) << "on the floor";
    EXPECT_NEAR(h->m_ends[0].x, end.x, 1e-5f);
}
} // namespace eSweptVolumeCollisionHandlerTest
