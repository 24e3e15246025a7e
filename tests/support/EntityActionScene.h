#pragma once
// A running game for the entity actions' tests and benchmarks: templates
// whose entities get the test controller as their primary controller,
// placed entities whose models carry named nodes at frames a test sets, a
// current camera at a pose a test sets, points, and the event frame that
// actions run in. Entities spawned during a test are freed with the scene.
//
// Also, for the loops and casts: attachment (parent and child rings), the
// players' entities, a mouse drag box with viewport 0's camera, and a
// physics world (made on first use) holding static meshes and placed
// entities' models as collision bodies. The scene puts back the player
// slots, the drag and viewport 0's camera when it goes.
//
// Also, for the activation and message actions: a running map with regions
// in both slots (made on first use; places 0 the map, 1 and 2 slots 0 and 1)
// whose entity and prefab groups hold placed entities and entity prefab
// instances of given group masks, recording simulated controllers as the
// current physics controllers of placed entities' models, and placed
// entities that record what they deliver to the peers.
//
// Also, for the move, attach and path actions: entities whose primary
// controller is a rigid-body or a projectile controller, entities that
// another peer of a network game drives, and paths.
//
// Also, for the appearance, sound and decal actions: skins with their sets
// on a placed entity's model, entities with sub-geometries of the three
// controller kinds and with sound channels, sound effects, and the world's
// decal system on a renderer configuration (with the effects pool its
// decals come from and a simple sprite to project).
#include "core/cMemPool.h"
#include "engine/collision/eSphereShape.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/ePath.h"
#include "engine/world/ePoint.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/support/CameraScene.h"
#include "tests/support/MeshFileWriter.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestUI.h"
#include "tools/objectfile/EntityFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class LightOpScene;
class cGroup;
class eConfigBase;
class eDecalSystem;
class eSkin;
class eSoundEffect;
class eSpriteSimple;
class TestDecalSystem;
class TestParticleTemplate;
class TestSimulatedController;
class gcPrefab;

class EntityActionScene
{
public:
    // A placed entity: a template of the scene, a node model, active. It
    // records the messages it hands to the peers (copies of the entity
    // message kinds a test reads back) before handing them on.
    class Entity : public gcEntity
    {
    public:
        struct Delivered
        {
            const std::type_info* type;
            nwConnectionHandle except;
            std::shared_ptr<const nwMsg> copy;
        };
        using gcEntity::SetModel;
        CameraTest::NodeModel& Model() { return *static_cast<CameraTest::NodeModel*>(GetModel()); }
        void Deliver(const nwMsg& message, nwConnectionHandle except) override;
        std::vector<Delivered> delivered;
    };

    // The primary controller kinds a placed entity can be given.
    enum class Primary
    {
        kRigidBody,
        kProjectile,
        kBiped,
        kGroundVehicle,
    };

    // dynamicBudget: the game's pool of spawned entities; poolSize: the
    // scene's own pool (placed entities, templates, actions).
    explicit EntityActionScene(unsigned dynamicBudget = 0x100000, unsigned poolSize = 1u << 20);
    ~EntityActionScene();
    EntityActionScene(const EntityActionScene&) = delete;
    EntityActionScene& operator=(const EntityActionScene&) = delete;

    // False when the scene could not be built.
    bool Ok() const { return m_bOk; }

    // A template whose entities get the test controller, selected as primary;
    // spawnNode is its default spawn node.
    gcEntityTemplate* Template(const std::string& spawnNode = "");
    // A template as Template's whose entities also hang two sub-geometries
    // with controllers: 0 a curve (a beam), 1 a particle system.
    gcEntityTemplate* CurveAndParticleTemplate();
    // An active entity of a scene template whose model's own frame stands
    // at frame, moving at velocity.
    Entity& Placed(const mOCS& frame, const mVec3& velocity = mVec3::Zero());
    Entity& Placed(const mVec3& position, const mVec3& velocity = mVec3::Zero());
    // A placed entity of another scene template.
    Entity& PlacedOf(gcEntityTemplate* entityTemplate, const mVec3& position);
    // A placed entity of a template whose only primary controller is of the
    // kind (a projectile's template with the flags given), selected.
    Entity& PlacedWith(Primary kind, const mVec3& position, uint32_t projectileFlags = 0x1);
    // Makes the entity one that another peer of a network game drives: this
    // peer becomes a client of a network game until the scene goes.
    void Remote(Entity& entity);
    // A registered path with no rows (a test fills them).
    ePath* Path();
    // A stored enumeration of count entries: its values.
    std::vector<cEnumerationValue> Enumeration(int count);
    // A registered point at frame.
    ePoint* Point(const mOCS& frame);
    // Deletes a stored object the scene made (its handles stop resolving).
    void Remove(cObject* object);
    // The current camera, at a position and rotation (heading, pitch, roll).
    gcCamera& Camera(const mVec3& position, const mVec3& rotation);

    // Hangs child from parent (no node, at the parent's frame).
    void Attach(gcEntity& child, gcEntity& parent);
    // The entity of a player slot (null: none).
    void SetPlayerEntity(int slot, gcEntity* entity);
    // A drag box of the mouse in progress from one screen corner to the
    // other (centred, y up); EndDrag ends it.
    void Drag(const mVec2& from, const mVec2& to);
    void EndDrag();
    // Viewport 0's camera, at a position and rotation.
    gcCamera& ViewportCamera(const mVec3& position, const mVec3& rotation);

    // The physics world; false from PhysicsOk when it could not be made.
    CameraScene& Physics();
    bool PhysicsOk() { return Physics().Ok() && m_bOk; }
    // A static mesh of the triangles at the world's origin.
    eStaticModel& StaticMesh(const std::vector<MeshFile::Triangle>& triangles, int triListSize = 8);
    // The placed entity's model stands in the world as a box of the half
    // extents about its frame.
    void Solid(Entity& entity, const mVec3& half) { Physics().Solid(entity.Model(), half); }

    // The running map with regions in both slots, each place's pool of
    // budget bytes (taken on the first call); false from RegionsOk when it
    // could not be made.
    LightOpScene& Regions(unsigned budget = 1u << 20);
    bool RegionsOk();
    // A placed entity in the entity group of a place (0 the map, 1 and 2
    // the region slots) with its group mask.
    Entity& GroupEntity(int place, uint32_t groupMask);
    // A prefab in the prefab group of a place with its entity mask and
    // count entity prefab instances, each with an entity of the scene's
    // template; an empty slot and an instance of another kind follow them.
    gcPrefab* EntityPrefab(int place, uint32_t entityMask, int count);
    // Entities of the scene placed in a place's entity group go with the
    // scene, never with their region: unloading a slot that holds some is
    // not supported.
    // A prefab in the prefab group of a place with its entity mask and one
    // entity prefab instance that names the given entity (which stays the
    // scene's: the instance never deletes it).
    gcPrefab* SharedPrefab(int place, uint32_t entityMask, gcEntity& entity);
    // The entity of entry i of a prefab (null when none).
    static gcEntity* PrefabEntity(const gcPrefab& prefab, int i);
    // A recording simulated controller (no bodies), made the current
    // physics controller of the placed entity's model until the scene goes.
    TestSimulatedController& Simulated(Entity& entity);
    // As Simulated, activated, driving count bodies of the scene: spheres
    // of the radius (mass 2, inverse inertia 1 on each axis) named "body0",
    // "body1" ..., body i at the entity's position plus (i, 0, 0). The
    // model's colliders are those bodies, collider i being body i, until the
    // scene goes.
    // Makes a test's physics controller (which outlives the scene) the
    // current physics controller of the placed entity's model until the
    // scene goes.
    void CurrentPhysics(Entity& entity, ePhysicsController& controller);
    TestSimulatedController& SimulatedBodies(Entity& entity, int count, float radius = 0.5f);

    // Gives the placed entity's model a model template whose skin list
    // holds count skins (answered in list order), each with sets material,
    // surface and collision-mask sets of its own.
    std::vector<eSkin*> Skins(Entity& entity, int count, int sets);
    // A skin in no template's list, with sets sets of each kind.
    eSkin* Skin(int sets);
    // A template as Template's whose entities hang three sub-geometries with
    // controllers (0 a curve, 1 a particle system, 2 a child model) and have
    // two sound channels, the second replicated.
    gcEntityTemplate* AppearanceTemplate();
    // A stored sound effect of no tracks: a play of it starts and goes on
    // until it is stopped.
    eSoundEffect* SoundEffect();
    // The world's decal system, on a renderer configuration of the scene's
    // made current (with an effects pool for its decals) until the scene
    // goes; made on the first call.
    eDecalSystem& Decals();
    // A stored simple sprite over a textured material (64 by 32 texels).
    eSpriteSimple* DecalSprite();

    // The stack data and parameters of frames pushed with Run.
    gcEventStackData data;
    gcEventParams params;
    // Runs f inside an event frame of data and params.
    template <class F>
    void Run(F f)
    {
        const gcEvent event;
        gcEvent::gcStack frame(&event, params, data);
        f();
    }

    // Velocities the test controllers were told since the last call.
    static int TakeVelocityCalls();
    // The spawned entities that are still in the game (on the destroy list
    // or not).
    std::vector<gcEntity*> Spawned() const;
    // Frees the entities on the destroy list.
    void FreeDestroyed();
    // Destroys and frees every spawned entity.
    void ClearSpawned();

    cMemPool* Pool() { return &m_pool; }
    cMemPool* DynamicPool() const { return m_game->GetDynamicPool(); }

private:
    // Writes bytes as a file of the scene's disc and hands it, open, to read.
    // The template block Template writes, with more in it.
    // controllers, when given, replaces the test controller template (the
    // default primary controller keeps the scene's id).
    // sounds, when given, are its sound configs.
    gcEntityTemplate* ReadTemplate(const std::string& spawnNode, const EntityFiles::Elements& subGeoms,
                                   const EntityFiles::Elements* controllers = nullptr,
                                   const EntityFiles::Elements* sounds = nullptr);
    bool ReadFile(const std::string& name, const std::vector<uint8_t>& bytes, const std::function<bool(cFile&)>& read);
    // A loaded test particle geom template, the geometry the sub-geometry
    // configs hang.
    const TestParticleTemplate* ParticleGeomTemplate();
    // A placed entity registered in group (with the manager when null).
    Entity& MakePlaced(const mOCS& frame, const mVec3& velocity, cGroup* group);
    // A new prefab of a place with its entity mask and count empty slots.
    gcPrefab* NewPrefab(int place, uint32_t entityMask, int count);

    bool m_bOk = true;
    cTestFactory m_factory;
    cDynamicMemPool m_pool;
    // A host folder that is the disc only while a template is read.
    std::string m_discRoot;
    std::unique_ptr<TestUIGame> m_game;
    cEnumeration* m_controllerIds = nullptr;
    cEnumerationValue m_controllerId;
    gcEntityTemplate* m_placedTemplate = nullptr;
    std::vector<gcEntityTemplate*> m_templates;
    std::vector<Entity*> m_placed;
    std::vector<ePoint*> m_points;
    // The network flags Remote changed, put back when the scene goes.
    bool m_bNetSaved = false;
    uint32_t m_savedNetFlags = 0;
    int m_savedClientId = 0;
    gcCamera m_camera;
    uint32_t m_guids = 0;
    int m_savedActive = 0;
    bool m_bPlayersSet = false;
    // Declared after the meshes, so the world lets go of them first.
    std::vector<std::unique_ptr<eMeshShape>> m_meshes;
    std::unique_ptr<CameraScene> m_physics;
    // Controllers installed on placed models; taken out before the models go.
    std::vector<std::pair<Entity*, std::unique_ptr<TestSimulatedController>>> m_simulated;
    // Bodies and shapes SimulatedBodies made (the models let go of them
    // first).
    std::vector<std::unique_ptr<eRigidBodyState[]>> m_bodies;
    std::vector<std::unique_ptr<eSphereShape>> m_bodyShapes;
    std::vector<Entity*> m_bodyModels;
    std::vector<Entity*> m_currentPhysics;
    // Goes after the placed entities (some are in its groups), before the
    // templates.
    std::unique_ptr<LightOpScene> m_regions;
    // The decal system and the engine configuration its effects pool
    // replaced.
    std::unique_ptr<TestDecalSystem> m_decals;
    std::unique_ptr<eConfigBase> m_effectsConfig;
    eConfigBase* m_savedEngineConfig = nullptr;
};
