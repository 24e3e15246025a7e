// A region's reset binds the baked lighting of its room geometry: rooms whose
// geometry is a static model of a mesh baked per instance take their record
// of the region's lighting object (read from a file), which keeps the records
// claimed and drops the rest.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "game/runtime/gcRegion.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A region whose lighting object a test names.
class LitRegion : public gcRegion
{
public:
    // Only swaps the handle. The room geometry takes its lighting at the next Reset, so a test
    // calls Reset after each change.
    void SetInstanceData(cHandleT<eMeshInstanceDataManager> manager) { m_instanceData = manager; }
};

// Objects are made in m_pool and registered with cManager where others reach them through a
// handle. Meshes, templates and lighting objects belong to m_objects and rooms to m_rooms, while
// the room set and the region are raw pointers that TearDown deletes.
class RegionLighting : public ObjectFileFixture
{
protected:
    // A room with a static-model geometry of a mesh of the bake mode.
    eStaticModel* AddRoom(const cGUID& guid, eMesh::eMeshBakeMode bakeMode, uint32_t meshId)
    {
        auto* mesh = new (&m_pool) eStaticMesh(nullptr);
        mesh->SetBakeMode(bakeMode);
        mesh->SetMeshId(meshId);
        cManager::Add(mesh);
        m_objects.emplace_back(mesh);
        auto* modelTemplate = new (&m_pool) eStaticModelTemplate(nullptr);
        modelTemplate->SetMesh(cHandleT<eMesh>(mesh));
        cManager::Add(modelTemplate);
        m_objects.emplace_back(modelTemplate);
        auto* room = new (&m_pool) eRoom(nullptr);
        // The room's GUID is one half of what a lighting record is matched by, the mesh id above
        // is the other half.
        room->SetGUID(guid);
        cManager::Add(room);
        room->m_geomTemplate = cHandleT<eGeomTemplate>(modelTemplate);
        auto* model = static_cast<eStaticModel*>(eStaticModel::New(&m_pool, room));
        model->SetTemplatePointer(modelTemplate);
        // The model is not put in m_objects, so the fixture does not delete it itself and the
        // caller gets a borrowed pointer.
        room->m_pRoomGeom = model;
        m_rooms.emplace_back(room);
        auto& rooms = m_roomSet->m_roomTree.m_rooms;
        // Appends one slot: with one room listed, the size goes to 2 and the new handle lands at
        // index 1.
        rooms.SetSize(rooms.GetSize() + 1);
        rooms[rooms.GetSize() - 1] = cHandleT<eRoom>(room);
        return model;
    }

    void SetUp() override
    {
        m_roomSet = new (&m_pool) eRoomSet(nullptr);
        cManager::Add(m_roomSet);
        m_region = new (&m_pool) LitRegion;
        m_region->SetRoomSet(cHandleT<eRoomSet>(m_roomSet));
    }
    void TearDown() override
    {
        // Users go before what they use: the region, the rooms, the room set, and last the meshes,
        // templates and lighting objects.
        delete m_region;
        m_rooms.clear();
        delete m_roomSet;
        m_objects.clear();
    }

    // The lighting object read from a file, holding one record per GUID
    // and mesh id.
    eMeshInstanceDataManager* ReadLighting(const std::vector<std::pair<cGUID, uint32_t>>& records)
    {
        SceneFiles::Lighting lighting;
        // The order of the records becomes their entry index, so a test can ask for entries 0 to 3
        // in the order it passed them.
        for (const auto& [guid, meshId] : records)
        {
            SceneFiles::InstanceData entry;
            entry.guidHigh = guid.m_high;
            entry.guidLow = guid.m_low;
            entry.meshId = meshId;
            entry.rigid = {0x8410};
            lighting.entries.push_back(entry);
        }
        ObjectFileWriter w;
        SceneFiles::LightingBlock(w, lighting);
        auto* manager = new (&m_pool) eMeshInstanceDataManager(nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // pointer.
        EXPECT_TRUE(manager->Read(*Open(w), &m_pool));
        cManager::Add(manager);
        m_objects.emplace_back(manager);
        return manager;
    }

    // Declared before the owning vectors and so destroyed after them, since their objects live in
    // it.
    cDynamicMemPool m_pool{"region lighting", 1024 * 1024, 0};
    std::vector<std::unique_ptr<cBase>> m_objects;
    std::vector<std::unique_ptr<eRoom>> m_rooms;
    eRoomSet* m_roomSet = nullptr;
    LitRegion* m_region = nullptr;
};

TEST_F(RegionLighting, RoomsOfMeshesBakedPerInstanceClaimTheirRecordsAndTheRestIsDropped)
{
    const cGUID lit(0x11, 1), own(0x22, 2), unclaimed(0x33, 3);
    eStaticModel* litModel = AddRoom(lit, eMesh::kBakedPerInstance, 0x100);
    eStaticModel* ownModel = AddRoom(own, eMesh::kBakedWithMesh, 0x200);
    // Entry 0 matches in all respects. The others miss in one each: entry 1 in the bake mode of
    // its mesh, entry 2 in the GUID, entry 3 in the mesh id (0x999, where the room's mesh is
    // 0x100).
    eMeshInstanceDataManager* manager = ReadLighting({{lit, 0x100}, {own, 0x200}, {unclaimed, 0x100}, {lit, 0x999}});
    ASSERT_EQ(manager->GetNumInstanceData(), 4);
    // Noted before Reset, to be compared with the sub-handle that the model's reference holds
    // afterwards.
    const uint32_t litId = manager->GetEntry(0)->m_nSubHandle;
    m_region->SetInstanceData(cHandleT<eMeshInstanceDataManager>(manager));

    m_region->Reset(&m_pool, false);
    EXPECT_EQ(litModel->GetInstanceLighting().Get(), manager);
    EXPECT_EQ(static_cast<uint32_t>(litModel->GetInstanceLighting().GetSubHandle()), litId);
    EXPECT_TRUE(ownModel->GetInstanceLighting().GetOwnerHandle().IsEmpty()) << "a mesh with its own colours";
    ASSERT_NE(manager->GetEntry(0), nullptr) << "the claimed record stays";
    EXPECT_TRUE(manager->GetEntry(0)->m_bUsed);
    // A dropped record leaves a null in its place and the indices do not close up, so entries 2
    // and 3 can still be asked for by their old numbers.
    EXPECT_EQ(manager->GetEntry(1), nullptr) << "the record of a room whose mesh has its own colours";
    EXPECT_EQ(manager->GetEntry(2), nullptr) << "a record of no room";
    EXPECT_EQ(manager->GetEntry(3), nullptr) << "the room's record of another mesh";
    EXPECT_EQ(manager->GetSubObject(litModel->GetInstanceLighting().GetSubHandle(), 0), manager->GetEntry(0));

    // Without a lighting object the room geometry gets the empty reference.
    m_region->SetInstanceData(cHandleT<eMeshInstanceDataManager>());
    m_region->Reset(&m_pool, false);
    // The first Reset left a reference to the manager in this model, so the second has to
    // overwrite it and may not just pass the room over.
    EXPECT_EQ(litModel->GetInstanceLighting(), eMeshInstanceDataManager::tRef());
}
} // namespace
