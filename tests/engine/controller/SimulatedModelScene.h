#pragma once
// Dynamic models whose bodies a real simulated controller drives in the real
// physics world. A test lays out the skeleton's nodes, the mesh's collision
// shapes (boxes and constrained sets), its joints and the simulated
// template's configs, then makes models of that mesh: each model has the
// keyframed main controller and the simulated one, and Start makes the
// simulated one current and activates it.
//
// The models get a room of their own (they have no visible volume, so the
// world never looks for another one): bodies outside every room do not
// integrate. No test framework here: the tests' fixture and the benchmarks
// share it.
#include "core/cManager.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eRoom.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"

#include <initializer_list>
#include <memory>
#include <vector>

// The game factory first, so stored sets outlive the world and the models.
struct SimulatedModelGame
{
    PooledFactory<cTestGame> game{"SimulatedModelTest", nullptr, 1u << 22};
};

class SimulatedModelScene : public SimulatedModelGame, public CollisionQueryWorld
{
public:
    SimulatedModelScene()
    {
        started = StartWorld(game.factory, &game.pool);
        // Node 0 is the root.
        AddNode("root", -1, mVec3::Zero());
        mesh.m_nNumStates = 1;
        simulated = new eSimulatedControllerTemplate(&modelTemplate);
    }
    virtual ~SimulatedModelScene()
    {
        models.clear();
        StopWorld();
        if (meshAdded)
            cManager::Remove(&mesh);
        if (!finished)
            delete simulated;
    }

    // A node under the parent at the position (relative to the parent).
    int AddNode(const char* name, int parent, const mVec3& position)
    {
        const int i = mesh.m_nodes.GetSize();
        mesh.m_nodes.SetSize(i + 1);
        mesh.m_nodes[i].m_parent = parent;
        mesh.m_nodes[i].m_name.SetText(name);
        mesh.m_nodes[i].m_restTransform.position = position;
        return i;
    }
    // A box of mass 5 on the node; parent is the index of the shape it
    // stands under (-1: none).
    eBoxShape& AddBox(const char* name, int node, const mVec3& half = mVec3(0.5f, 0.5f, 0.5f), int parent = -1,
                      int meshState = -1)
    {
        auto* box = new eBoxShape(&mesh);
        box->m_halfExtents = half;
        box->m_mass = 5.0f;
        box->m_invMass = 0.2f;
        const float x = 2 * half.x, y = 2 * half.y, z = 2 * half.z;
        box->m_invInertia = mVec3(12.0f / (5.0f * (y * y + z * z)), 12.0f / (5.0f * (x * x + z * z)),
                                  12.0f / (5.0f * (x * x + y * y)));
        box->m_shapeRadius = box->GetShapeRadius();
        box->ComputeMinAxis();
        return static_cast<eBoxShape&>(AddShape(box, name, node, parent, meshState));
    }
    // A constrained set of the mesh shapes listed.
    eConstrainedShape& AddConstrained(const char* name, std::initializer_list<int> shapes, int parent = -1,
                                      int node = 0)
    {
        std::vector<int> list(shapes);
        return AddConstrained(name, list, parent, node);
    }
    eConstrainedShape& AddConstrained(const char* name, const std::vector<int>& shapes, int parent = -1,
                                      int node = 0)
    {
        auto* set = new eConstrainedShape(&mesh);
        set->m_meshShapeIndices.SetSize(static_cast<int>(shapes.size()));
        for (size_t i = 0; i < shapes.size(); ++i)
            set->m_meshShapeIndices[static_cast<int>(i)] = shapes[i];
        return static_cast<eConstrainedShape&>(AddShape(set, name, node, parent, -1));
    }
    int NumShapes() const { return mesh.m_colliders.GetSize(); }
    // A joint between the mesh shapes a and b (b = -1: to the world).
    template <class J>
    J& AddJoint(int a, int b, const mVec3& frameA, const mVec3& frameB = mVec3::Zero())
    {
        auto* joint = new J(&mesh);
        joint->m_colliderA = a;
        joint->m_colliderB = b;
        joint->m_localFrameA.position = frameA;
        joint->m_localFrameB.position = frameB;
        mesh.m_joints.InsertAt(mesh.m_joints.GetSize(), joint);
        return *joint;
    }
    eSimulatedControllerConfig& AddConfig(const char* collider, uint32_t flags = 0)
    {
        auto* config = new eSimulatedControllerConfig(simulated);
        config->m_name.SetText(collider);
        config->m_flags = flags;
        simulated->m_configs.InsertAt(simulated->m_configs.GetSize(), config);
        return *config;
    }
    // Files the mesh and gives the model template its controllers.
    void Finish()
    {
        if (finished)
            return;
        finished = true;
        meshAdded = cManager::Add(&mesh);
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.Reset(&game.pool, true);
        auto* keyframed = new eKeyframedControllerTemplate(&modelTemplate);
        modelTemplate.GetPhysicsControllerTemplates().InsertAt(0, keyframed);
        modelTemplate.GetPhysicsControllerTemplates().InsertAt(1, simulated);
        modelTemplate.m_maxContactImpulse = -1.0f; // nothing breaks unless a test asks
    }

    // A model of the mesh, active in the world unless asked otherwise.
    eDynamicModel& NewModel(bool active = true)
    {
        Finish();
        auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
        PlaceModel(model, active);
        return model;
    }
    // Gives a model (the scene's or another's, after Finish) the mesh's
    // template and the scene's room; an active one also enters the world
    // with the scene's masks and surfaces.
    void PlaceModel(eDynamicModel& model, bool active = true)
    {
        model.SetTemplatePointer(&modelTemplate);
        model.Reset(&game.pool, true);
        if (active)
        {
            model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
            model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
            for (int i = 0; i < model.GetNumColliderStates(); ++i)
                model.GetColliderState()[i].CacheCollisionMask();
            model.SetWorld(&world);
            model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        }
        model.SetPrimaryRoom(&room);
    }
    static eSimulatedController* Simulated(const eDynamicModel& model)
    {
        ePhysicsController* c = model.GetPhysicsControllerByType(eSimulatedController::Type());
        return static_cast<eSimulatedController*>(c);
    }
    // Makes the simulated controller current and activates it.
    static eSimulatedController* Start(eDynamicModel& model)
    {
        if (!model.SetPhysicsController(eSimulatedController::Type()))
            return nullptr;
        model.ActivatePhysicsController(true);
        eSimulatedController* c = Simulated(model);
        return c && c->IsActivated() ? c : nullptr;
    }
    // Frames of the world at the ticks each (two sub-steps a frame).
    static void RunFrames(int frames, int ticks = 10)
    {
        for (int i = 0; i < frames; ++i)
            ePhysics::Get()->Update(cTimeValue(ticks));
    }
    // Where a point of a body's frame is in the world.
    static mVec3 InWorld(const eRigidBodyState& body, const mVec3& local)
    {
        mVec3 p;
        p.Xform(local, body.GetLocalToWorld());
        return p;
    }

    bool started = false;
    bool finished = false;
    bool meshAdded = false;
    eRoom room;
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eSimulatedControllerTemplate* simulated = nullptr;
    std::vector<std::unique_ptr<eDynamicModel>> models;

    SimulatedModelScene(const SimulatedModelScene&) = delete;
    SimulatedModelScene& operator=(const SimulatedModelScene&) = delete;

private:
    eShape& AddShape(eShape* shape, const char* name, int node, int parent, int meshState)
    {
        shape->m_name.SetText(name);
        shape->m_nodeIndex = node;
        shape->m_baseShapeIndex = parent;
        shape->m_meshState = meshState;
        mesh.m_colliders.InsertAt(mesh.m_colliders.GetSize(), shape);
        return *shape;
    }
};
