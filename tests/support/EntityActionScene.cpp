/*
 * Sets up a game, a pool and a temporary disc folder in which tests act on entities, and takes
 * them down again in a fixed order. Templates and meshes are written as object files and read back
 * through ReadFile, so they pass through the runtime's own readers. Placed entities get a
 * NodeModel in place of a model of their template, and optional parts such as physics, regions and
 * decals are made on first use. Many helpers report failure by clearing m_bOk. Process-wide state
 * that the scene changes, such as the active entity count, the network flags and the engine
 * config, is saved first and put back by the destructor.
 */
#include "tests/support/EntityActionScene.h"

#include "core/cEnumerationEntry.h"
#include "core/cGroup.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "engine/input/eInputMouse.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/effects/eParticleBin.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/runtime/gcRegionBase.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcNetGame.h"
#include "game/ui/gcViewport.h"
#include "sdk/dvd/DVD.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/TestDecalSystem.h"
#include "tests/support/TestEntity.h"
#include "tests/support/TestSimulatedController.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
// The instance block of a spawned entity (the host margin is applied on top).
constexpr uint32_t kInstanceMemorySize = 0x2000;

// Written files name an object by type id and GUID, so the object must already have its GUID when
// the reference is taken.
EntityFiles::Ref RefTo(const cObject* object)
{
    return {object->GetType()->GetTypeId(), object->GetGUID()};
}

// A model's physics controllers are made from its template; a model made
// without one gets a test's controller through these.
template <class Tag, typename Tag::type Member>
struct PrivateMember
{
    // The friend is defined inside the template, so instantiating the template is what creates the
    // function. It returns the member pointer that was passed as the template argument.
    friend typename Tag::type Reach(Tag) { return Member; }
};
struct ControllersTag
{
    using type = cBaseArrayT<ePhysicsController> eDynamicModel::*;
    // This declaration lets a call to Reach with the tag be found through the tag's own type; the
    // definition comes from PrivateMember.
    friend type Reach(ControllersTag);
};
struct CurrentControllerTag
{
    using type = int8_t eDynamicModel::*;
    friend type Reach(CurrentControllerTag);
};
// C++ does not apply access checks to the names in an explicit instantiation, which is why these
// two lines may name private members. Without them Reach would be declared but have no definition
// to link to.
template struct PrivateMember<ControllersTag, &eDynamicModel::m_physicsControllers>;
template struct PrivateMember<CurrentControllerTag, &eDynamicModel::m_nCurrentController>;

// Sub-geometry configs of the geom template with controllers: a curve (a
// beam), then a particle system.
void CurveAndParticleConfigs(ObjectFileWriter& w, const EntityFiles::Ref& geom)
{
    EntityFiles::CurveConfig curve;
    curve.base.geomTemplate = geom;
    curve.base.hasController = true;
    EntityFiles::CurveConfigObject(w, curve);
    EntityFiles::KindConfig particles;
    particles.typeId = EntityFiles::kParticleConfigTypeId;
    particles.version = 3;
    particles.base.geomTemplate = geom;
    particles.base.hasController = true;
    EntityFiles::KindConfigObject(w, particles);
}

// Makes the given controller the model's one and current controller, or leaves the model with none
// when it is null. The current index follows the array: 0 when the slot exists, -1 when there is
// no controller or the array could not be sized.
void SetOnlyController(eDynamicModel& model, ePhysicsController* controller)
{
    cBaseArrayT<ePhysicsController>& controllers = model.*Reach(ControllersTag());
    // The array never deletes the test's controller: it is stored, then
    // taken out before the array lets go.
    if (controllers.GetSize() == 1)
        controllers.Store(0, nullptr);
    controllers.SetSize(controller ? 1 : 0);
    if (controller && controllers.GetSize() == 1)
        controllers.Store(0, controller);
    model.*Reach(CurrentControllerTag()) = static_cast<int8_t>(controller && controllers.GetSize() == 1 ? 0 : -1);
}
} // namespace

EntityActionScene::EntityActionScene(unsigned dynamicBudget, unsigned poolSize)
    : m_pool("entity action scene", poolSize, 0)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "entity-actions-XXXXXX").string();
    // An empty root marks a folder that could not be made; ReadFile then fails without writing,
    // and the destructor removes nothing.
    m_discRoot = ::mkdtemp(pattern.data()) ? pattern : std::string();
    m_pool.SetFactory(&m_factory);
    m_savedActive = gcEntity::s_nActiveEntities;
    // The active count is shared by the whole process, so the scene starts from zero and the
    // destructor restores the earlier count once its entities are gone.
    gcEntity::s_nActiveEntities = 0;
    m_game = std::make_unique<TestUIGame>(dynamicBudget);
    // One counter feeds the second half of the GUIDs made in this scene, whatever the first half
    // is, so no two of them are equal.
    m_controllerIds = m_factory.Make<cEnumeration>(cGUID(0xEA5C, ++m_guids), "controllers");
    m_bOk = m_controllerIds != nullptr;
    if (m_bOk)
    {
        m_controllerIds->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        // The controller id has to exist before Template is called, because ReadTemplate writes it
        // into the controller block and names it as the default primary controller.
        m_controllerIds->CreateSubObject(cEnumerationEntry::Type(), &m_controllerId);
        m_placedTemplate = Template();
        m_bOk = m_placedTemplate != nullptr;
    }
    // The call counter is static, so what an earlier scene or the setup above left in it is
    // dropped here.
    TakeVelocityCalls();
}

// Takes things down from users to what they use: links from models to controllers and bodies are
// cut before those are freed, placed entities go before the regions whose groups may hold them,
// and the stored objects go before the game.
EntityActionScene::~EntityActionScene()
{
    // The decals go first: they lie on the scene's models.
    if (m_decals)
    {
        m_decals.reset();
        eParticleBin::Uninitialize();
        eConfigBase::s_pInstance = m_savedEngineConfig;
    }
    // The current camera is cleared if it is this scene's own, since m_camera ends with the scene.
    // A camera set by someone else stays.
    if (gcCamera::s_pCurCamera == &m_camera)
        gcCamera::s_pCurCamera = nullptr;
    EndDrag();
    if (m_bPlayersSet)
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
    if (gcViewport* viewport = gcViewport::Get(0))
        viewport->GetCamera() = gcCamera();
    // The world lets go of the models before the entities go.
    m_physics.reset();
    // The static models in the physics world refer to these meshes, so they are freed after the
    // world.
    m_meshes.clear();
    ClearSpawned();
    // These controllers belong to the test. Taking them out of the models here keeps the models
    // from deleting them.
    for (Entity* entity : m_currentPhysics)
        if (eDynamicModel* model = entity->GetModel())
            SetOnlyController(*model, nullptr);
    // The body arrays are owned by the scene, so the models drop their pointers to them before the
    // entities are deleted.
    for (Entity* entity : m_bodyModels)
        if (eDynamicModel* model = entity->GetModel())
            model->SetColliderStates(nullptr, 0);
    // The same detachment for the controllers the scene owns; it has to come before m_simulated is
    // cleared, or the models would hold freed pointers.
    for (auto& [entity, controller] : m_simulated)
        if (eDynamicModel* model = entity->GetModel())
            SetOnlyController(*model, nullptr);
    m_simulated.clear();
    for (Entity* entity : m_placed)
        delete entity;
    m_placed.clear();
    m_regions.reset();
    // Stored objects newest first, while the pool their reads used is here.
    while (!m_factory.objects.empty())
    {
        cObject* object = m_factory.objects.back();
        m_factory.objects.pop_back();
        delete object;
    }
    m_game.reset();
    gcEntity::s_nActiveEntities = m_savedActive;
    // Remote is what sets this flag; without it the saved values were never filled and must not be
    // written back.
    if (m_bNetSaved)
    {
        gcNetGame::s_nFlags = m_savedNetFlags;
        gcNetGame::s_nClientId = m_savedClientId;
    }
    std::error_code ignored;
    if (!m_discRoot.empty())
        std::filesystem::remove_all(m_discRoot, ignored);
}

gcEntityTemplate* EntityActionScene::Template(const std::string& spawnNode)
{
    return ReadTemplate(spawnNode, EntityFiles::Elements());
}

const TestParticleTemplate* EntityActionScene::ParticleGeomTemplate()
{
    auto* geomTemplate = m_factory.Make<TestParticleTemplate>(cGUID(0xEA5C, ++m_guids), "particles");
    // No file is read for this template, so it is marked loaded by hand.
    if (geomTemplate)
        geomTemplate->SetFlags(geomTemplate->GetFlags() | cObject::kFlagLoaded);
    return geomTemplate;
}

gcEntityTemplate* EntityActionScene::CurveAndParticleTemplate()
{
    // Both hang a test particle geometry; the configs choose the controllers.
    const TestParticleTemplate* geomTemplate = ParticleGeomTemplate();
    if (!geomTemplate)
        return nullptr;
    EntityFiles::Elements subGeoms;
    // The written count goes into the file apart from the elements, so it has to match the number
    // of configs the callback writes: here the curve and the particle system.
    subGeoms.written = 2;
    const EntityFiles::Ref geom = RefTo(geomTemplate);
    subGeoms.elements = [geom](ObjectFileWriter& w) { CurveAndParticleConfigs(w, geom); };
    return ReadTemplate("", subGeoms);
}

// Gives the entity's model a new template with count skins of sets sets each, and returns the
// skins in slot order. A skin that could not be made stays in the list as null and clears m_bOk,
// while a missing template gives an empty list.
std::vector<eSkin*> EntityActionScene::Skins(Entity& entity, int count, int sets)
{
    std::vector<eSkin*> skins;
    auto* modelTemplate = m_factory.Make<eDynamicModelTemplate>(cGUID(0xEA5D, ++m_guids), "skinned");
    if (!modelTemplate)
    {
        m_bOk = false;
        return skins;
    }
    modelTemplate->m_skins.SetSize(count);
    for (int i = 0; i < count; ++i)
    {
        eSkin* skin = Skin(sets);
        skins.push_back(skin);
        modelTemplate->m_skins[i] = cHandleT<eSkin>(skin);
    }
    entity.GetModel()->SetTemplatePointer(modelTemplate);
    return skins;
}

eSkin* EntityActionScene::Skin(int sets)
{
    auto* skin = m_factory.Make<eSkin>(cGUID(0xEA5D, ++m_guids), "skin");
    if (!skin)
    {
        m_bOk = false;
        return nullptr;
    }
    // The three arrays are sized alike, so index k selects the material, surface and mask sets
    // that belong together.
    skin->m_materialSets.SetSize(sets);
    skin->m_surfacePropertySets.SetSize(sets);
    skin->m_collisionMaskSets.SetSize(sets);
    for (int k = 0; k < sets; ++k)
    {
        auto* materials = m_factory.Make<eMaterialSet>(cGUID(0xEA5D, ++m_guids), "materials");
        auto* surfaces = m_factory.Make<eSurfacePropertySet>(cGUID(0xEA5D, ++m_guids), "surfaces");
        auto* masks = m_factory.Make<eCollisionMaskSet>(cGUID(0xEA5D, ++m_guids), "masks");
        // The earlier value is kept in the expression, so a later set that succeeds cannot hide an
        // earlier failure.
        m_bOk = materials && surfaces && masks && m_bOk;
        skin->m_materialSets[k] = cHandleT<eMaterialSet>(materials);
        skin->m_surfacePropertySets[k] = cHandleT<eSurfacePropertySet>(surfaces);
        skin->m_collisionMaskSets[k] = cHandleT<eCollisionMaskSet>(masks);
    }
    return skin;
}

gcEntityTemplate* EntityActionScene::AppearanceTemplate()
{
    const TestParticleTemplate* geomTemplate = ParticleGeomTemplate();
    if (!geomTemplate)
        return nullptr;
    EntityFiles::Elements subGeoms;
    // Two configs come from CurveAndParticleConfigs and the third is the model config added after
    // them.
    subGeoms.written = 3;
    const EntityFiles::Ref geom = RefTo(geomTemplate);
    subGeoms.elements = [geom](ObjectFileWriter& w) {
        CurveAndParticleConfigs(w, geom);
        EntityFiles::KindConfig model;
        model.typeId = EntityFiles::kModelConfigTypeId;
        model.base.geomTemplate = geom;
        model.base.hasController = true;
        EntityFiles::KindConfigObject(w, model);
    };
    EntityFiles::Elements sounds;
    sounds.written = 2;
    sounds.elements = [](ObjectFileWriter& w) {
        EntityFiles::SoundConfig plain;
        EntityFiles::SoundConfigObject(w, plain);
        EntityFiles::SoundConfig replicated;
        // This flag is all that tells the second sound config from the first, so a test can
        // compare the two.
        replicated.flags = 0x1;
        EntityFiles::SoundConfigObject(w, replicated);
    };
    return ReadTemplate("", subGeoms, nullptr, &sounds);
}

eSoundEffect* EntityActionScene::SoundEffect()
{
    auto* effect = m_factory.Make<eSoundEffect>(cGUID(0xEA5D, ++m_guids), "effect");
    if (!effect)
        m_bOk = false;
    return effect;
}

// Makes the decal system on the first call and returns the same one afterwards.
eDecalSystem& EntityActionScene::Decals()
{
    if (!m_decals)
    {
        m_effectsConfig = std::make_unique<eConfigBase>();
        m_effectsConfig->m_nMaxParticles = 16;
        m_effectsConfig->m_nMaxDecals = 64;
        m_effectsConfig->m_nMaxDecalTriangles = 2048;
        m_savedEngineConfig = eConfigBase::s_pInstance;
        // The small limits become the current engine config before the particle bins and the decal
        // system are made. The destructor puts the old config back after both are gone.
        eConfigBase::s_pInstance = m_effectsConfig.get();
        m_bOk = eParticleBin::Initialize() && m_bOk;
        m_decals = std::make_unique<TestDecalSystem>(&m_pool);
    }
    return m_decals->Decals();
}

eSpriteSimple* EntityActionScene::DecalSprite()
{
    eSpriteSimple* sprite = MakeDecalSprite(m_factory, m_pool, [this] { return cGUID(0xEA5D, ++m_guids); });
    if (!sprite)
        m_bOk = false;
    return sprite;
}

// Describes a template block, writes it to a file and reads it into a new object. Without a
// controllers argument the block gets one test controller, and a given list replaces that one
// completely. Null means the object could not be made; a failed read still returns it.
gcEntityTemplate* EntityActionScene::ReadTemplate(const std::string& spawnNode, const EntityFiles::Elements& subGeoms,
                                                  const EntityFiles::Elements* controllers,
                                                  const EntityFiles::Elements* sounds)
{
    gcEntityTemplate* t = m_factory.Make<gcEntityTemplate>(cGUID(0xEA5C, ++m_guids), "spawned");
    if (!t)
        return nullptr;
    const EntityFiles::EnumValue controllerId{RefTo(m_controllerIds), static_cast<uint32_t>(m_controllerId.GetSubHandle())};
    EntityFiles::Template block;
    block.memorySize = kInstanceMemorySize;
    block.sourceNodeName = spawnNode;
    block.subGeomConfigs = subGeoms;
    block.controllerTemplates.written = 1;
    block.controllerTemplates.elements = [controllerId](ObjectFileWriter& w) {
        w.TypeId(kTestControllerTemplateId);
        w.BeginBlock(1);
        EntityFiles::EnumerationValue(w, controllerId);
        w.EndBlock();
    };
    if (controllers)
        block.controllerTemplates = *controllers;
    if (sounds)
        block.soundConfigs = *sounds;
    block.defaultPrimaryController = controllerId;
    ObjectFileWriter w;
    EntityFiles::TemplateBlock(w, block);
    // The counter in the name has already moved on for this template's GUID, so two templates of a
    // scene do not share a file.
    if (!ReadFile("template" + std::to_string(m_guids) + ".et", w.Finish(),
                  [&](cFile& file) { return t->Read(file, &m_pool); }))
        m_bOk = false;
    return t;
}

// Writes the bytes into the scene's folder and hands the opened file to the callback, with the
// disc root pointing at that folder meanwhile. The result is true when writing, opening and the
// callback all succeed. The earlier root is restored in either case, so other disc users are not
// affected.
bool EntityActionScene::ReadFile(const std::string& name, const std::vector<uint8_t>& bytes,
                                 const std::function<bool(cFile&)>& read)
{
    bool written = false;
    if (std::FILE* out = m_discRoot.empty() ? nullptr : std::fopen((m_discRoot + "/" + name).c_str(), "wb"))
    {
        written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose stands first in the expression so that the file is closed after a short write
        // too. Its result counts because buffered bytes may fail to reach the disk only at that
        // point.
        written = std::fclose(out) == 0 && written;
    }
    const std::string previousRoot = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(m_discRoot.c_str());
    cFile file;
    const bool ok = written && file.Open(name.c_str()) && read(file);
    file.Close(false);
    DVDHostSetRoot(previousRoot.c_str());
    return ok;
}

EntityActionScene::Entity& EntityActionScene::PlacedOf(gcEntityTemplate* entityTemplate, const mVec3& position)
{
    // Placed reads its template from m_placedTemplate, so the member is exchanged for this one
    // call and later plain placements use the default again.
    gcEntityTemplate* placed = m_placedTemplate;
    m_placedTemplate = entityTemplate;
    Entity& entity = Placed(position);
    m_placedTemplate = placed;
    return entity;
}

EntityActionScene::Entity& EntityActionScene::Placed(const mOCS& frame, const mVec3& velocity)
{
    return MakePlaced(frame, velocity, nullptr);
}

// The shared path of all placements. An entity with a group is registered through the group, which
// receives the GUID; one without is given the GUID directly and added to the manager. Either way
// it ends up in m_placed, which the destructor deletes.
EntityActionScene::Entity& EntityActionScene::MakePlaced(const mOCS& frame, const mVec3& velocity, cGroup* group)
{
    auto* entity = new (&m_pool) Entity();
    const cGUID guid(0xEA5E, ++m_guids);
    if (group)
    {
        m_bOk = group->AddObject(entity, guid, false, false) && m_bOk;
    }
    else
    {
        entity->SetGUID(guid);
        m_bOk = cManager::Add(entity) && m_bOk;
    }
    // The template is set before Reset, which sets the entity up from it; the test's model is put
    // in afterwards so that it is the one that remains.
    entity->SetTemplate(cHandleT<gcEntityTemplate>(m_placedTemplate));
    entity->Reset(&m_pool, false);
    auto* model = new CameraTest::NodeModel();
    model->m_frame = frame;
    model->ApplyLocalToWorld(frame);
    // As an entity's own model: owned by it, its hits naming its colliders.
    model->SetOwner(entity);
    model->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    entity->SetModel(model);
    entity->Activate(true);
    entity->SetVelocity(velocity);
    m_placed.push_back(entity);
    // Setting the velocity above may reach the test controller and be counted. Clearing the count
    // here lets a test see the calls of its own action alone.
    TakeVelocityCalls();
    return *entity;
}

EntityActionScene::Entity& EntityActionScene::Placed(const mVec3& position, const mVec3& velocity)
{
    mOCS frame = mOCS::Identity();
    frame.position = position;
    return Placed(frame, velocity);
}

ePoint* EntityActionScene::Point(const mOCS& frame)
{
    auto* point = m_factory.Make<ePoint>(cGUID(0xEA50, ++m_guids), "point");
    if (point)
        point->m_frame = frame;
    return point;
}

// Reads a template whose single controller is of the chosen kind, places an entity of it and makes
// that controller primary. The projectile flags are used by the last branch and ignored for the
// other kinds.
EntityActionScene::Entity& EntityActionScene::PlacedWith(Primary kind, const mVec3& position, uint32_t projectileFlags)
{
    const EntityFiles::EnumValue controllerId{RefTo(m_controllerIds), static_cast<uint32_t>(m_controllerId.GetSubHandle())};
    EntityFiles::Elements controllers;
    controllers.written = 1;
    controllers.elements = [=](ObjectFileWriter& w) {
        EntityFiles::ControllerTemplate base;
        base.controllerId = controllerId;
        if (kind == Primary::kRigidBody)
        {
            EntityFiles::RigidBodyControllerTemplate t;
            t.base = base;
            EntityFiles::RigidBodyControllerTemplateObject(w, t);
        }
        else if (kind == Primary::kBiped)
        {
            EntityFiles::BipedControllerTemplate t;
            t.base = base;
            EntityFiles::BipedControllerTemplateObject(w, t);
        }
        else if (kind == Primary::kGroundVehicle)
        {
            EntityFiles::VehicleControllerTemplate t;
            t.base = base;
            EntityFiles::GroundVehicleControllerTemplateObject(w, t);
        }
        else
        {
            EntityFiles::ProjectileControllerTemplate t;
            t.base = base;
            t.flags = projectileFlags;
            EntityFiles::ProjectileControllerTemplateObject(w, t);
        }
    };
    gcEntityTemplate* entityTemplate = ReadTemplate("", EntityFiles::Elements(), &controllers);
    Entity& entity = PlacedOf(entityTemplate, position);
    // Slot 0 is the one controller written above. The check after it catches a template whose
    // controller was not created.
    entity.SetPrimaryController(0);
    if (!entity.GetPrimaryController())
        m_bOk = false;
    return entity;
}

void EntityActionScene::Remote(Entity& entity)
{
    // The values are saved on the first call alone; a second call would otherwise save the client
    // settings written below as if they were the originals.
    if (!m_bNetSaved)
    {
        m_savedNetFlags = gcNetGame::s_nFlags;
        m_savedClientId = gcNetGame::s_nClientId;
        m_bNetSaved = true;
    }
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    entity.SetEntityFlags((entity.GetEntityFlags() | gcEntity::kFlagNetReplicated) &
                          ~gcEntity::kFlagControlledOnEveryPeer);
    // The local client is 1 and the entity belongs to client 5, so it counts as controlled
    // elsewhere. The check below confirms that the flags and ids have that effect.
    entity.SetNetClientId(5, 0);
    if (entity.IsLocallyControlled())
        m_bOk = false;
}

ePath* EntityActionScene::Path()
{
    return m_factory.Make<ePath>(cGUID(0xEA51, ++m_guids), "path");
}

// Returns the values in the order their entries were created, or an empty list when the
// enumeration could not be made.
std::vector<cEnumerationValue> EntityActionScene::Enumeration(int count)
{
    std::vector<cEnumerationValue> values;
    auto* enumeration = m_factory.Make<cEnumeration>(cGUID(0xEA5C, ++m_guids), "enumeration");
    if (!enumeration)
        return values;
    enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < count; ++i)
    {
        cEnumerationValue value;
        enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        values.push_back(value);
    }
    return values;
}

void EntityActionScene::Remove(cObject* object)
{
    // The object leaves the factory's list before it is deleted; otherwise the destructor would
    // delete it a second time.
    std::erase(m_factory.objects, object);
    delete object;
}

gcCamera& EntityActionScene::Camera(const mVec3& position, const mVec3& rotation)
{
    // There is one m_camera, so another call moves the camera that earlier callers already hold a
    // reference to.
    m_camera.LookFromPoint(0, position, rotation);
    m_camera.Update(20);
    gcCamera::s_pCurCamera = &m_camera;
    return m_camera;
}

// Reading also resets the count, so each call reports what happened since the one before.
int EntityActionScene::TakeVelocityCalls()
{
    const int calls = TestEntityController::s_velocityCalls;
    TestEntityController::s_velocityCalls = 0;
    return calls;
}

std::vector<gcEntity*> EntityActionScene::Spawned() const
{
    std::vector<gcEntity*> spawned;
    if (gcEntity* first = gcEntity::s_pFirstEntity)
        for (gcEntity* at = first; at; at = at->GetNextEntity() != first ? at->GetNextEntity() : nullptr)
            if (cMemPool::GetPoolFromPtr(at) == DynamicPool())
                spawned.push_back(at);
    return spawned;
}

void EntityActionScene::FreeDestroyed()
{
    gcEntity::FreeAllDestroyed();
}

void EntityActionScene::ClearSpawned()
{
    // Entities already marked destroyed are freed first, so the list taken next holds the
    // remaining ones. That list is a copy, which lets the loop delete entities without walking the
    // ring as it changes.
    gcEntity::FreeAllDestroyed();
    for (gcEntity* entity : Spawned())
        delete entity;
}

void EntityActionScene::Attach(gcEntity& child, gcEntity& parent)
{
    child.AttachToParent(&parent, -1, mOCS::Identity(), true);
}

void EntityActionScene::SetPlayerEntity(int slot, gcEntity* entity)
{
    // Set even when the slot has no player; the destructor then clears the entity of all player
    // slots, not just this one.
    m_bPlayersSet = true;
    if (gcPlayer* player = gcPlayer::Get(slot))
        player->SetEntity(cHandleT<gcEntity>(entity));
}

void EntityActionScene::Drag(const mVec2& from, const mVec2& to)
{
    eInputMouse::BeginDrag(from, eColor(0xFFFFFFFFu), cHandleT<eMaterial>());
    eInputMouse::UpdateDrag(to);
}

void EntityActionScene::EndDrag()
{
    eInputMouse::EndDrag();
}

gcCamera& EntityActionScene::ViewportCamera(const mVec3& position, const mVec3& rotation)
{
    // Viewport 0 has to exist before this is called. Unlike Camera, this does not change which
    // camera is current.
    gcCamera& camera = gcViewport::Get(0)->GetCamera();
    camera.LookFromPoint(0, position, rotation);
    camera.Update(20);
    return camera;
}

CameraScene& EntityActionScene::Physics()
{
    if (!m_physics)
        m_physics = std::make_unique<CameraScene>();
    return *m_physics;
}

eStaticModel& EntityActionScene::StaticMesh(const std::vector<MeshFile::Triangle>& triangles, int triListSize)
{
    // The world is given a plain pointer to the mesh, so the scene keeps the mesh on the heap,
    // where its address stays the same as the list grows.
    auto& mesh = *m_meshes.emplace_back(std::make_unique<eMeshShape>());
    ObjectFileWriter w;
    MeshFile::Write(w, MeshFile::Build(triangles, triListSize));
    if (!ReadFile("mesh" + std::to_string(m_meshes.size()) + ".obj", w.Finish(),
                  [&](cFile& file) { return mesh.Read(file, &m_pool); }))
        m_bOk = false;
    return Physics().AddStatic(&mesh);
}

LightOpScene& EntityActionScene::Regions(unsigned budget)
{
    // The budget matters on the call that creates the regions; later calls return the existing
    // ones whatever budget they pass.
    if (!m_regions)
        m_regions = std::make_unique<LightOpScene>(budget);
    return *m_regions;
}

bool EntityActionScene::RegionsOk()
{
    return Regions().Ok() && m_bOk;
}

EntityActionScene::Entity& EntityActionScene::GroupEntity(int place, uint32_t groupMask)
{
    gcRegionBase* region = Regions().Region(place);
    cGroup* group = region ? region->FindGroup(gcEntity::Type()) : nullptr;
    if (!group)
        m_bOk = false;
    // Without a group the entity is still made, outside any region, so that the caller gets a
    // usable reference; m_bOk records the failure.
    Entity& entity = group ? MakePlaced(mOCS::Identity(), mVec3::Zero(), group) : Placed(mVec3::Zero());
    entity.SetGroupMask(groupMask);
    return entity;
}

// Creates the prefab through the region's prefab group and sizes its instance array, leaving the
// callers to fill the slots. Null comes back when the region, the group, the prefab or the full
// array could not be had.
gcPrefab* EntityActionScene::NewPrefab(int place, uint32_t entityMask, int count)
{
    gcRegionBase* region = Regions().Region(place);
    cMemPool* pool = region ? Regions().Pool(place) : nullptr;
    cGroup* group = region ? region->FindGroup(gcPrefab::Type()) : nullptr;
    auto* prefab = group ? static_cast<gcPrefab*>(
                               group->CreateObject(gcPrefab::Type(), cGUID(0xEA5F, ++m_guids), pool, false, false))
                         : nullptr;
    if (prefab)
    {
        prefab->SetEntityMask(entityMask);
        prefab->GetInstances().SetSize(count);
    }
    if (!prefab || prefab->GetInstances().GetSize() != count)
    {
        m_bOk = false;
        return nullptr;
    }
    return prefab;
}

gcPrefab* EntityActionScene::EntityPrefab(int place, uint32_t entityMask, int count)
{
    // Two slots are added to the entity ones. For count 3 the array has 5: slots 0 to 2 hold
    // entities, slot 3 is not filled and slot 4 holds a static instance, so code that walks the
    // prefab meets a gap and another kind of instance.
    gcPrefab* prefab = NewPrefab(place, entityMask, count + 2);
    if (!prefab)
        return nullptr;
    cMemPool* pool = Regions().Pool(place);
    cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
    for (int i = 0; i < count; ++i)
    {
        auto* placed = cPoolNew<gcEntityPrefabInstance>(pool, prefab);
        instances.Set(i, placed);
        if (!placed || !placed->Create(cHandle(m_placedTemplate), nullptr, cGUID(0xEA5F, ++m_guids)))
            m_bOk = false;
    }
    instances.Set(count + 1, cPoolNew<gcStaticInstancePrefabInstance>(pool, prefab));
    return prefab;
}

namespace
{
// An entity prefab instance that names an entity it does not own.
class SharedEntityPrefabInstance : public gcEntityPrefabInstance
{
public:
    SharedEntityPrefabInstance(cBase* owner, gcEntity* entity) : gcEntityPrefabInstance(owner) { m_pInstance = entity; }
    // The derived destructor runs before the base one, so the pointer is already null when the
    // base cleans up and the shared entity survives.
    ~SharedEntityPrefabInstance() override { m_pInstance = nullptr; }
};
} // namespace

gcPrefab* EntityActionScene::SharedPrefab(int place, uint32_t entityMask, gcEntity& entity)
{
    gcPrefab* prefab = NewPrefab(place, entityMask, 1);
    if (!prefab)
        return nullptr;
    auto* shared = cPoolNew<SharedEntityPrefabInstance>(Regions().Pool(place), prefab, &entity);
    prefab->GetInstances().Set(0, shared);
    if (!shared)
        m_bOk = false;
    return prefab;
}

// Gives null for an index outside the array, an empty slot or an instance of another kind, so a
// test may ask for any slot that EntityPrefab made.
gcEntity* EntityActionScene::PrefabEntity(const gcPrefab& prefab, int i)
{
    const cBaseArrayT<gcPrefabInstance>& instances = prefab.GetInstances();
    const gcPrefabInstance* instance = i >= 0 && i < instances.GetSize() ? instances[i] : nullptr;
    return instance && instance->IsA(gcEntityPrefabInstance::Type())
               ? static_cast<const gcEntityPrefabInstance*>(instance)->GetEntity()
               : nullptr;
}

TestSimulatedController& EntityActionScene::Simulated(Entity& entity)
{
    // The controller is allocated on its own, so the returned reference stays valid when more
    // entries are added to the vector.
    auto& [owner, controller] = m_simulated.emplace_back(&entity, std::make_unique<TestSimulatedController>(nullptr, 0));
    SetOnlyController(*owner->GetModel(), controller.get());
    return *controller;
}

// The controller remains the caller's and has to outlive its use by the model; the destructor
// detaches it without deleting it.
void EntityActionScene::CurrentPhysics(Entity& entity, ePhysicsController& controller)
{
    SetOnlyController(*entity.GetModel(), &controller);
    m_currentPhysics.push_back(&entity);
}

// Gives the entity a simulated controller with count sphere bodies in a row along x, one unit
// apart. For an entity at x = 10 and count 3 they stand at 10, 11 and 12.
TestSimulatedController& EntityActionScene::SimulatedBodies(Entity& entity, int count, float radius)
{
    TestSimulatedController& controller = Simulated(entity);
    auto& bodies = m_bodies.emplace_back(std::make_unique<eRigidBodyState[]>(static_cast<size_t>(count)));
    for (int i = 0; i < count; ++i)
    {
        auto& shape = m_bodyShapes.emplace_back(std::make_unique<eSphereShape>());
        shape->m_shapeRadius = radius;
        shape->m_mass = 2.0f;
        // The inverse has to agree with the mass above: 1 / 2 = 0.5.
        shape->m_invMass = 0.5f;
        shape->m_invInertia = mVec3(1.0f, 1.0f, 1.0f);
        shape->ComputeMinAxis();
        shape->m_name.Set("body%d", i);
        eRigidBodyState& body = bodies[i];
        body.m_pShape = shape.get();
        // The index is stored in 8 bits, so the bodies have distinct indices up to a count of 256.
        body.m_colliderIndex = static_cast<uint8_t>(i);
        body.m_flags = eRigidBodyState::kFlagSimulated;
        mVec3 position = entity.GetLocalToWorld().position;
        position.x += static_cast<float>(i);
        body.m_frame = mOCS(position, mBasis::Identity());
    }
    controller.SetBodies(bodies.get(), count);
    // Controller and model point at the same array, so a change one of them makes to a body is
    // seen by the other.
    entity.GetModel()->SetColliderStates(bodies.get(), count);
    m_bodyModels.push_back(&entity);
    controller.m_walkOwnBodies = true;
    controller.SetActivated(true);
    return controller;
}

// Records the message and then lets the entity deliver it as usual. The two message types tested
// for are copied, so a test can read their contents after the sender's object is gone; other types
// leave their type and the excepted connection, with a null copy.
void EntityActionScene::Entity::Deliver(const nwMsg& message, nwConnectionHandle except)
{
    std::shared_ptr<const nwMsg> copy;
    if (const auto* sent = dynamic_cast<const gcMsgEntitySendMessage*>(&message))
        copy = std::make_shared<gcMsgEntitySendMessage>(*sent);
    else if (const auto* moved = dynamic_cast<const gcMsgEntityMoveTo*>(&message))
        copy = std::make_shared<gcMsgEntityMoveTo>(*moved);
    // The record is made before the base call, so messages that call might deliver to this entity
    // in turn come later in the list.
    delivered.push_back({&typeid(message), except, std::move(copy)});
    gcEntity::Deliver(message, except);
}
