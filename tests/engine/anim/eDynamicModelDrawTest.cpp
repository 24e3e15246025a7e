// The draw side of the dynamic model: the hand-over into its draw state,
// its occluders in the world's tree, its level of detail and what its cull
// files into the draw context.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eSkin.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eWorld.h"
#include "math/mFrustum.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
const cGUID kMaterialTypeGUID(0x5C0A2001, 0x1);

eCamera MakeCamera(const mVec3& eye, uint32_t cullType)
{
    eCamera camera;
    const eViewport viewport(0, 0, 640, 480);
    camera.SetViewport(&viewport, false);
    camera.SetFOV(60.0f, 1.0f, 1000.0f);
    mOCS frame = mOCS::Identity();
    frame.position = eye;
    camera.SetCameraToWorld(frame, true, false);
    camera.SetCullType(cullType);
    return camera;
}

// An occluder of count vertices over the unit box.
eOcclusionMesh Occluder(int count)
{
    eOcclusionMesh o;
    o.m_vertices.SetSize(count);
    o.m_boundsMin = mVec3(-1, -1, -1);
    o.m_boundsMax = mVec3(1, 1, 1);
    return o;
}

// A mesh of three nodes (root, a under the root, b under a) with two bones
// on a and b, two mesh states, two material slots (state 0: slot 0 rigid,
// slot 1 skinned and rigid; state 1: slot 0 skinned), and occluders on
// nodes a and b: state 0 has vertices in slot 0 only, state 1 in slot 1
// only. A material set of two
// materials, the first with one further layer and one empty layer; a skin
// of that set and of a set that does not resolve.
class DynamicModelDraw : public testing::Test
{
protected:
    DynamicModelDraw() : pool("dynamic model draw", 2 * 1024 * 1024, 0), objects(&pool) {}

    void SetUp() override
    {
        config.m_nMaxDrawInfos = 64;
        ASSERT_TRUE(eDrawContext::Initialize());
        // The occlusion tree's nodes come from the geom management pool.
        ASSERT_TRUE(eGeom::Initialize());
        auto* type = objects.New<eMaterialType>(kMaterialTypeGUID);
        materialTemplate = objects.New<eMaterialTemplate>();
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&pool);
        materials = objects.New<eMaterialSet>();
        first = NewMaterial();
        layer = NewMaterial();
        second = NewMaterial();
        first->m_layerMaterials.SetSize(2);
        first->m_layerMaterials[0] = cHandleT<eMaterial>(layer);
        materials->m_materials.SetSize(2);
        materials->m_materials[0] = cHandleT<eMaterial>(first);
        materials->m_materials[1] = cHandleT<eMaterial>(second);
        skin = objects.New<eSkin>();
        skin->m_materialSets.SetSize(2);
        skin->m_materialSets[0] = cHandleT<eMaterialSet>(materials);

        mesh = objects.New<eDynamicMesh>();
        const int parents[] = {-1, 0, 1};
        mesh->m_nodes.SetSize(3);
        for (int i = 0; i < 3; ++i)
        {
            mesh->m_nodes[i].m_parent = parents[i];
            mesh->m_nodes[i].m_restTransform.position = mVec3(0, 0, i == 0 ? 0.0f : 1.0f);
        }
        mesh->m_nodeOrder.SetSize(3);
        for (int i = 0; i < 3; ++i)
            mesh->m_nodeOrder[i] = i;
        mesh->m_bones.SetSize(2);
        mesh->m_bones[0].m_inverseBindTransform.position = mVec3(0, 0, -1);
        mesh->m_bones[1].m_inverseBindTransform.basis.SetAxisAngle(mVec3(0, 0, 1), 30.0f);
        mesh->m_bones[1].m_inverseBindTransform.position = mVec3(0.5f, 0, -2);
        mesh->m_nFirstSkinNode = 1;
        mesh->m_nNumStates = 2;
        mesh->SetNumMaterialGroups(2);
        mesh->m_stateHasObjects.SetSize(2);
        mesh->m_stateHasSkins.SetSize(2);
        const bool objectsIn[2][2] = {{true, true}, {false, false}};
        const bool skinsIn[2][2] = {{false, true}, {true, false}};
        for (int s = 0; s < 2; ++s)
        {
            mesh->m_stateHasObjects[s].SetSize(2);
            mesh->m_stateHasSkins[s].SetSize(2);
            for (int m = 0; m < 2; ++m)
            {
                mesh->m_stateHasObjects[s][m] = objectsIn[s][m];
                mesh->m_stateHasSkins[s][m] = skinsIn[s][m];
            }
        }
        mesh->m_nNumOccluders = 2;
        mesh->m_nFirstOccluderNode = 1;
        mesh->GetOcclusionMeshes().SetSize(2);
        mesh->GetOcclusionMeshes()[0].SetSize(2);
        mesh->GetOcclusionMeshes()[0][0] = Occluder(4);
        mesh->GetOcclusionMeshes()[0][1] = Occluder(0);
        mesh->GetOcclusionMeshes()[1].SetSize(2);
        mesh->GetOcclusionMeshes()[1][0] = Occluder(0);
        mesh->GetOcclusionMeshes()[1][1] = Occluder(3);
        mesh->AdoptDrawData(new (&pool) eDynamicMeshVisData());

        modelTemplate = objects.New<eDynamicModelTemplate>();
        modelTemplate->SetMesh(cHandleT<eMesh>(mesh));
        modelTemplate->Reset(&pool, true);

        dc = std::make_unique<eDrawContext>();
        StartPass();
    }

    void TearDown() override
    {
        for (auto& m : models)
        {
            m->RemoveFromStateChangedList();
            m->SetWorld(nullptr);
        }
        models.clear();
        dc.reset();
        objects.Clear();
        eDrawContext::Uninitialize();
    }

    eMaterial* NewMaterial()
    {
        eMaterial* material = objects.New<eMaterial>();
        material->m_template = cHandleT<eMaterialTemplate>(materialTemplate);
        return material;
    }

    // A model placed at the frame with its skin's material set (index 0 by
    // default), its pose updated and handed over.
    eDynamicModel& NewModel(const mOCS& frame, int materialSet = 0)
    {
        auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
        model.SetTemplatePointer(modelTemplate);
        model.Reset(&pool, true);
        model.ApplyLocalToWorld(frame);
        model.SetSkin(cHandleT<eSkin>(skin), materialSet, -1, -1);
        model.Update(cTimeValue(0), cTimeValue(0));
        model.CopyUpdateToDrawState();
        return model;
    }

    void StartPass()
    {
        dc->Reset(0xFFFF, 0);
        group = dc->GetInfoGroup(0);
        group->m_materialTypeGUID = kMaterialTypeGUID;
        group->m_nPassIndex = 0;
        group->m_pInfos = nullptr;
        dc->SetCullGroups(&group, 1);
    }

    // (material, vertex format, user word) of each record.
    using Record = std::tuple<const eMaterial*, int, uint32_t>;
    std::multiset<Record> Records() const
    {
        std::multiset<Record> out;
        for (const eDrawContext::eInfo* info = group->m_pInfos; info; info = info->m_pNext)
            out.insert({info->m_pMaterial, info->m_nVertexFormat, info->m_nTieBreak});
        return out;
    }

    void Cull(const eDynamicModel& model, const eCamera& camera, unsigned pass)
    {
        const mFrustum frustum{};
        const eViewport viewport(0, 0, 640, 480);
        model.Cull(*dc, camera, pass, viewport, frustum, 0, 0);
    }

    eConfigWii config;
    cDynamicMemPool pool;
    RegisteredObjects objects;
    eMaterialTemplate* materialTemplate = nullptr;
    eMaterialSet* materials = nullptr;
    eMaterial* first = nullptr;
    eMaterial* layer = nullptr;
    eMaterial* second = nullptr;
    eSkin* skin = nullptr;
    eDynamicMesh* mesh = nullptr;
    eDynamicModelTemplate* modelTemplate = nullptr;
    std::unique_ptr<eDrawContext> dc;
    eDrawContext::eInfoGroup* group = nullptr;
    std::vector<std::unique_ptr<eDynamicModel>> models;
};

TEST_F(DynamicModelDraw, TheHandOverCopiesThePose)
{
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(4, 5, 6);
    eDynamicModel& model = NewModel(frame);
    const eDynamicModel::eDynamicModelDrawState& draw = model.GetDynamicModelDrawState();
    const eDynamicModel::eDynamicModelUpdateState& update = model.GetDynamicModelUpdateState();
    ASSERT_EQ(draw.m_nodeFrames.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(draw.m_nodeFrames[i], update.m_nodeFrames[i]) << i;
    EXPECT_EQ(draw.m_nodeFrames[2].position, mVec3(4, 5, 8));
    EXPECT_EQ(draw.m_materialSet.Get(), materials);
    EXPECT_EQ(draw.m_skin.Get(), skin);
    EXPECT_EQ(draw.m_ambientColor, update.m_ambientColor);
    EXPECT_TRUE(model.IsValid());
}

TEST_F(DynamicModelDraw, TheCullFilesRecordsPerSlotAndLayer)
{
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(0, 10, 0);
    eDynamicModel& model = NewModel(frame);
    const eCamera camera = MakeCamera(mVec3::Zero(), 0x1);
    const uint32_t before = eVideo::s_nDynamicModels;
    Cull(model, camera, 7);
    const int level = model.CalcLODLevel(camera.GetFOVDistanceTo(frame.position));
    const uint32_t top = static_cast<uint32_t>(level) << 30;
    // State 0: slot 0 rigid (with its further layer), slot 1 rigid and
    // skinned; the empty layer adds nothing.
    const std::multiset<Record> expected = {
        {first, 1, 0 | top}, {layer, 1, 0 | top}, {second, 1, 1 | top}, {second, 2, 1 | top}};
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(eVideo::s_nDynamicModels, before + 1);
    for (const eDrawContext::eInfo* info = group->m_pInfos; info; info = info->m_pNext)
    {
        EXPECT_EQ(info->m_pGeom, &model);
        EXPECT_FLOAT_EQ(info->m_fDepth, 10.0f);
    }

    // The same pass again adds nothing; a new one adds the same again.
    Cull(model, camera, 7);
    EXPECT_EQ(Records().size(), 4u);
    Cull(model, camera, 8);
    EXPECT_EQ(Records().size(), 8u);

    // The forced level shows in the word.
    StartPass();
    eDrawContext::s_bDefaultEnableForceLOD = true;
    eDrawContext::s_nDefaultForceLOD = 2;
    dc->SetDefaults();
    eDrawContext::s_bDefaultEnableForceLOD = false;
    eDrawContext::s_nDefaultForceLOD = 0;
    Cull(model, camera, 9);
    for (const Record& r : Records())
        EXPECT_EQ(std::get<2>(r) >> 30, 2u);
}

TEST_F(DynamicModelDraw, WhatTheCullLeavesOut)
{
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(0, 10, 0);
    struct Case
    {
        const char* what;
        uint32_t cullType;
        std::function<void(eDynamicModel&)> change;
        size_t records;
    };
    const Case cases[] = {
        {"a plain view", 0x1, [](eDynamicModel&) {}, 4},
        {"an unresolved material set", 0x1, [&](eDynamicModel& m) { m.SetSkin(cHandleT<eSkin>(skin), 1, -1, -1); }, 0},
        {"a drawn state past the mesh's", 0x1, [&](eDynamicModel&) { mesh->m_nNumStates = 0; }, 0},
        {"a shadow pass of a mesh that casts none", 0x10,
         [&](eDynamicModel&) { mesh->m_bInCullType10Views = false; }, 0},
        {"a shadow pass of a mesh kept out of shadows", 0x8,
         [&](eDynamicModel&) { mesh->m_bOutOfCullType08Views = true; }, 0},
        {"a shadow pass of a casting mesh", 0x10, [](eDynamicModel&) {}, 4},
        {"an extra view without the template's flag", 0x2,
         [&](eDynamicModel&) { modelTemplate->m_bExtraCullFlag = false; }, 0},
    };
    unsigned pass = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eDynamicModel& model = NewModel(frame);
        c.change(model);
        model.CopyUpdateToDrawState();
        StartPass();
        Cull(model, MakeCamera(mVec3::Zero(), c.cullType), ++pass);
        EXPECT_EQ(Records().size(), c.records);
        mesh->m_nNumStates = 2;
        mesh->m_bInCullType10Views = true;
        mesh->m_bOutOfCullType08Views = false;
        modelTemplate->m_bExtraCullFlag = true;
    }
}

TEST_F(DynamicModelDraw, BoneMatricesAreRelativeToTheModel)
{
    mOCS frame = mOCS::Identity();
    frame.basis.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
    frame.position = mVec3(3, -2, 1);
    eDynamicModel& model = NewModel(frame);
    Cull(model, MakeCamera(mVec3::Zero(), 0x1), 1);
    const cArray<mMatrix4>& bones = model.GetDynamicModelDrawState().m_boneMatrices;
    ASSERT_EQ(bones.GetSize(), 2);
    const cArray<mOCS>& nodes = model.GetDynamicModelDrawState().m_nodeFrames;
    mOCS inverse;
    inverse.Inverse(frame);
    for (int b = 0; b < 2; ++b)
    {
        // Bind, then the node, then back into the model.
        mOCS expected;
        mOCS world;
        world.Xform(mesh->m_bones[b].m_inverseBindTransform, nodes[1 + b]);
        expected.Xform(world, inverse);
        const mMatrix4 m(expected);
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_NEAR(bones[b].row[r].x, m.row[r].x, 1e-5f) << b << r;
            EXPECT_NEAR(bones[b].row[r].y, m.row[r].y, 1e-5f) << b << r;
            EXPECT_NEAR(bones[b].row[r].z, m.row[r].z, 1e-5f) << b << r;
            EXPECT_NEAR(bones[b].row[r].w, m.row[r].w, 1e-5f) << b << r;
        }
    }
    // Bone 0 under node a, one unit up the model, undoes its bind offset.
    EXPECT_NEAR(bones[0].row[3].z, 0.0f, 1e-5f);
}

TEST_F(DynamicModelDraw, LevelOfDetail)
{
    eDynamicModel& model = NewModel(mOCS::Identity());
    mesh->m_fLODScale = 2.0f;
    mesh->m_fLODValue = 3.0f;
    config.m_fLodMinDistance = 5.0f;
    config.m_fLodDistanceScale = 0.5f;
    struct Case
    {
        const char* what;
        bool own;
        std::vector<float> meshDistances;
        std::vector<float> configDistances;
        float distance;
        int level;
    };
    // Scale 2 x 0.5 = 1.
    const Case cases[] = {
        {"below the start distance", true, {1, 2, 3}, {}, 4.9f, 0},
        {"the mesh's own distances", true, {10, 20, 30}, {}, 15.0f, 1},
        {"past the mesh's last", true, {10, 20, 30}, {}, 30.0f, 3},
        {"missing mesh distances", true, {10}, {}, 8999.0f, 1},
        {"the configuration's times the multiplier", false, {}, {10, 20, 30}, 59.0f, 1},
        {"the configuration's, at its last", false, {}, {10, 20, 30}, 90.0f, 3},
        {"no distances anywhere", false, {}, {}, 8999.0f, 0},
        {"no distances, far", false, {}, {}, 9000.0f, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mesh->m_bOwnLODDistances = c.own;
        mesh->m_lodDistances.SetSize(static_cast<int>(c.meshDistances.size()));
        for (size_t i = 0; i < c.meshDistances.size(); ++i)
            mesh->m_lodDistances[static_cast<int>(i)] = c.meshDistances[i];
        config.m_lodDistances.SetSize(static_cast<int>(c.configDistances.size()));
        for (size_t i = 0; i < c.configDistances.size(); ++i)
            config.m_lodDistances[static_cast<int>(i)] = c.configDistances[i];
        EXPECT_EQ(model.CalcLODLevel(c.distance), c.level);
    }
    // A scale of 2 doubles every threshold; without drawing data the level
    // is 0.
    config.m_fLodDistanceScale = 1.0f;
    EXPECT_EQ(model.CalcLODLevel(8999.0f * 2.0f), 0);
    mesh->PlatformFree();
    EXPECT_EQ(model.CalcLODLevel(1e6f), 0);
}

TEST_F(DynamicModelDraw, OccludersFollowActivityAndMeshState)
{
    eWorld world;
    eOcclusionAABBTree& tree = world.GetOcclusionTree();
    eDynamicModel& model = NewModel(mOCS::Identity());
    model.SetWorld(&world);
    const auto held = [&] {
        std::vector<int> slots;
        for (int i = 0; i < 3; ++i)
            if (tree.Contains(eOcclusionAABBObject(&model, i)))
                slots.push_back(i);
        return slots;
    };
    // Active: state 0's slot with vertices.
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    model.CopyUpdateToDrawState();
    EXPECT_EQ(held(), (std::vector<int>{0}));
    mBox box;
    model.GetOccluderVolume(0, &box);
    EXPECT_EQ(box.max, mVec3(1, 1, 2)); // around node a, one unit up

    // A mesh-state change swaps the slots of the old state for the new.
    model.SetMeshState(1);
    model.Update(cTimeValue(0), cTimeValue(0));
    model.CopyUpdateToDrawState();
    EXPECT_EQ(model.GetDynamicModelDrawState().m_nMeshState, 1);
    EXPECT_EQ(held(), (std::vector<int>{1}));
    model.GetOccluderVolume(1, &box);
    EXPECT_EQ(box.max, mVec3(1, 1, 3)); // around node b

    // Inactive: gone.
    model.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    model.CopyUpdateToDrawState();
    EXPECT_TRUE(held().empty());
    EXPECT_EQ(tree.GetCount(), 0);

    // Without a mesh every slot a model may have left goes.
    tree.AddObject(eOcclusionAABBObject(&model, 124), false);
    tree.AddObject(eOcclusionAABBObject(&model, 3), false);
    modelTemplate->SetMesh(cHandleT<eMesh>());
    model.RemoveOccluders();
    EXPECT_EQ(tree.GetCount(), 0);
    modelTemplate->SetMesh(cHandleT<eMesh>(mesh));

    // A model taken out of its world takes its occluders out of that
    // world's tree, though the hand-over forgets the world.
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    model.CopyUpdateToDrawState();
    ASSERT_EQ(tree.GetCount(), 1);
    model.TakeOutOfWorld();
    model.CopyUpdateToDrawState();
    EXPECT_EQ(model.GetWorld(), nullptr);
    EXPECT_EQ(tree.GetCount(), 0);
    model.SetWorld(&world);
    model.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    model.CopyUpdateToDrawState();

    // A model that goes while active takes its occluders with it.
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    model.CopyUpdateToDrawState();
    ASSERT_EQ(tree.GetCount(), 1);
    model.RemoveFromStateChangedList();
    models.clear();
    EXPECT_EQ(tree.GetCount(), 0);
}

// Taking a model out of its world takes its occluders out of the world's
// tree at once, not at the next hand-over: the world may go first (a map
// that ends, a region that unloads), and nothing may still name the model.
TEST_F(DynamicModelDraw, AModelTakenOutOfItsWorldLeavesItsOcclusionTreeAtOnce)
{
    for (const bool destroyFirst : {false, true})
    {
        SCOPED_TRACE(destroyFirst ? "destroyed before the hand-over" : "handed over, then destroyed");
        auto world = std::make_unique<eWorld>();
        eOcclusionAABBTree& tree = world->GetOcclusionTree();
        eDynamicModel& model = NewModel(mOCS::Identity());
        model.SetWorld(world.get());
        model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        model.CopyUpdateToDrawState();
        ASSERT_EQ(tree.GetCount(), 1);
        model.TakeOutOfWorld();
        EXPECT_EQ(tree.GetCount(), 0) << "before any hand-over";
        if (destroyFirst)
        {
            models.clear();
            EXPECT_EQ(tree.GetCount(), 0);
            world->CleanGeomStateChangedList();
        }
        else
        {
            world->CleanGeomStateChangedList();
            EXPECT_EQ(model.GetWorld(), nullptr);
            world.reset();
            models.clear();
        }
    }
}
} // namespace
