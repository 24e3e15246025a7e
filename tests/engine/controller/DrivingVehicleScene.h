#pragma once
// The ground-vehicle scene with a car: the 400 kg body box on four corner
// supports (radius 0.25, travel 0.5 up and down, resting at mid travel),
// all powered, the front pair steerable, each with a wheel node that the
// support turns, steers and moves in the pose. Every wheel node hangs
// kWheelDrop below its attachment node and is turned a quarter about the
// vertical, so that its own axes differ from the attachment's. The terrain
// is a level triangle mesh. No test framework here: the tests' fixture and
// the benchmarks share it.
#include "engine/anim/eDynamicModel.h"
#include "tests/engine/controller/GroundVehicleScene.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class DrivingVehicleScene : public GroundVehicleScene
{
public:
    static constexpr float kMass = 400.0f;
    static constexpr float kMaxSpeed = 20.0f;
    static constexpr float kWheelRadius = 0.25f;
    static constexpr float kWheelDrop = 0.1f;
    static constexpr float kWheelTurn = 90.0f;
    // The body's centre height when the car rests on level ground at 0.
    static constexpr float kRestHeight = kWheelRadius + kHalfZ;
    static constexpr uint32_t kMeshAnimated = eGroundVehicleSupportConfig::kMeshRotation |
                                              eGroundVehicleSupportConfig::kMeshSteering |
                                              eGroundVehicleSupportConfig::kMeshPosition;

    // Level terrain of 2 m tiles, tiles x tiles, centred on the origin at
    // height 0; null when the mesh could not be built.
    eStaticModel* Terrain(int tiles) { return Floor(-static_cast<float>(tiles), -static_cast<float>(tiles), tiles); }

    // The car's body, nodes and config (supports fl, fr, rl, rr). A test
    // may change the config before the first NewCar; NewCar registers the
    // wheel nodes with the model template.
    eGroundVehicleControllerConfig& Car()
    {
        Body(kMass);
        Corners();
        for (const char* name : {"fl", "fr", "rl", "rr"})
        {
            const int wheel = mesh.GetNodeIndex(cName(("tyre_" + std::string(name)).c_str()), 0);
            if (wheel < 0)
                continue;
            mOCS& rest = mesh.m_nodes[wheel].m_restTransform;
            rest.position = mVec3(0.0f, 0.0f, -kWheelDrop);
            rest.basis.SetAxisAngle(mVec3(0.0f, 0.0f, 1.0f), kWheelTurn);
        }
        eGroundVehicleControllerConfig& config = AddGroundConfig({"fl", "fr", "rl", "rr"});
        config.m_maxSpeed = kMaxSpeed;
        for (int i = 0; i < config.m_supports.GetSize(); ++i)
        {
            eGroundVehicleSupportConfig* s = config.m_supports[i];
            s->m_radius = kWheelRadius;
            s->m_compressedLoad = 200.0f;
            s->m_flags = eGroundVehicleSupportConfig::kPowered | kMeshAnimated |
                         (i < 2 ? eGroundVehicleSupportConfig::kSteerable : 0u);
        }
        return config;
    }

    // A car whose body's centre is at the position, level, facing +y; its
    // model has had its first (snap) update. Null when it could not be
    // made.
    eGroundVehicleController* NewCar(const mVec3& centre)
    {
        OrderNodes();
        if (!registered)
        {
            Finish();
            modelTemplate.InitializeNodeControllers(&mesh);
            registered = true;
        }
        eGroundVehicleController* c = NewVehicle(centre);
        if (!c || !c->GetModel())
            return nullptr;
        // The snap puts the body where the model is; then it goes where
        // it was asked.
        c->GetModel()->Update(cTimeValue(10), cTimeValue(10));
        Place(c, centre);
        c->SetVelocityScale(0.0f, mVec3(0.0f, 1.0f, 0.0f));
        return c;
    }

    // The pose update of the car's model with its node controllers (the
    // animation keys are the rest pose).
    static void Pose(eGroundVehicleController* c, int time)
    {
        eDynamicModel* model = c->GetModel();
        model->DirtyUpdateFlag(eDynamicModel::kUpdatePose | eDynamicModel::kUpdateNodeControllers);
        model->Update(cTimeValue(10), cTimeValue(time));
    }

    // The owner's inputs: throttle (share of the top speed, along the
    // body's forward axis), steering and drive flags.
    static void Drive(eGroundVehicleController* c, float throttle, float steer, uint8_t flags = 0)
    {
        c->SetVelocityScale(throttle, c->GetVehicleBody()->GetOrientation().forward);
        c->m_steerInput = steer;
        c->m_driveFlags = flags;
    }
    static float ForwardSpeed(const eGroundVehicleController* c)
    {
        const eRigidBodyState* body = c->GetVehicleBody();
        return body->m_linearVelocity.Dot(body->GetOrientation().forward);
    }
    // The body's heading in degrees (about +z, 0 facing +y).
    static float Heading(const eGroundVehicleController* c)
    {
        mVec3 hpr;
        c->GetVehicleBody()->GetOrientation().GetHPR(&hpr);
        return hpr.x;
    }

    bool registered = false;
};
