#pragma once
// The simulated-model scene with a biped template: each model is one unit
// box (lowest point 0.5 below its centre) driven by a biped controller,
// never sleeping, on static triangle meshes read as stored from the disc
// that the user's writeFile fills. No test framework here: the tests'
// fixture and the benchmarks share it.
#include "engine/collision/eMeshShape.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/controller/SimulatedModelScene.h"
#include "tools/objectfile/CollisionMeshFiles.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BipedScene : public SimulatedModelScene
{
public:
    static constexpr float kDt = 1.0f / 60.0f;

    BipedScene()
    {
        delete simulated;
        biped = new eSimulatedBipedControllerTemplate(&modelTemplate);
        simulated = biped;
    }
    ~BipedScene() override { models.clear(); }

    // A mesh of the triangles, read as stored, filed as static geometry.
    eStaticModel* AddMesh(const std::vector<MeshFile::Triangle>& soup)
    {
        ObjectFileWriter w;
        CollisionFiles::MeshBlock(w, {}, MeshFile::Build(soup, 8));
        const std::string name = "biped_mesh" + std::to_string(meshes.size()) + ".bin";
        if (!writeFile)
            return nullptr;
        writeFile(name, w.Finish());
        cFile file;
        auto& mesh = *meshes.emplace_back(std::make_unique<eMeshShape>());
        if (!file.Open(name.c_str()))
            return nullptr;
        const bool read = mesh.Read(file, &game.pool);
        file.Close(false);
        return read ? &AddStatic(&mesh) : nullptr;
    }
    // A square of side 2 half centred at (cx, cy), tilted by the angle about
    // the y axis (rising toward -x), passing through height z at its centre.
    static void Slope(std::vector<MeshFile::Triangle>* soup, float cx, float cy, float half, float z,
                      float degrees = 0.0f)
    {
        const float t = std::tan(degrees * 0.017453292f);
        const auto at = [&](float x, float y) {
            return MeshFile::Vec{cx + x, cy + y, z - t * x};
        };
        soup->push_back({{at(-half, -half), at(half, -half), at(half, half)}});
        soup->push_back({{at(-half, -half), at(half, half), at(-half, half)}});
    }

    // Heights of the walking floor: level ground, a step up and down again,
    // then a ledge down to a lower floor.
    static constexpr float kStepStart = 2.0f;
    static constexpr float kStepHeight = 0.1f;
    static constexpr float kStepEnd = 4.0f;
    static constexpr float kLedge = 6.0f;
    static constexpr float kLowerFloor = -1.5f;
    // The walking floor of lanes 2 m wide side by side along +y, lane k
    // centred on y = 2k: from x = -6 level at height 0, from kStepStart the
    // step, from kStepEnd level again, from kLedge the lower floor (to
    // x = 14), all of 2 m tiles.
    eStaticModel* StepAndLedgeFloor(int lanes = 1)
    {
        std::vector<MeshFile::Triangle> soup;
        for (int k = 0; k < lanes; ++k)
        {
            const float y = 2.0f * static_cast<float>(k);
            for (float x = -5.0f; x < kStepStart; x += 2.0f)
                Slope(&soup, x, y, 1.0f, 0.0f);
            for (float x = kStepStart + 1.0f; x < kStepEnd; x += 2.0f)
                Slope(&soup, x, y, 1.0f, kStepHeight);
            for (float x = kStepEnd + 1.0f; x < kLedge; x += 2.0f)
                Slope(&soup, x, y, 1.0f, 0.0f);
            for (float x = kLedge + 1.0f; x < 14.0f; x += 2.0f)
                Slope(&soup, x, y, 1.0f, kLowerFloor);
        }
        return AddMesh(soup);
    }

    // The unit box's config: the biped fields as given, never sleeping.
    eSimulatedBipedControllerConfig& AddBipedConfig(uint32_t bipedFlags, float probeDepth = 0.2f,
                                                    float castRadius = 0.3f, float clampDepth = 0.0f,
                                                    const char* collider = "body")
    {
        auto* config = new eSimulatedBipedControllerConfig(simulated);
        config->m_name.SetText(collider);
        config->m_flags = eSimulatedControllerConfig::kFlagNeverSleeps;
        config->m_bipedFlags = bipedFlags;
        config->m_probeDepth = probeDepth;
        config->m_castRadius = castRadius;
        config->m_clampDepth = clampDepth;
        simulated->m_configs.InsertAt(simulated->m_configs.GetSize(), config);
        return *config;
    }
    // The unit box on the root node, with its config.
    eSimulatedBipedControllerConfig& OneBox(uint32_t bipedFlags, float probeDepth = 0.2f, float castRadius = 0.3f,
                                            float clampDepth = 0.0f)
    {
        if (NumShapes() == 0)
            AddBox("body", 0);
        return AddBipedConfig(bipedFlags, probeDepth, castRadius, clampDepth);
    }
    static eSimulatedBipedController* Biped(const eDynamicModel& model)
    {
        return static_cast<eSimulatedBipedController*>(
            model.GetPhysicsControllerByType(eSimulatedBipedController::Type()));
    }
    // A new model whose biped controller is made current and activated,
    // placed with its lowest point at the position; null when it is not
    // active afterwards.
    eSimulatedBipedController* NewBiped(const mVec3& lowest)
    {
        eDynamicModel& model = NewModel();
        if (!model.SetPhysicsController(eSimulatedBipedController::Type()))
            return nullptr;
        model.ActivatePhysicsController(true);
        eSimulatedBipedController* c = Biped(model);
        if (!c || !c->IsActivated() || !c->GetRootBody())
            return nullptr;
        Place(c, lowest);
        return c;
    }
    // Puts the biped's body with its lowest point at the position, at rest,
    // as a snap of the model does.
    static void Place(eSimulatedBipedController* c, const mVec3& lowest)
    {
        eRigidBodyState* body = c->GetRootBody();
        const mOCS frame(mVec3(lowest.x, lowest.y, lowest.z + 0.5f), mBasis::Identity());
        body->SetLocalToWorld(frame, false);
        body->SetLastLocalToWorld(frame);
        body->m_linearVelocity = mVec3::Zero();
        body->InvalidatePairs();
        body->Update(false);
        c->OnSnappedTo();
    }
    // One sub-step of the world.
    static void Step()
    {
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        ePhysics::Get()->Step(kDt);
    }

    eSimulatedBipedControllerTemplate* biped = nullptr;
    // Puts a file on the disc the meshes are read from.
    std::function<void(const std::string&, const std::vector<uint8_t>&)> writeFile;
    std::vector<std::unique_ptr<eMeshShape>> meshes;
};
