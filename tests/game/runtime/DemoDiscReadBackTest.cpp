// The demo disc read back through the runtime's own readers: the game and
// its loading screens, the renderer configuration, then the map through the loader, which brings in the
// initial regions with their room sets, rooms, portals and hulls.
#include "core/cManager.h"
#include "core/dcast.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationController.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/material/eSkin.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/script/gcStateMachine.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eTextureMap.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eSky.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGroup.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "game/runtime/gcStaticInstance.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/save/gcReplicationVisitor.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/DemoScene.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoJoining.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

namespace DemoDiscReadBackTestNs
{
class DemoDiscReadBack : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (const DemoFile& file : DemoDiscFiles())
            m_disc.Write(file.path, file.bytes);
    }
};

TEST_F(DemoDiscReadBack, TheGameAndItsLoadingScreensRead)
{
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    EXPECT_FALSE(game->DidLoadFail());
    ASSERT_EQ(game->GetMaps().GetSize(), 1);
    EXPECT_EQ(game->GetMaps()[0], kDemoMap);
    EXPECT_EQ(game->GetStartMap(), kDemoMap);
    EXPECT_EQ(game->GetDefaultLoadingScreen(), kDemoGameScreen);
    ASSERT_EQ(game->GetMapLoadingScreens().GetSize(), 1);
    EXPECT_EQ(game->GetMapLoadingScreens()[0], kDemoMapScreen);
    // Of its events the game fills three: the players' joining one (a
    // joining player's guest, DemoJoining.h), the player-assigned one (a
    // guest's camera follows its figure, DemoJoining.h) and the failed
    // network game's (DemoConnection.h).
    for (int e = 0; e < gcGame::kNumEvents; ++e)
        EXPECT_EQ(game->GetEvent(e).IsEmpty(), e != gcGame::kOnPlayerJoining && e != gcGame::kOnPlayerAssigned &&
                                                   e != gcGame::kOnConnectionError)
            << gcGame::GetEventName(e);

    for (const cGUID& guid : {kDemoGameScreen, kDemoMapScreen})
    {
        gcLoadingScreen* screen = gcLoadingScreen::Create(&m_pool, game);
        ASSERT_NE(screen, nullptr);
        screen->SetGUID(guid);
        EXPECT_TRUE(screen->Load()) << guid.m_low;
        EXPECT_TRUE(screen->GetStartedEvent().IsEmpty());
        delete screen;
    }
}

TEST_F(DemoDiscReadBack, TheRendererConfigurationBringsInItsPassAndTheRendererTheViewsDrawThrough)
{
    // The renderer is made current without bringing it up on the console.
    const auto savedCallback = eDrawContext::s_pOnRendererChanged;
    eDrawContext::s_pOnRendererChanged = nullptr;
    eDrawContext::s_hCurrentRenderer.Empty();
    ASSERT_TRUE(eRendererConfig::Initialize());
    EXPECT_TRUE(eRendererConfig::IsLoaded()) << "no error line at start-up";
    const eRendererConfig* config = eRendererConfig::Get();
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->m_bOcclusionEnabled);
    // The geometry's pass, then the lights'.
    ASSERT_EQ(config->m_renderPasses.GetSize(), 2);
    const cGUID passGuids[2] = {kDemoRenderPass, kDemoLightPass};
    const eRenderPass* passes[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        passes[i] = config->m_renderPasses[i].Get();
        ASSERT_NE(passes[i], nullptr) << "loaded from its own file";
        EXPECT_EQ(passes[i]->GetGUID(), passGuids[i]);
        EXPECT_EQ(passes[i]->m_nIndex, i);
    }
    EXPECT_EQ(config->m_defaultRenderPass.Get(), passes[0]);
    ASSERT_EQ(config->m_renderers.GetSize(), 1);
    const eRenderer* renderer = config->m_renderers[0].Get();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetGUID(), kDemoRenderer);
    EXPECT_EQ(config->m_defaultRenderer.Get(), renderer);
    EXPECT_EQ(eDrawContext::s_hCurrentRenderer.Get(), renderer) << "the views of the map draw through it";
    // A bin of each pass: the first draws the records of the geometry's
    // material type, the second those of the lights' mask material; each
    // type loaded from its own file.
    ASSERT_EQ(renderer->m_steps.GetSize(), 2);
    const cGUID typeGuids[2] = {kDemoMaterialType, kDemoLightMaterialType};
    for (int i = 0; i < 2; ++i)
    {
        const eRenderEntry* step = renderer->m_steps[i];
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(step->IsA(eRenderBin::Type()));
        const auto* bin = static_cast<const eRenderBin*>(step);
        EXPECT_EQ(bin->m_renderPass.Get(), passes[i]);
        const eMaterialType* type = bin->m_materialType.Get();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetGUID(), typeGuids[i]);
        EXPECT_FALSE(type->DidLoadFail());
    }

    // The renderer's light set: the light-quad material in the omni slots,
    // plain and attenuated, the mask material in the dynamic lights' mask
    // slot; each material of the light material template, whose type the
    // light pass's bin draws.
    const eRendererLightSet* lightSet = renderer->m_lightSet.Get();
    ASSERT_NE(lightSet, nullptr);
    EXPECT_EQ(lightSet->GetGUID(), kDemoLightSet);
    const std::vector<cGUID> slots = DemoLightSetSlots();
    for (int i = 0; i < eRendererLightSet::kNumSlots; ++i)
    {
        SCOPED_TRACE(i);
        const eMaterial* material = lightSet->GetSlot(i).Get();
        if (slots[static_cast<size_t>(i)] == cGUID())
        {
            EXPECT_EQ(material, nullptr);
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetGUID(), slots[static_cast<size_t>(i)]);
        ASSERT_NE(material->m_template.Get(), nullptr);
        EXPECT_EQ(material->m_template.Get()->GetGUID(), kDemoLightMaterialTemplate);
        ASSERT_NE(material->m_pPlatformData, nullptr);
    }
    const eMaterial* quad = lightSet->GetSlot(0).Get();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->m_pPlatformData->m_color, eColor(kDemoLightTint));
    ASSERT_NE(quad->m_renderState.Get(), nullptr);
    EXPECT_EQ(quad->m_renderState.Get()->m_eBlendMode, eMaterialRenderState::kBlendAdditive);
    const eMaterial* mask = lightSet->GetSlot(eRendererLightSet::kMask).Get();
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(mask->m_renderState.Get(), nullptr);
    EXPECT_TRUE(mask->m_renderState.Get()->m_nFlags & eMaterialRenderState::kFlagNoColorWrite);
    // The three light-pass layers add what they draw.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const eMaterialLayer* layer = config->m_lightMaterialLayers[i].Get();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetGUID(), kDemoLightLayers[i]);
        ASSERT_NE(layer->m_renderState.Get(), nullptr);
        EXPECT_EQ(layer->m_renderState.Get()->m_eBlendMode, eMaterialRenderState::kBlendAdditive);
        EXPECT_EQ(layer->m_renderState.Get()->m_nDepthFunc, eMaterialRenderState::kDepthOff);
    }
    eRendererConfig::Uninitialize();
    eDrawContext::s_hCurrentRenderer.Empty();
    eDrawContext::s_pOnRendererChanged = savedCallback;
}

TEST_F(DemoDiscReadBack, TheMapBringsInBothRegionsWithTheirRooms)
{
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kDemoMap, cGUID());
    ASSERT_FALSE(loader.HasFailed());
    gcMap* map = loader.TakeMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetRegionPreset(), static_cast<gcConfig::gcMapRegionPreset>(kDemoRegionPreset));
    EXPECT_EQ(map->GetInitialRegionSet(), kDemoRegionSetId);
    ASSERT_EQ(map->GetRegionSetGroups().GetSize(), 1);
    EXPECT_STREQ(map->GetRegionSetGroups()[0]->GetName(), "Main");
    const gcRegionSet* set = map->GetRegionSet(0, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetId(), kDemoRegionSetId);

    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        SCOPED_TRACE(slot);
        const gcRegion* region = map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->GetGUID(), kDemoRegions[slot]);
        const eRoomSet* rooms = region->GetRoomSet().Get();
        ASSERT_NE(rooms, nullptr);
        EXPECT_FALSE(rooms->DidLoadFail());
        EXPECT_EQ(rooms->GetGUID(), kDemoRoomSets[slot]);
        ASSERT_EQ(rooms->m_roomTree.m_rooms.GetSize(), 2);
        ASSERT_EQ(rooms->m_portals.GetSize(), 2);
        EXPECT_EQ(rooms->m_portals[1]->GetGUID(), kDemoPortals[2]) << "the portal between the sets";
        for (int i = 0; i < 2; ++i)
        {
            const int index = 2 * slot + i;
            const eRoom* room = rooms->m_roomTree.m_rooms[i].Get();
            ASSERT_NE(room, nullptr);
            EXPECT_FALSE(room->DidLoadFail());
            EXPECT_EQ(room->GetGUID(), kDemoRooms[index]);
            ASSERT_NE(room->m_pHull, nullptr);
            EXPECT_EQ(room->m_pHull->GetNumPlanes(), 6);
            // The hull holds the room's inside as empty space, and the set
            // finds the room by a point in it.
            const LevelFiles::Room spec = DemoRoom(index);
            const mVec3 centre((spec.min[0] + spec.max[0]) / 2, (spec.min[1] + spec.max[1]) / 2,
                               (spec.min[2] + spec.max[2]) / 2);
            EXPECT_TRUE(room->m_pHull->IsPointInEmpty(centre));
            EXPECT_EQ(rooms->m_roomTree.Contains(centre), room->GetHandleValue());
            ASSERT_EQ(room->GetNumPortals(), static_cast<int>(spec.portals.size()));
            for (int p = 0; p < room->GetNumPortals(); ++p)
            {
                const ePortal* portal = room->m_portals[p].Get();
                ASSERT_NE(portal, nullptr);
                EXPECT_FALSE(portal->DidLoadFail());
                EXPECT_EQ(portal->GetGUID(), spec.portals[static_cast<size_t>(p)]);
                EXPECT_EQ(room->IsBackOf(p), spec.sides[static_cast<size_t>(p)] == 1);
                EXPECT_FLOAT_EQ(portal->m_fWidth, kDemoRoomMax[0] - kDemoRoomMin[0]);
            }
        }
        // Each placed box and ramp: a static model of its template, whose
        // mesh came from its own file, where the placement puts it.
        const std::vector<DemoPlacement> placements = DemoPlacements(slot);
        ASSERT_EQ(placements.size(), 2u * kDemoPlacementsPerRoom);
        for (const DemoPlacement& placement : placements)
        {
            SCOPED_TRACE(placement.guid.m_low);
            const auto* instance = static_cast<const gcStaticInstance*>(
                region->FindObject(gcStaticInstance::Type(), placement.guid, false));
            ASSERT_NE(instance, nullptr);
            const auto* model = static_cast<eStaticModelTemplate*>(instance->GetTemplate().Get());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->GetGUID(), kDemoModelTemplates[placement.mesh]);
            ASSERT_NE(instance->GetGeom(), nullptr);
            ASSERT_TRUE(instance->GetGeom()->IsA(eStaticModel::Type()));
            auto* geom = static_cast<eStaticModel*>(instance->GetGeom());
            const eStaticMesh* mesh = geom->GetStaticMesh();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetGUID(), kDemoMeshes[placement.mesh]);
            EXPECT_EQ(mesh->GetMeshId(), kDemoMeshIds[placement.mesh]);
            EXPECT_EQ(mesh->GetBakeMode(), placement.mesh == kDemoBox ? eMesh::kBakedPerInstance : eMesh::kBakedWithMesh);
            EXPECT_NE(mesh->GetVisData(), nullptr) << "the console block with its display lists";
            // It collides as it is drawn: a box's six faces, two triangles each.
            ASSERT_NE(mesh->GetCollisionMeshShape(), nullptr) << "the console block's collision shape";
            if (placement.mesh == kDemoBox)
            {
                EXPECT_EQ(mesh->GetCollisionMeshShape()->m_triangles.GetSize(), 12);
            }
            const mVec3& at = geom->GetLocalToWorld().position;
            EXPECT_FLOAT_EQ(at.x, placement.position[0]);
            EXPECT_FLOAT_EQ(at.y, placement.position[1]);
            EXPECT_FLOAT_EQ(at.z, placement.position[2]);
            // A box is coloured by its record in the region's lighting
            // object, which the region's clean-up kept.
            const eMeshInstanceDataManager::tRef& lighting = geom->GetInstanceLighting();
            const eMeshInstanceDataManager* manager = lighting.Get();
            if (placement.mesh != kDemoBox)
            {
                EXPECT_EQ(manager, nullptr);
                continue;
            }
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->GetGUID(), kDemoLighting[slot]);
            EXPECT_EQ(region->GetInstanceData().Get(), manager);
            const eMeshInstanceData* record = manager->GetSubObject(lighting.GetSubHandle(), 0);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_instanceGuid, placement.guid);
            EXPECT_EQ(record->m_nMeshId, kDemoMeshIds[kDemoBox]);
            ASSERT_NE(record->GetColors(), nullptr);
            EXPECT_GE(record->GetColors()->m_nRigid, mesh->GetVisData()->m_nColors);
        }
    }
    delete map;
}

class DemoDiscView : public GamePhaseFixture
{
};

// The world box of a static model's item (its placement has no rotation or
// scale).
mBox ItemBox(const eStaticModel& model, int item)
{
    const mBox& local = model.GetStaticMesh()->GetVisTree().m_itemBoxes[item];
    const mVec3& at = model.GetGeomDrawState().m_localToWorld.position;
    return mBox(mVec3(local.min.x + at.x, local.min.y + at.y, local.min.z + at.z),
                mVec3(local.max.x + at.x, local.max.y + at.y, local.max.z + at.z));
}

TEST_F(DemoDiscView, ACameraAtTheResetPoseFilesOneRecordForEveryItemInViewOfEveryModelAndFloorAndEveryLight)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();
    eCamera camera; // the reset pose: the origin, looking along +y, the configuration's field of view
    eDrawContext dc;
    dc.SetDefaults();
    std::map<const eGeom*, int> records;
    const int filedRecords = scene.View(dc, camera, false, &records);

    // Every model draws with the demo's materials, the plain one and the one
    // of the tile texture, whose template is of the type the renderer's bin
    // draws.
    const auto check = [&](const eStaticModel* model, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(model, nullptr);
        const eStaticMesh* mesh = model->GetStaticMesh();
        ASSERT_NE(mesh, nullptr);
        const auto* modelTemplate = static_cast<const eStaticModelTemplate*>(model->GetTemplate());
        const eMaterialSet* set = modelTemplate->ResolveMaterialSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->m_materials.GetSize(), 2);
        const cGUID guids[2] = {kDemoGeometryMaterial, kDemoTexturedMaterial};
        for (int i = 0; i < 2; ++i)
        {
            const eMaterial* material = set->m_materials[i].Get();
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->GetGUID(), guids[i]);
            const eMaterialTemplate* materialTemplate = material->m_template.Get();
            ASSERT_NE(materialTemplate, nullptr);
            EXPECT_EQ(materialTemplate->GetGUID(), kDemoMaterialTemplate);
            ASSERT_NE(materialTemplate->m_materialType.Get(), nullptr);
            EXPECT_EQ(materialTemplate->m_materialType.Get()->GetGUID(), kDemoMaterialType);
        }
        const eMaterial* tiled = set->m_materials[kDemoTexturedMaterialIndex].Get();
        ASSERT_NE(tiled->m_pPlatformData, nullptr);
        const eTexture* tiles = tiled->m_pPlatformData->m_texture.Get();
        ASSERT_NE(tiles, nullptr);
        EXPECT_EQ(tiles->GetGUID(), kDemoTileTexture);
        ASSERT_TRUE(tiles->IsA(eTextureMap::Type()));
        EXPECT_EQ(static_cast<const eTextureMap*>(tiles)->m_nStorageKind, eTextureMap::kStorageRGBA8);
        int inView = 0;
        for (int item = 0; item < mesh->GetVisTree().m_items.GetSize(); ++item)
            inView += camera.GetWorldFrustum().Clip(ItemBox(*model, item), 0x40) != 0 ? 1 : 0;
        const auto found = records.find(model);
        EXPECT_EQ(found == records.end() ? 0 : found->second, inView);
    };
    int models = 0;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const gcRegion* region = map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        for (const DemoPlacement& placement : DemoPlacements(slot))
        {
            const auto* instance = static_cast<const gcStaticInstance*>(
                region->FindObject(gcStaticInstance::Type(), placement.guid, false));
            ASSERT_NE(instance, nullptr);
            check(static_cast<const eStaticModel*>(instance->GetGeom()), placement.mesh == kDemoBox ? "box" : "ramp");
            ++models;
        }
        // The opening's walls (DemoOpening.h) stand in the same region.
        if (slot == kDemoOpeningRegion)
            for (const DemoWall& wall : kDemoWalls)
            {
                const auto* instance = static_cast<const gcStaticInstance*>(
                    region->FindObject(gcStaticInstance::Type(), wall.guid, false));
                ASSERT_NE(instance, nullptr);
                check(static_cast<const eStaticModel*>(instance->GetGeom()), "wall");
                ++models;
            }
        // So do the rooms' walls of the region.
        for (const DemoWall& wall : DemoRoomWalls(slot))
        {
            const auto* instance = static_cast<const gcStaticInstance*>(
                region->FindObject(gcStaticInstance::Type(), wall.guid, false));
            ASSERT_NE(instance, nullptr);
            check(static_cast<const eStaticModel*>(instance->GetGeom()), "room wall");
            ++models;
        }
        // Each room's floor slab is its geometry, coloured by its record in
        // the region's lighting object (found by the room's GUID and the
        // floor mesh's id), which the region's clean-up kept.
        const eRoomSet* rooms = region->GetRoomSet().Get();
        ASSERT_NE(rooms, nullptr);
        for (int i = 0; i < rooms->m_roomTree.m_rooms.GetSize(); ++i)
        {
            const eRoom* room = rooms->m_roomTree.m_rooms[i].Get();
            ASSERT_NE(room, nullptr);
            ASSERT_NE(room->m_pRoomGeom, nullptr);
            ASSERT_TRUE(room->m_pRoomGeom->IsA(eStaticModel::Type()));
            const auto* floor = static_cast<const eStaticModel*>(room->m_pRoomGeom);
            EXPECT_EQ(floor->GetStaticMesh()->GetGUID(), kDemoMeshes[kDemoFloor]);
            ASSERT_NE(floor->GetStaticMesh()->GetCollisionMeshShape(), nullptr);
            EXPECT_EQ(floor->GetStaticMesh()->GetCollisionMeshShape()->m_triangles.GetSize(), 2);
            const eMeshInstanceDataManager::tRef& lighting = floor->GetInstanceLighting();
            ASSERT_NE(lighting.Get(), nullptr);
            EXPECT_EQ(lighting.Get()->GetGUID(), kDemoLighting[slot]);
            const eMeshInstanceData* record = lighting.Get()->GetSubObject(lighting.GetSubHandle(), 0);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_instanceGuid, room->GetGUID());
            EXPECT_EQ(record->m_nMeshId, kDemoMeshIds[kDemoFloor]);
            check(floor, "floor");
            ++models;
        }
    }
    // Each placed light in view files one record, into the light pass's
    // bin: the light in the first room does.
    int lights = 0;
    int lightsInView = 0;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const eMeshInstanceDataManager* lighting = map->GetRegionInSlot(slot)->GetInstanceData().Get();
        ASSERT_NE(lighting, nullptr);
        const cGroup* group = lighting->GetOwnGroup(eLightInstance::Type());
        ASSERT_NE(group, nullptr);
        for (const DemoLight& placement : DemoLights(slot))
        {
            SCOPED_TRACE(placement.guid.m_low);
            const auto* light = static_cast<const eLightInstance*>(group->FindObject(placement.guid));
            ASSERT_NE(light, nullptr);
            const eLight* geom = light->GetLight();
            ASSERT_NE(geom, nullptr);
            const mSphere& sphere = geom->GetGeomDrawState().m_worldVisVolume;
            const mBox reach(mVec3(sphere.x - sphere.radius, sphere.y - sphere.radius, sphere.z - sphere.radius),
                             mVec3(sphere.x + sphere.radius, sphere.y + sphere.radius, sphere.z + sphere.radius));
            const int inView = camera.GetWorldFrustum().Clip(reach, 0x40) != 0 ? 1 : 0;
            const auto found = records.find(geom);
            EXPECT_EQ(found == records.end() ? 0 : found->second, inView);
            lightsInView += inView;
            ++lights;
            if (slot == 0 && placement.guid == DemoLights(0)[0].guid)
            {
                EXPECT_EQ(inView, 1) << "the first room's light";
            }
        }
    }
    EXPECT_GT(lightsInView, 0);

    // Nothing else files records, and the first room's models are all in
    // view.
    int sum = 0;
    for (const auto& [geom, count] : records)
        sum += count;
    EXPECT_EQ(sum, filedRecords);
    EXPECT_LE(static_cast<int>(records.size()), models + lights);
    const auto first = DemoPlacements(0);
    for (const DemoPlacement& placement : first)
    {
        const auto* instance = static_cast<const gcStaticInstance*>(
            map->GetRegionInSlot(0)->FindObject(gcStaticInstance::Type(), placement.guid, false));
        EXPECT_GT(records.count(instance->GetGeom()), 0u) << placement.guid.m_low;
    }

    // The map's environment names the sky, built from the inward box as a
    // viewer-centred model. It reaches a view only when the camera is given
    // it: then it files its records too, and the rest stays as it was.
    const eEnvironment* environment = map->GetEnvironment().Get();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->GetGUID(), kDemoEnvironment);
    const cObject* skyObject = environment->m_sky.Get();
    ASSERT_NE(skyObject, nullptr);
    ASSERT_TRUE(skyObject->IsA(eSky::Type()));
    EXPECT_EQ(skyObject->GetGUID(), kDemoSky);
    const eGeom* skyGeom = static_cast<const eSky*>(skyObject)->GetSkyGeom();
    ASSERT_NE(skyGeom, nullptr);
    ASSERT_TRUE(skyGeom->IsA(eStaticModel::Type()));
    const auto* skyModel = static_cast<const eStaticModel*>(skyGeom);
    EXPECT_EQ(skyModel->GetStaticMesh()->GetGUID(), kDemoMeshes[kDemoSkyBox]);
    EXPECT_TRUE(skyModel->GetGeomDrawState().m_nGeomFlags & eGeom::kFlagViewerCentred);
    EXPECT_EQ(skyModel->GetStaticMesh()->GetCollisionMeshShape(), nullptr) << "nothing collides with the sky";
    EXPECT_EQ(records.count(skyGeom), 0u) << "no sky without the camera's";
    eCamera withSky;
    withSky.SetSky(environment->m_sky);
    std::map<const eGeom*, int> skyRecords;
    scene.View(dc, withSky, false, &skyRecords);
    EXPECT_EQ(skyRecords[skyGeom], skyModel->GetStaticMesh()->GetVisTree().m_items.GetSize());
    skyRecords.erase(skyGeom);
    EXPECT_EQ(skyRecords, records);
}
// The network game and the saves name an entity, and the template of one
// they spawn, by key (GUID high half XOR low half), and a key finds the first
// object that has it: each of the demo's entities, and each template of
// them, must be the object its own key finds, or a peer's update of it
// lands nowhere (or on another object) and a guest sees it stand still.
TEST_F(DemoDiscView, EveryEntityAndEntityTemplateIsWhatItsKeyFinds)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    int entities = 0;
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
    {
        ++entities;
        EXPECT_EQ(cManager::Find(entity->GetKey()), entity) << entity->GetName();
        const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
        ASSERT_NE(entityTemplate, nullptr) << entity->GetName();
        EXPECT_EQ(cManager::Find(entityTemplate->GetKey()), entityTemplate) << entityTemplate->GetName();
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
    EXPECT_GE(entities, 10);
    // The template a joining player's guest is spawned from travels by key.
    const cObject* guest = cManager::Find(gcEntityTemplate::Type(), kDemoGuestTemplate);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(cManager::Find(guest->GetKey()), guest);
}

// The second region's entity group holds both placed entities, each with
// the template from its own file; with the map in the world they are on the
// ring of all entities (beside the first region's figure and falling boxes),
// in the map's world, where the disc puts them, and still inactive (their
// template has no machine to activate them).
TEST_F(DemoDiscView, ThePlacedEntitiesEnterTheWorldInactive)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const gcRegion* region = map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        const cGroup* group = region->GetOwnGroup(gcEntity::Type());
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsA(gcEntityGroup::Type()));
        for (int i = 0; i < kDemoNumEntities; ++i)
        {
            SCOPED_TRACE(i);
            const cObject* found = group->FindObject(kDemoEntities[i]);
            if (slot != kDemoEntityRegion)
            {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            const auto* entity = dcast<const gcEntity*>(found);
            ASSERT_NE(entity, nullptr);
            EXPECT_STREQ(entity->GetName(), DemoEntity(i).name.c_str());
            const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
            ASSERT_NE(entityTemplate, nullptr);
            EXPECT_EQ(entityTemplate->GetGUID(), kDemoEntityTemplate);
            EXPECT_FALSE(entityTemplate->DidLoadFail());
            const mVec3& at = entity->GetLocalToWorld().position;
            EXPECT_FLOAT_EQ(at.x, DemoEntity(i).pose[0]);
            EXPECT_FLOAT_EQ(at.y, DemoEntity(i).pose[1]);
            EXPECT_FLOAT_EQ(at.z, DemoEntity(i).pose[2]);
            EXPECT_EQ(entity->GetWorld(), map->GetWorld());
            EXPECT_FALSE(entity->IsActive());
        }
    }
    std::vector<cGUID> ring;
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
    {
        ring.push_back(entity->GetGUID());
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
    // With the figure, the falling boxes, the walker (DemoWalker.h), the
    // campfire (DemoCampfire.h) and the pathfinder (DemoNavigation.h) of the
    // first region.
    static_assert(kDemoNumEntities == 2 && kDemoNumCrates == 4);
    const cGUID everyone[] = {kDemoEntities[0], kDemoEntities[1], kDemoFigure,   kDemoCrates[0], kDemoCrates[1],
                              kDemoCrates[2],   kDemoCrates[3],   kDemoWalker,   kDemoCampfire,  kDemoPathfinder};
    std::vector<cGUID> placed(std::begin(everyone), std::end(everyone));
    const auto less = [](const cGUID& a, const cGUID& b) {
        return a.m_high != b.m_high ? a.m_high < b.m_high : a.m_low < b.m_low;
    };
    std::sort(ring.begin(), ring.end(), less);
    std::sort(placed.begin(), placed.end(), less);
    EXPECT_EQ(ring, placed);
}

// Each region's lighting object holds the lights of its two rooms in its
// group of lights: game lights of the omni kind from its own file, lit in
// the world (light mode 1), where the disc puts them. With the map in the
// world they are all on: the ring of active lights holds exactly them.
TEST_F(DemoDiscView, ThePlacedLightsAreOnInTheWorld)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();
    std::vector<cGUID> placed;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const gcRegion* region = map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        const eMeshInstanceDataManager* lighting = region->GetInstanceData().Get();
        ASSERT_NE(lighting, nullptr);
        const cGroup* group = lighting->GetOwnGroup(eLightInstance::Type());
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsA(eLightInstanceGroup::Type()));
        EXPECT_EQ(group->GetCount(), static_cast<int>(DemoLights(slot).size()));
        for (const DemoLight& placement : DemoLights(slot))
        {
            SCOPED_TRACE(placement.guid.m_low);
            placed.push_back(placement.guid);
            const cObject* object = group->FindObject(placement.guid);
            ASSERT_NE(object, nullptr);
            ASSERT_TRUE(object->IsA(gcLightInstance::Type()));
            const auto* light = static_cast<const gcLightInstance*>(object);
            const SceneFiles::LightTemplate lamp = DemoLightTemplate(placement.lightTemplate);
            EXPECT_STREQ(light->GetName(), lamp.base.name.c_str());
            const eLightInstance::eSettings& settings = light->GetSettings();
            EXPECT_EQ(settings.m_nLightMode, 1);
            EXPECT_EQ(settings.m_color, eColor(lamp.settings.color));
            EXPECT_EQ(settings.m_fRadius, lamp.settings.words[1]);
            EXPECT_TRUE(settings.m_bStartsActive);
            const eGeomTemplate* kind = light->GetKindTemplate().Get();
            ASSERT_NE(kind, nullptr);
            EXPECT_TRUE(kind->IsA(eOmniLightTemplate::Type()));
            EXPECT_EQ(kind->GetGUID(), kDemoLightKind);
            EXPECT_FALSE(kind->DidLoadFail());
            const eLight* geom = light->GetLight();
            ASSERT_NE(geom, nullptr);
            EXPECT_TRUE(geom->IsA(eOmniLight::Type()));
            EXPECT_EQ(light->GetWorld(), map->GetWorld());
            EXPECT_TRUE(light->IsActive());
            const mVec3& at = geom->GetUpdateLocalToWorld().position;
            EXPECT_FLOAT_EQ(at.x, placement.position[0]);
            EXPECT_FLOAT_EQ(at.y, placement.position[1]);
            EXPECT_FLOAT_EQ(at.z, placement.position[2]);
        }
    }
    std::vector<cGUID> ring;
    for (const eLightInstance* light = eLightInstance::GetFirstActive(); light; light = light->GetNextActive())
        ring.push_back(light->GetGUID());
    const auto byGuid = [](const cGUID& a, const cGUID& b) {
        return a.m_high != b.m_high ? a.m_high < b.m_high : a.m_low < b.m_low;
    };
    std::sort(ring.begin(), ring.end(), byGuid);
    std::sort(placed.begin(), placed.end(), byGuid);
    EXPECT_EQ(ring, placed);

    // A light under script control travels with its region's saved state:
    // switched off after the save, it is on again when the save is read.
    gcRegion* region = map->GetRegionInSlot(0);
    auto* light = static_cast<gcLightInstance*>(
        region->GetInstanceData().Get()->GetOwnGroup(eLightInstance::Type())->FindObject(DemoLights(0)[0].guid));
    ASSERT_NE(light, nullptr);
    uint8_t saved[256] = {};
    const auto save = [&] {
        cOutStream out(saved, sizeof saved);
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        region->Replicate(&writer);
        EXPECT_FALSE(out.HasBufferOverflowed());
        return out.GetCurrentOffset();
    };
    const int withoutLights = save();
    light->SetScriptControl(true);
    const int withLight = save();
    EXPECT_GT(withLight, withoutLights) << "the light's state is saved";
    light->Activate(false);
    ASSERT_FALSE(light->IsActive());
    cInStream in(saved, sizeof saved);
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    region->Replicate(&reader);
    EXPECT_TRUE(light->IsActive());
    light->SetScriptControl(false);
}

// The light templates and their kind read back from their own files.
TEST_F(DemoDiscReadBack, TheLightTemplatesNameTheOmniKindWithoutShadows)
{
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    const auto* kind = dcast<const eOmniLightTemplate*>(
        game->LoadObject(eOmniLightTemplate::Type(), kDemoLightKind, 0, nullptr, false));
    ASSERT_NE(kind, nullptr);
    ASSERT_FALSE(kind->DidLoadFail());
    EXPECT_EQ(kind->GetShadowBufferType(0), 0);
    for (int i = 0; i < kDemoNumLightTemplates; ++i)
    {
        SCOPED_TRACE(i);
        const auto* lamp = dcast<const eLightTemplate*>(
            game->LoadObject(eLightTemplate::Type(), kDemoLightTemplates[i], 0, nullptr, false));
        ASSERT_NE(lamp, nullptr);
        ASSERT_FALSE(lamp->DidLoadFail());
        EXPECT_EQ(lamp->m_kindTemplate.Get(), kind);
        EXPECT_EQ(lamp->m_nLightMode, 1);
        EXPECT_EQ(lamp->m_color, eColor(DemoLightTemplate(i).settings.color));
    }
}
} // namespace DemoDiscReadBackTestNs

namespace DemoDiscReadBackTestNs
{
// The figure and the falling boxes come in with the first region, each
// file through the runtime's own reader: their templates, skeletal meshes
// and skin, the figure's keyframed main controller and the boxes' simulated
// one, the collision masks and the game's surface-property table, and the
// swing the figure's machine names: a looping two-second clip. (What the
// machines do when the map runs, the executable's runs show.)
TEST_F(DemoDiscView, TheFigureAndTheFallingBoxesComeInWithTheirModelsAndTheirSwing)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    const gcRegion* region = scene.GetMap()->GetRegionInSlot(kDemoFigureRegion);
    ASSERT_NE(region, nullptr);
    const cGroup* group = region->GetOwnGroup(gcEntity::Type());
    ASSERT_NE(group, nullptr);

    const auto* figure = static_cast<const gcEntity*>(group->FindObject(kDemoFigure));
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->GetTemplate().Get(), nullptr);
    EXPECT_EQ(figure->GetTemplate().Get()->GetGUID(), kDemoFigureEntityTemplate);
    ASSERT_NE(figure->GetTemplate().Get()->GetStateMachine().Get(), nullptr);
    EXPECT_EQ(figure->GetTemplate().Get()->GetStateMachine().Get()->GetGUID(), kDemoFigureMachine);
    const eDynamicModel* model = figure->GetModel();
    ASSERT_NE(model, nullptr);
    const eDynamicModelTemplate* figureTemplate = model->GetModelTemplate();
    ASSERT_NE(figureTemplate, nullptr);
    EXPECT_EQ(figureTemplate->GetGUID(), kDemoFigureTemplate);
    const eDynamicMesh* mesh = figureTemplate->GetDynamicMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetGUID(), kDemoFigureMesh);
    ASSERT_EQ(mesh->m_nodes.GetSize(), kDemoFigureNodes);
    for (int i = 0; i < kDemoFigureNodes; ++i)
        EXPECT_STREQ(mesh->m_nodes[i].m_name.Get(), kDemoFigureNodeNames[i]) << i;
    EXPECT_EQ(mesh->m_nFirstSkinNode, 1);
    EXPECT_EQ(mesh->m_bones.GetSize(), kDemoFigureNodes - 1) << "a bone on every node after the root";
    ASSERT_NE(mesh->GetDrawData(), nullptr);
    EXPECT_EQ(mesh->GetNumColliders(), 0);
    ASSERT_EQ(figureTemplate->m_skins.GetSize(), 1);
    const eSkin* skin = figureTemplate->m_skins[0].Get();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetGUID(), kDemoSkin);
    ASSERT_EQ(skin->m_materialSets.GetSize(), 1);
    EXPECT_EQ(skin->m_materialSets[0].Get()->GetGUID(), kDemoMaterialSet);
    ASSERT_NE(figureTemplate->GetMainControllerTemplate(), nullptr);
    EXPECT_TRUE(figureTemplate->GetMainControllerTemplate()->IsA(eKeyframedControllerTemplate::Type()));

    const cObject* found = cManager::Find(eAnimation::Type(), kDemoSwingAnimation);
    ASSERT_TRUE(found && found->IsA(eAnimation::Type())) << "loaded for the machine that plays it";
    const auto* swing = static_cast<const eAnimation*>(found);
    EXPECT_TRUE(swing->Loops());
    ASSERT_EQ(swing->GetClipConfigs().GetSize(), 1);
    const eAnimationClip* clip = swing->GetClipConfigs()[0]->GetClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetGUID(), kDemoSwingClip);
    EXPECT_EQ(static_cast<int>(clip->GetDuration()), kDemoSwingTicks);
    EXPECT_TRUE(clip->Loops());
    EXPECT_EQ(clip->GetNumTracks(), kDemoFigureNodes);
    ASSERT_NE(swing->GetTransitionCategory().Get(), nullptr);
    EXPECT_EQ(swing->GetTransitionCategory().Get()->GetGUID(), kDemoTransitionTable);

    for (int i = 0; i < kDemoNumCrates; ++i)
    {
        SCOPED_TRACE(i);
        const auto* crate = static_cast<const gcEntity*>(group->FindObject(kDemoCrates[i]));
        ASSERT_NE(crate, nullptr);
        const gcEntityTemplate* entityTemplate = crate->GetTemplate().Get();
        ASSERT_NE(entityTemplate, nullptr);
        EXPECT_EQ(entityTemplate->GetGUID(), kDemoCrateEntityTemplate);
        ASSERT_EQ(entityTemplate->GetControllerTemplates().GetSize(), 1);
        EXPECT_TRUE(entityTemplate->GetControllerTemplates()[0]->IsA(gcRigidBodyControllerTemplate::Type()));
        ASSERT_NE(entityTemplate->GetStateMachine().Get(), nullptr);
        EXPECT_EQ(entityTemplate->GetStateMachine().Get()->GetGUID(), kDemoCrateMachine);
        EXPECT_FLOAT_EQ(crate->GetLocalToWorld().position.z, DemoCratePosition(i)[2]);

        const eDynamicModel* box = crate->GetModel();
        ASSERT_NE(box, nullptr);
        const eDynamicModelTemplate* boxTemplate = box->GetModelTemplate();
        ASSERT_NE(boxTemplate, nullptr);
        EXPECT_EQ(boxTemplate->GetGUID(), kDemoCrateTemplate);
        const auto& controllers = boxTemplate->GetPhysicsControllerTemplates();
        ASSERT_EQ(controllers.GetSize(), 2);
        EXPECT_TRUE(controllers[0]->IsA(eKeyframedControllerTemplate::Type()));
        ASSERT_TRUE(controllers[1]->IsA(eSimulatedControllerTemplate::Type()));
        ASSERT_EQ(controllers[1]->GetNumConfigs(), 1);
        const auto* config = controllers[1]->GetConfig(0);
        ASSERT_TRUE(config && config->IsA(eSimulatedControllerConfig::Type()));
        EXPECT_EQ(static_cast<const eSimulatedControllerConfig*>(config)->m_flags & 0x1u, 0x1u)
            << "contacts make events";
        const eDynamicMesh* boxMesh = boxTemplate->GetDynamicMesh();
        ASSERT_NE(boxMesh, nullptr);
        EXPECT_EQ(boxMesh->GetGUID(), kDemoCrateMesh);
        ASSERT_EQ(boxMesh->GetNumColliders(), 1);
        const eShape* collider = boxMesh->m_colliders[0];
        ASSERT_TRUE(collider && collider->IsA(eBoxShape::Type()));
        EXPECT_FLOAT_EQ(collider->m_mass, kDemoCrateMass);
        EXPECT_FLOAT_EQ(static_cast<const eBoxShape*>(collider)->m_halfExtents.z, kDemoCrateHalf);
        const eCollisionMaskSet* masks = box->GetCurrentCollisionMaskSet().Get();
        ASSERT_NE(masks, nullptr) << "from the skin";
        EXPECT_EQ(masks->GetGUID(), kDemoCollisionMaskSet);

    }

    const eSurfacePropertyTable* surfaces = eSurfacePropertyTable::s_pInstance;
    ASSERT_NE(surfaces, nullptr);
    EXPECT_EQ(surfaces->GetGUID(), kDemoSurfaceTable);
    ASSERT_NE(surfaces->m_defaultPair.Get(), nullptr);
    EXPECT_FLOAT_EQ(surfaces->m_defaultPair.Get()->m_bounce, kDemoBounce);
    EXPECT_FLOAT_EQ(surfaces->m_defaultPair.Get()->m_friction, kDemoFriction);
}
// The regions' floors: each region's navigation object holds its block's
// triangles under its own id, the floors join at the doorway between the
// regions, the walls are constrained by the data, and a path for the
// pathfinder's size leads from the first room to the fourth through the
// three doorways.
TEST_F(DemoDiscReadBack, TheRegionsFloorsJoinAndAPathCrossesTheThreeDoorways)
{
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    // The shared mesh, which video start-up makes in the game, made here
    // for the regions to read their blocks into.
    struct SharedMesh
    {
        SharedMesh() { made = eNavMesh::Initialize(); }
        ~SharedMesh() { eNavMesh::Uninitialize(); }
        bool made = false;
    } mesh;
    ASSERT_TRUE(mesh.made);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kDemoMap, cGUID());
    ASSERT_FALSE(loader.HasFailed());
    gcMap* map = loader.TakeMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(eNavMesh::s_dataWalkable, nullptr);

    // Every wall edge of the blocks, by its two ends (in either order).
    using Corner = std::array<float, 2>;
    std::set<std::pair<Corner, Corner>> walls;
    size_t total = 0;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        SCOPED_TRACE(slot);
        const gcRegion* region = map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        const eNavMesh* nav = region->GetNavMesh();
        ASSERT_NE(nav, nullptr);
        const RegionFiles::NavBlock block = DemoNavBlock(slot);
        total += block.triangles.size();
        cLockRef hold(eNavMesh::s_lock, true);
        const auto entry = eNavMesh::s_dataWalkable->trisById.Find(nav->GetId());
        ASSERT_TRUE(entry != eNavMesh::s_dataWalkable->trisById.end());
        EXPECT_EQ(static_cast<size_t>(entry->value.GetCount()), block.triangles.size());
        for (const RegionFiles::NavTriangle& t : block.triangles)
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(t.constrained[i], t.constrainedStatic[i]);
                if (!t.constrainedStatic[i])
                    continue;
                Corner a = {t.corners[i][0], t.corners[i][1]};
                Corner b = {t.corners[(i + 1) % 3][0], t.corners[(i + 1) % 3][1]};
                walls.insert(std::minmax(a, b));
            }
    }
    // Four rooms of 10 x 10 squares, less the 72 squares under the boxes,
    // the ramps and the walls: two triangles a square.
    EXPECT_EQ(total, 2u * (4u * 100u - 72u));

    cLockRef hold(eNavMesh::s_lock, true);
    const eNavMesh::eContainer& walkable = *eNavMesh::s_dataWalkable;
    size_t triangles = 0;
    for (const auto& entry : walkable.trisById)
        triangles += static_cast<size_t>(entry.value.GetCount());
    EXPECT_EQ(triangles, total);
    std::set<std::pair<Corner, Corner>> staticEdges;
    for (const eNavMesh::eEdge* edge : walkable.edges)
    {
        const Corner a = {edge->pVerts[0]->pos.x, edge->pVerts[0]->pos.y};
        const Corner b = {edge->pVerts[1]->pos.x, edge->pVerts[1]->pos.y};
        if (edge->IsConstrainedStatic())
        {
            EXPECT_TRUE(edge->IsConstrained());
            staticEdges.insert(std::minmax(a, b));
        }
        // Where the regions meet, only the doorway is open, and its edges
        // are shared by a triangle of each region.
        if (a[1] == 18.0f && b[1] == 18.0f)
        {
            const bool doorway = std::min(a[0], b[0]) >= -kDemoDoorwayHalf && std::max(a[0], b[0]) <= kDemoDoorwayHalf;
            EXPECT_EQ(edge->IsConstrainedStatic(), !doorway) << a[0] << " to " << b[0];
            if (doorway)
            {
                EXPECT_FALSE(edge->IsExternal());
            }
        }
    }
    EXPECT_EQ(staticEdges, walls);

    eNavMeshPath path;
    const mVec3 start(kDemoPathfinderPosition[0], kDemoPathfinderPosition[1], kDemoPathfinderPosition[2]);
    const mVec3 goal(kDemoNavGoalPosition[0], kDemoNavGoalPosition[1], kDemoNavGoalPosition[2]);
    ASSERT_TRUE(eNavMesh::FindPath(start, goal, kDemoPathfinderHeight, kDemoPathfinderRadius, &path));
    const ePath* found = path.Get();
    ASSERT_NE(found, nullptr);
    // Each wall between rooms is crossed once, within its doorway.
    std::vector<float> crossings[3];
    for (int i = 0; i + 1 < found->GetNumPoints(); ++i)
    {
        const mVec3& p = found->m_points[0][i].frame.position;
        const mVec3& q = found->m_points[0][i + 1].frame.position;
        for (int wall = 0; wall < 3; ++wall)
        {
            const float y = kDemoRoomMax[1] + 10.0f * static_cast<float>(wall);
            if ((p.y < y) != (q.y < y))
                crossings[wall].push_back(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y));
        }
    }
    for (int wall = 0; wall < 3; ++wall)
    {
        SCOPED_TRACE(wall);
        ASSERT_EQ(crossings[wall].size(), 1u);
        EXPECT_GE(crossings[wall][0], -kDemoDoorwayHalf + kDemoPathfinderRadius);
        EXPECT_LE(crossings[wall][0], kDemoDoorwayHalf - kDemoPathfinderRadius);
    }
    path.Clear();
    delete map;
}
} // namespace DemoDiscReadBackTestNs
