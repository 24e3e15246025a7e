// Static models: what Reset takes from the template's mesh, the model and
// template blocks, and the model's entries in the static collision tree and
// the world's occluder tree as it is activated, moved, deactivated and
// destroyed.
#include "engine/geom/eStaticModel.h"

#include "engine/controller/eSimulatedContact.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eRayCast.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eCollisionGeomAABBObject.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eSurfacePropertySet.h"
#include "tests/engine/geom/StaticCullScene.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CollisionTest::kMarker;

// Gives each test one registered mesh, material set and template, built afresh in SetUp, so tests
// differ only in the model they make. Place yields an active model, HitsAt asks the physics
// whether a ray meets anything, and StaticTree looks at the collision entries directly. Models are
// locals of the test bodies and so are gone before the template and mesh they refer to.
class StaticModelTest : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: masks and surfaces, handed to the template at the end, are
        // inherited from it.
        CollisionQueryFixture::SetUp();
        m_shape = ReadMesh(MeshFile::Build(MeshFile::Grid(4, 1.0f, 2)));
        m_mesh.SetCollisionMeshShape(m_shape.get());
        m_mesh.SetOcclusionMesh(StaticCullTest::NewSquareOccluder());
        // The sphere's radius of 3 is deliberately unlike the collision grid's reach of about
        // 5.66, so a test can tell which source a model's radius came from.
        m_mesh.SetBoundingSphere(mSphere(mVec3(2, 2, 0), 3.0f));
        // A root with two leaves, holding one and two items: three nodes and three items in all,
        // the sizes the stamp checks expect.
        m_tree.nodes.resize(3);
        m_tree.nodes[0].firstChild = 1;
        m_tree.nodes[0].twoChildren = true;
        m_tree.nodes[1].items = {Box(0, 0, 0, 1, 1, 1)};
        m_tree.nodes[2].items = {Box(2, 0, 0, 3, 1, 1), Box(3, 0, 0, 4, 1, 1)};
        // Entries run parallel to items, one for each, so they are sized after the item lists are
        // filled; the root has no items and gets an empty list.
        for (auto& n : m_tree.nodes)
            n.entries.assign(n.items.size(), eStaticMeshVisTree::kItemDrawn);
        m_tree.Close();
        m_tree.CopyTo(m_mesh.GetVisTree());
        // Each object is registered before a handle to it is made. A failed ASSERT here leaves
        // SetUp, and gtest then skips the test body.
        ASSERT_TRUE(cManager::Add(&m_mesh));
        ASSERT_TRUE(cManager::Add(&m_material));
        m_materials.m_materials.SetSize(1);
        m_materials.m_materials[0] = cHandleT<eMaterial>(&m_material);
        ASSERT_TRUE(cManager::Add(&m_materials));
        m_template.SetMesh(cHandleT<eMesh>(&m_mesh));
        m_template.SetMaterialSet(cHandleT<eMaterialSet>(&m_materials));
        m_template.SetCollisionMaskSet(cHandleT<eCollisionMaskSet>(masks));
        m_template.SetSurfaceSet(cHandleT<eSurfacePropertySet>(surfaces));
    }

    static mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        mBox b;
        b.Set(mVec3(x0, y0, z0), mVec3(x1, y1, z1));
        return b;
    }

    // A model of the template in the world, reset and active.
    std::unique_ptr<eStaticModel> Place(const mOCS& frame)
    {
        // The order matters: Reset takes its volumes, masks and stamps from the template's mesh,
        // so the template is set before it, and the frame is set before the model enters the
        // world. The occluder is not yet in its tree on return; that takes a call of
        // CleanGeomStateChangedList by the caller.
        auto model = std::make_unique<eStaticModel>();
        model->SetTemplatePointer(&m_template);
        model->ApplyLocalToWorld(frame);
        model->Reset(&game.pool, false);
        model->PlaceInWorld(&world);
        return model;
    }

    // Casts straight down from z = 10 to z = -10 with every mask bit set, so the answer depends on
    // where the grid lies and not on its surfaces' masks. An unmoved model covers 0 to 4 in x and
    // y, so (1.5, 1.5) hits and (51.5, 1.5) misses.
    bool HitsAt(float x, float y) const
    {
        eRayCast cast(mVec3(x, y, 10), mVec3(x, y, -10), 0xFFFFFFFFu, 0, false);
        return cast.Intersect();
    }

    eCollisionGeomAABBTree& StaticTree() { return broadphase->GetStaticCollisionGeomTree(); }

    StaticCullTest::Tree m_tree;
    // The mesh is given only a raw pointer to this shape. Declared before m_mesh, it is destroyed
    // after it.
    std::unique_ptr<eMeshShape> m_shape;
    eStaticMesh m_mesh;
    eMaterial m_material;
    eMaterialSet m_materials;
    eStaticModelTemplate m_template;
};

// Resets a model against no template, a mesh with only a sphere and a vis tree, and a full mesh,
// then checks that AssignCopy carries the results over. A radius of -1 stands for no volume.
TEST_F(StaticModelTest, ResetTakesVolumesMasksAndStampsFromTheTemplatesMesh)
{
    eStaticMesh bare;
    ASSERT_TRUE(cManager::Add(&bare));
    bare.SetBoundingSphere(mSphere(mVec3(1, 0, 0), 2.0f));
    m_tree.CopyTo(bare.GetVisTree());
    eStaticModelTemplate bareTemplate;
    bareTemplate.SetMesh(cHandleT<eMesh>(&bare));

    struct Case
    {
        const char* name;
        eStaticModelTemplate* modelTemplate;
        unsigned cullFlags;
        float visRadius, collisionRadius;
        int masks, nodeArrays;
        bool occluder;
    };
    // The collision radius is measured from the model's origin, not from the grid's middle:
    // sqrt(16 + 16) is about 5.66, where half the diagonal would be 2.83.
    const float gridRadius = std::sqrt(32.0f); // the corner (4, 4, 0)
    const Case cases[] = {
        {"no template", nullptr, 0x55, -1.0f, -1.0f, 0, 0, false},
        {"mesh without collision or occluder", &bareTemplate, 0x55, 2.0f, -1.0f, 0, 1, false},
        {"mesh with both", &m_template, 0x1F, 3.0f, gridRadius, m_shape->m_nodes.GetSize(), 1, true},
    };
    for (const Case& c : cases)
    {
        eStaticModel model;
        // A starting value that shows both outcomes: it survives when the mesh has no occluder or
        // collision, and is replaced, not added to, when it has both. Or-ing 0x1F into 0x55 would
        // give 0x5F.
        model.SetCullFlags(0x55);
        model.SetTemplatePointer(c.modelTemplate);
        model.Reset(&game.pool, false);
        EXPECT_EQ(model.GetCullFlags(), c.cullFlags) << c.name;
        EXPECT_EQ(model.GetLocalVisVolume().radius, c.visRadius) << c.name;
        EXPECT_NEAR(model.GetCollisionRadius(), c.collisionRadius, 1e-4f) << c.name;
        EXPECT_EQ(model.GetNumCachedMasks(), c.masks) << c.name;
        EXPECT_EQ(model.HasOccluder(), c.occluder) << c.name;
        // An ASSERT, because the check below indexes array 0.
        ASSERT_EQ(model.GetNodeStamps().GetSize(), c.nodeArrays) << c.name;
        EXPECT_EQ(model.GetItemStamps().GetSize(), c.nodeArrays ? 3 : 0) << c.name;
        if (c.nodeArrays)
        {
            EXPECT_EQ(model.GetNodeStamps()[0].GetSize(), 3) << c.name;
        }
        // A model without an occluder, even one without a template, must still answer with an
        // empty box.
        mBox occluder;
        model.GetOccluderVolume(0, &occluder);
        EXPECT_EQ(occluder.IsEmpty(), !c.occluder) << c.name;
    }

    // The grid's two surfaces take masks 1 and 2; the root holds both.
    eStaticModel model;
    model.SetTemplatePointer(&m_template);
    model.Reset(&game.pool, false);
    EXPECT_EQ(model.GetMeshShapeCollisionMask(0), 0x3u);
    // Set by hand so the copy has some lighting to carry over; the test only compares the two
    // handles.
    model.SetInstanceLighting(eMeshInstanceDataManager::tRef(nullptr, cSubHandleT<eMeshInstanceData>(0x10005)));
    eStaticModel copy;
    // The copy is never Reset, so its masks, stamps, occluder and radius can only have come from
    // AssignCopy.
    copy.AssignCopy(&model);
    EXPECT_EQ(copy.GetTemplate(), &m_template);
    EXPECT_EQ(copy.GetInstanceLighting(), model.GetInstanceLighting());
    EXPECT_EQ(copy.GetNumCachedMasks(), model.GetNumCachedMasks());
    EXPECT_TRUE(copy.HasOccluder());
    EXPECT_EQ(copy.GetItemStamps().GetSize(), 3);
    EXPECT_EQ(copy.GetCollisionRadius(), model.GetCollisionRadius());
}

TEST_F(StaticModelTest, TheModelBlockPlacesTheModel)
{
    SceneFiles::StaticModel stored;
    // Position first, then the three basis rows. The rows are a quarter turn about z, which
    // differs from its own transpose, so mixing up rows and columns would show.
    stored.placement = {5, 6, 7, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    mOCS placed(mVec3(5, 6, 7), mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1)));
    struct Case
    {
        const char* name;
        uint32_t version;
        size_t cut; // bytes of the block's fields left out at its end
        bool read;
    };
    const Case cases[] = {
        {"version 4", 4, 0, true},
        {"version 3 passes its nested block over", 3, 0, true},
        {"version 5", 5, 0, false},
        {"version 2", 2, 0, false},
        {"a placement cut short", 4, 8, false},
    };
    for (const Case& c : cases)
    {
        stored.version = c.version;
        stored.nested = {1, 2, 3, 4, 5, 6, 7, 8};
        ObjectFileWriter w;
        if (c.cut == 0)
        {
            SceneFiles::StaticModelBlock(w, stored);
        }
        else
        {
            // The block with its last fields missing.
            w.BeginBlock(c.version);
            SceneFiles::StaticGeomBlock(w);
            // 12 floats less 8 / 4 = 2 leaves 10, so the data runs out inside the last basis row.
            for (size_t i = 0; i < stored.placement.size() - c.cut / 4; ++i)
                w.F32(stored.placement[i]);
            w.EndBlock();
        }
        // Lies directly behind the block, so reading it back shows that the reader moved to the
        // block's end even when it refused the contents.
        w.U32(kMarker);
        auto file = Open(w);
        eStaticModel model;
        EXPECT_EQ(model.Read(*file, &game.pool), c.read) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name << ": the reader stops at the block's end";
        // A refused block must not leave the stored placement on the model.
        EXPECT_EQ(model.GetUpdateLocalToWorld() == placed, c.read) << c.name;
    }
}

// Writes the same template in each version and checks which fields arrive. The references use the
// type ids and GUIDs of the fixture's own mask and surface sets, so accepted ones resolve to those
// objects.
TEST_F(StaticModelTest, TheTemplateBlockByVersion)
{
    const uint32_t maskSetType = eCollisionMaskSet::Type()->GetTypeId();
    const uint32_t surfaceSetType = eSurfacePropertySet::Type()->GetTypeId();
    const cGUID maskGuid = masks->GetGUID(), surfaceGuid = surfaces->GetGUID();
    struct Case
    {
        const char* name;
        uint32_t version;
        // -1 leaves the count to match the values written. The type is 64 bits wide, so -1 cannot
        // collide with a 32-bit count such as 0x40000000.
        int64_t version6Count;
        bool read, surfaceSet, flag;
    };
    const Case cases[] = {
        {"version 11", 11, -1, true, true, true},
        {"version 9 (a byte and a word ignored)", 9, -1, true, true, true},
        {"version 8 (no surface set)", 8, -1, true, false, true},
        {"version 7 (no flag)", 7, -1, true, false, false},
        {"version 6 with its values", 6, -1, true, false, false},
        {"version 6 with more values than the block holds", 6, 0x40000000, false, false, false},
        {"version 5", 5, -1, false, false, false},
        {"version 12", 12, -1, false, false, false},
    };
    for (const Case& c : cases)
    {
        SceneFiles::StaticModelTemplate t;
        t.version = c.version;
        t.name = "Column";
        // The mesh and material-set slots name the mask set: another class.
        t.mesh = {maskSetType, maskGuid.m_high, maskGuid.m_low};
        t.materialSet = {maskSetType, maskGuid.m_high, maskGuid.m_low};
        t.maskSet = {maskSetType, maskGuid.m_high, maskGuid.m_low};
        t.surfaceSet = {surfaceSetType, surfaceGuid.m_high, surfaceGuid.m_low};
        t.version6Values = {1, 2, 3};
        t.version6Count = c.version6Count;
        t.flag = true;
        ObjectFileWriter w;
        SceneFiles::StaticModelTemplateBlock(w, t);
        w.U32(kMarker);
        auto file = Open(w);
        eStaticModelTemplate read;
        // The stored flag is true, so starting from false shows whether the block supplied it:
        // version 8 turns it on, version 7 leaves it off.
        read.SetFlag(false);
        EXPECT_EQ(read.Read(*file, &game.pool), c.read) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        // A refused block leaves the name and handles empty, including the version 6 block whose
        // only trouble is its count.
        EXPECT_STREQ(read.GetName(), c.read ? "Column" : "") << c.name;
        EXPECT_EQ(read.GetCollisionMaskSet().Get(), c.read ? masks : nullptr) << c.name;
        EXPECT_EQ(read.GetSurfaceSet().Get(), c.surfaceSet ? surfaces : nullptr) << c.name;
        // A reference to the wrong class does not fail the read; the slot just stays empty.
        EXPECT_TRUE(read.GetMesh().IsEmpty()) << c.name << ": a mask set is no mesh";
        EXPECT_TRUE(read.GetMaterialSet().IsEmpty()) << c.name << ": nor a material set";
        EXPECT_EQ(read.GetFlag(), c.flag) << c.name;
        if (c.read)
        {
            eStaticModelTemplate copy;
            copy.AssignCopy(&read);
            EXPECT_EQ(copy.GetCollisionMaskSet(), read.GetCollisionMaskSet()) << c.name;
            EXPECT_EQ(copy.GetFlag(), c.flag) << c.name;
        }
    }
}

TEST_F(StaticModelTest, TheModelEntersTheTreesAsItIsActivatedMovedAndDeactivated)
{
    std::unique_ptr<eStaticModel> model = Place(mOCS::Identity());
    // These keys are built here, apart from the entries the model made for itself, so Contains has
    // to match by geom and occluder index and not by object address.
    const eCollisionGeomAABBObject collision(model.get());
    const eOcclusionAABBObject occluder(model.get(), 0);
    EXPECT_TRUE(StaticTree().Contains(collision)) << "at once on activation";
    EXPECT_FALSE(world.GetOcclusionTree().Contains(occluder)) << "the occluder waits for the hand-over";
    world.CleanGeomStateChangedList();
    EXPECT_TRUE(world.GetOcclusionTree().Contains(occluder));
    EXPECT_TRUE(HitsAt(1.5f, 1.5f));
    EXPECT_FALSE(HitsAt(51.5f, 1.5f));

    // A new frame: the queries find the model where it now is.
    model->SetLocalToWorld(mOCS(mVec3(50, 0, 0), mBasis::Identity()));
    world.CleanGeomNeedsUpdateList();
    world.CleanGeomStateChangedList();
    EXPECT_TRUE(HitsAt(51.5f, 1.5f));
    EXPECT_FALSE(HitsAt(1.5f, 1.5f));
    const auto* record = world.GetOcclusionTree().FindRecord(occluder);
    ASSERT_NE(record, nullptr);
    mBox moved;
    model->GetOccluderVolume(0, &moved);
    // The box is in world space: the move by 50 shows in it, and the bound of 40 leaves room for
    // the occluder's own extent.
    EXPECT_GT(moved.min.x, 40.0f);
    record->m_pNode->Refresh();
    EXPECT_EQ(record->m_pNode->GetBox().Contains(moved), 2);

    // Deactivation leaves the collision tree at once, the occluder tree at
    // the hand-over.
    model->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    EXPECT_FALSE(StaticTree().Contains(collision));
    EXPECT_TRUE(world.GetOcclusionTree().Contains(occluder));
    world.CleanGeomStateChangedList();
    EXPECT_FALSE(world.GetOcclusionTree().Contains(occluder));
    EXPECT_FALSE(HitsAt(51.5f, 1.5f));

    // A mesh without an occluder never enters the occluder tree.
    eStaticMesh plain;
    ASSERT_TRUE(cManager::Add(&plain));
    eStaticModelTemplate plainTemplate;
    plainTemplate.SetMesh(cHandleT<eMesh>(&plain));
    eStaticModel other;
    other.SetTemplatePointer(&plainTemplate);
    other.Reset(&game.pool, false);
    other.PlaceInWorld(&world);
    world.CleanGeomStateChangedList();
    EXPECT_FALSE(world.GetOcclusionTree().Contains(eOcclusionAABBObject(&other, 0)));
    // This mesh was given no collision shape, yet its model still gets a static collision entry.
    EXPECT_TRUE(StaticTree().Contains(eCollisionGeomAABBObject(&other)));
    // Taken out, and the hand-over run, while this local model still exists, so no queued change
    // outlives it.
    other.TakeOutOfWorld();
    world.CleanGeomStateChangedList();
}

// Destroys a model that is still active, with no deactivation first, and looks for anything that
// still refers to it.
TEST_F(StaticModelTest, DestroyingAnActiveModelLeavesBothTreesAndThePhysicsCache)
{
    std::unique_ptr<eStaticModel> model = Place(mOCS::Identity());
    // Without this hand-over the occluder would not be in its tree, and its absence after
    // destruction would prove nothing.
    world.CleanGeomStateChangedList();
    // The address is kept for the lookups below, since model.reset() empties the smart pointer.
    const eGeom* geom = model.get();
    ASSERT_TRUE(world.GetOcclusionTree().Contains(eOcclusionAABBObject(model.get(), 0)));
    eSimulatedContact contact{};
    ASSERT_TRUE(ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, geom, contact));

    // No hand-over runs between this and the checks. Unlike deactivation, destruction has to
    // remove the occluder entry at once, because a later hand-over would find a freed model.
    model.reset();
    EXPECT_FALSE(StaticTree().Contains(eCollisionGeomAABBObject(const_cast<eGeom*>(geom))));
    EXPECT_FALSE(world.GetOcclusionTree().Contains(eOcclusionAABBObject(const_cast<eGeom*>(geom), 0)));
    // The event stays in place at index 0 and is flagged, not dropped.
    EXPECT_TRUE(ePhysics::Get()->GetContactEvent(0).m_flags & eContactEvent::kFlagGeomRemoved)
        << "physics no longer holds the freed model as a live geom";
    EXPECT_FALSE(HitsAt(1.5f, 1.5f));
    // A last hand-over with the model gone: a change still queued for it would be used here.
    world.CleanGeomStateChangedList();
}
} // namespace
