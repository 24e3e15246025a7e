#pragma once
// The simulated-model scene with a ground vehicle template: the vehicle body
// is a flat box ("body", half extents 1 x 1.5 x 0.25) on the root node, with
// attachment nodes at its bottom face (four corners at x = +-0.8,
// y = +-1.0, and whatever a test adds) and a wheel node under each, on
// static triangle meshes read as stored from the disc that the user's
// writeFile fills. No test framework here: the tests' fixture and the
// benchmarks share it.
#include "engine/collision/eMeshShape.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/controller/SimulatedModelScene.h"
#include "tools/objectfile/CollisionMeshFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GroundVehicleScene : public SimulatedModelScene
{
public:
    static constexpr float kDt = 1.0f / 60.0f;
    // The body box and where its corner supports sit (on its bottom face).
    static constexpr float kHalfX = 1.0f;
    static constexpr float kHalfY = 1.5f;
    static constexpr float kHalfZ = 0.25f;
    static constexpr float kCornerX = 0.8f;
    static constexpr float kCornerY = 1.0f;

    GroundVehicleScene()
    {
        delete simulated;
        ground = new eGroundVehicleControllerTemplate(&modelTemplate);
        simulated = ground;
    }
    ~GroundVehicleScene() override { models.clear(); }

    // A mesh of the triangles, read as stored, filed as static geometry.
    eStaticModel* AddMesh(const std::vector<MeshFile::Triangle>& soup)
    {
        ObjectFileWriter w;
        CollisionFiles::MeshBlock(w, {}, MeshFile::Build(soup, 8));
        const std::string name = "vehicle_mesh" + std::to_string(meshes.size()) + ".bin";
        if (!writeFile)
            return nullptr;
        writeFile(name, w.Finish());
        cFile file;
        auto& shape = *meshes.emplace_back(std::make_unique<eMeshShape>());
        if (!file.Open(name.c_str()))
            return nullptr;
        const bool read = shape.Read(file, &game.pool);
        file.Close(false);
        return read ? &AddStatic(&shape) : nullptr;
    }
    // A level square of side 2 half centred at (cx, cy) at height z, facing
    // up.
    static void Square(std::vector<MeshFile::Triangle>* soup, float cx, float cy, float half, float z)
    {
        const auto at = [&](float x, float y) { return MeshFile::Vec{cx + x, cy + y, z}; };
        soup->push_back({{at(-half, -half), at(half, -half), at(half, half)}});
        soup->push_back({{at(-half, -half), at(half, half), at(-half, half)}});
    }
    // A level floor of 2 m tiles, tiles x tiles, from (x0, y0), at height z.
    eStaticModel* Floor(float x0, float y0, int tiles, float z = 0.0f)
    {
        std::vector<MeshFile::Triangle> soup;
        for (int i = 0; i < tiles; ++i)
            for (int j = 0; j < tiles; ++j)
                Square(&soup, x0 + 2.0f * i + 1.0f, y0 + 2.0f * j + 1.0f, 1.0f, z);
        return AddMesh(soup);
    }

    // The body box of the mass on the root node (inertia of a solid box).
    eBoxShape& Body(float mass)
    {
        eBoxShape& box = AddBox("body", 0, mVec3(kHalfX, kHalfY, kHalfZ));
        const float x = 2 * kHalfX, y = 2 * kHalfY, z = 2 * kHalfZ;
        box.m_mass = mass;
        box.m_invMass = 1.0f / mass;
        box.m_invInertia = mVec3(12.0f / (mass * (y * y + z * z)), 12.0f / (mass * (x * x + z * z)),
                                 12.0f / (mass * (x * x + y * y)));
        return box;
    }
    // An attachment node under the root at the position, with a wheel node
    // under it at the offset; answers the attachment node.
    int Attach(const std::string& name, const mVec3& at, const mVec3& wheelOffset = mVec3::Zero())
    {
        const int node = AddNode(name.c_str(), 0, at);
        AddNode(("tyre_" + name).c_str(), node, wheelOffset);
        return node;
    }
    // The four corner attachments fl, fr, rl, rr (front at +y, right at +x).
    void Corners()
    {
        Attach("fl", mVec3(-kCornerX, kCornerY, -kHalfZ));
        Attach("fr", mVec3(kCornerX, kCornerY, -kHalfZ));
        Attach("rl", mVec3(-kCornerX, -kCornerY, -kHalfZ));
        Attach("rr", mVec3(kCornerX, -kCornerY, -kHalfZ));
    }
    // A support config on the attachment node (and its wheel node).
    static eGroundVehicleSupportConfig* Support(eGroundVehicleControllerConfig& config, const std::string& node,
                                                uint32_t flags = 0)
    {
        auto* s = new eGroundVehicleSupportConfig(&config);
        s->m_attachNodeName.SetText(node.c_str());
        s->m_wheelNodeName.SetText(("tyre_" + node).c_str());
        s->m_flags = flags;
        config.m_supports.InsertAt(config.m_supports.GetSize(), s);
        return s;
    }
    // A ground config whose body and simulated collider are "body", with
    // supports on the attachment nodes.
    eGroundVehicleControllerConfig& AddGroundConfig(const std::vector<std::string>& supports,
                                                    bool neverSleeps = true)
    {
        auto* config = new eGroundVehicleControllerConfig(simulated);
        config->m_name.SetText("body");
        config->m_bodyName.SetText("body");
        config->m_flags = neverSleeps ? eSimulatedControllerConfig::kFlagNeverSleeps : 0;
        for (const std::string& node : supports)
            Support(*config, node);
        simulated->m_configs.InsertAt(simulated->m_configs.GetSize(), config);
        return *config;
    }
    // Identity node order, so that a pose update composes every node.
    void OrderNodes()
    {
        mesh.m_nodeOrder.SetSize(mesh.m_nodes.GetSize());
        for (int i = 0; i < mesh.m_nodeOrder.GetSize(); ++i)
            mesh.m_nodeOrder[i] = i;
    }

    static eGroundVehicleController* Vehicle(const eDynamicModel& model)
    {
        return static_cast<eGroundVehicleController*>(
            model.GetPhysicsControllerByType(eGroundVehicleController::Type()));
    }
    // A new model whose ground controller is made current and activated at
    // the origin (where the model's pose is), then moved so that the body's
    // centre is at the position; null when it has no vehicle body.
    eGroundVehicleController* NewVehicle(const mVec3& centre)
    {
        OrderNodes();
        eDynamicModel& model = NewModel();
        if (!model.SetPhysicsController(eGroundVehicleController::Type()))
            return nullptr;
        model.ActivatePhysicsController(true);
        eGroundVehicleController* c = Vehicle(model);
        if (!c || !c->IsActivated() || !c->GetVehicleBody())
            return nullptr;
        // Hard surfaces, as a model's mesh state gives its colliders, so
        // that other vehicles' casts see the body.
        for (int i = 0; i < model.GetNumColliderStates(); ++i)
            model.GetColliderState()[i].CacheHardSurface();
        Place(c, centre);
        return c;
    }
    // Puts the vehicle body's centre at the position, level and at rest.
    static void Place(eGroundVehicleController* c, const mVec3& centre)
    {
        eRigidBodyState* body = c->GetVehicleBody();
        const mOCS frame(centre, mBasis::Identity());
        body->SetLocalToWorld(frame, false);
        body->SetLastLocalToWorld(frame);
        body->m_linearVelocity = mVec3::Zero();
        body->m_angularVelocity = mVec3::Zero();
        body->InvalidatePairs();
        body->Update(false);
    }
    // One sub-step of the world.
    static void Step()
    {
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        ePhysics::Get()->Step(kDt);
    }

    eGroundVehicleControllerTemplate* ground = nullptr;
    // Puts a file on the disc the meshes are read from.
    std::function<void(const std::string&, const std::vector<uint8_t>&)> writeFile;
    std::vector<std::unique_ptr<eMeshShape>> meshes;
};
