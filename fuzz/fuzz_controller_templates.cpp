// Any bytes as a physics-controller template or config: the first byte
// picks the kind, the rest is the file holding its block (and, after a
// template's, a block for the controller it makes). The object read is
// copied; a template then makes, keeps and deletes the controller of a
// model with two named colliders, and a keyframed controller measures and
// moves the colliders. A movable-fluid template makes a fluid, which reads
// the rest of the file as its own block, is reset, moved, activated and
// copied; a fluid read alone is reset without a template. An air vehicle
// controller looks for its body in every shape and runs both of its steps
// in every direct mode. A ground vehicle changes shape, casts and drops its
// contacts without a world.
#include "core/cFile.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eKeyframedControllerConfig.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/physics/eRigidBodyState.h"
#include "fuzz/support/FuzzDisc.h"
#include "math/mBox.h"

#include <cstdint>
#include <iterator>

namespace
{
struct Model
{
    Model()
    {
        const char* names[] = {"body", "arm"};
        for (int i = 0; i < 2; ++i)
        {
            shapes[i].m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
            shapes[i].m_name.SetText(names[i]);
            bodies[i].SetShape(&shapes[i]);
            bodies[i].m_pModel = &model;
        }
        model.SetColliderStates(bodies, 2);
    }
    eBoxShape shapes[2];
    eRigidBodyState bodies[2];
    eDynamicModel model;
};

void Drive(eKeyframedController& controller)
{
    mBox box;
    mOCS frame = mOCS::Identity();
    const int shapes = controller.m_pTemplate ? controller.m_pTemplate->GetNumConfigs() : 0;
    for (int shape = 0; shape <= shapes; ++shape)
    {
        controller.m_nCurrentShape = shape;
        controller.GetColliderAABB(&box, frame);
        controller.GetColliderSnapHeight();
    }
    for (int body = -1; body <= controller.GetNumSubObjects(); ++body)
    {
        frame.position = mVec3(0.1f * body, 0.0f, 0.0f);
        controller.SetLocalToWorld(body, frame, 20, false);
        controller.SetLocalToWorld(body, frame, 20, false);
    }
}

// A ground vehicle of a model without mesh or world: its shapes, a cast
// that finds nothing, contacts dropped, a copy and a reset.
void DriveGround(cMemPool* pool, eGroundVehicleController& vehicle)
{
    const int shapes = vehicle.m_pTemplate ? vehicle.m_pTemplate->GetNumConfigs() : 0;
    for (int shape = -1; shape <= shapes; ++shape)
        vehicle.ChangeShape(shape, mVec3::Zero(), false);
    vehicle.ActivateVehicleShape();
    vehicle.LockSupportPositions();
    vehicle.GenerateExtraContacts(1.0f / 60.0f);
    vehicle.AddConstraints(nullptr, 1.0f / 60.0f);
    vehicle.RemoveContacts(nullptr);
    for (int i = -1; i <= vehicle.GetNumSupports(); ++i)
        vehicle.GetSupport(i);
    delete vehicle.Copy(pool, nullptr);
    vehicle.DeactivateVehicleShape();
    vehicle.Reset(pool, false);
}

void DriveFluid(cMemPool* pool, eDynamicFluid& fluid)
{
    fluid.Reset(pool, true);
    fluid.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(1.0f, 2.0f, 3.0f);
    fluid.SetLocalToWorld(frame);
    fluid.Update(cTimeValue(0), cTimeValue(0));
    fluid.ContainsPoint(frame.position);
    fluid.Reset(pool, false);
    delete fluid.Copy(pool, nullptr);
    fluid.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
}

void DriveAir(cMemPool* pool, eAirVehicleController& air)
{
    char name[cHandle::kNameCapacity];
    air.GetName(name);
    air.m_desiredVelocity = mVec3(3.0f, -4.0f, 1.0f);
    air.m_desiredHPR = mVec3(120.0f, 30.0f, -45.0f);
    const int shapes = air.m_pTemplate ? air.m_pTemplate->GetNumConfigs() : 0;
    for (int shape = -1; shape <= shapes; ++shape)
    {
        // Not active: an index in range is only stored.
        air.ChangeShape(shape, mVec3::Zero(), true);
        air.ActivateVehicle();
        for (int flags = 0; flags < 4; ++flags)
        {
            air.m_setVelocityDirectly = (flags & 1) != 0;
            air.m_setOrientationDirectly = (flags & 2) != 0;
            air.UpdatePreSolve(1.0f / 120.0f);
            air.IntegrateLocalToWorld(1.0f / 120.0f);
        }
    }
    air.Reset(pool, false);
}

void ReadAndDrive(uint8_t selector, cFile& file)
{
    const cType* kinds[] = {
        eKeyframedControllerTemplate::Type(),      eKeyframedControllerConfig::Type(),
        eSimulatedControllerTemplate::Type(),      eSimulatedControllerConfig::Type(),
        eSimulatedBipedControllerTemplate::Type(), eSimulatedBipedControllerConfig::Type(),
        eGroundVehicleControllerTemplate::Type(),  eGroundVehicleControllerConfig::Type(),
        eAirVehicleControllerTemplate::Type(),     eAirVehicleControllerConfig::Type(),
        eDynamicFluidTemplate::Type(),             eDynamicFluid::Type(),
        eGroundVehicleSupportConfig::Type(),
    };
    cDynamicMemPool pool("fuzz controllers", 256 * 1024, 0);
    cBase* object = kinds[selector % std::size(kinds)]->New(&pool, nullptr);
    if (!object)
        return;
    object->Read(file, &pool);
    delete object->Copy(&pool, nullptr);
    if (object->IsA(ePhysicsControllerTemplate::Type()))
    {
        const auto* t = static_cast<const ePhysicsControllerTemplate*>(object);
        Model m;
        ePhysicsController* slot = nullptr;
        ePhysicsControllerTemplate::CreateAndResetInstance(&pool, &m.model, t, &slot);
        if (slot)
        {
            slot->Read(file, &pool);
            ePhysicsControllerTemplate::CreateAndResetInstance(&pool, &m.model, t, &slot);
        }
        if (slot && slot->IsA(eKeyframedController::Type()))
            Drive(*static_cast<eKeyframedController*>(slot));
        if (slot && slot->IsA(eAirVehicleController::Type()))
            DriveAir(&pool, *static_cast<eAirVehicleController*>(slot));
        if (slot && slot->IsA(eGroundVehicleController::Type()))
            DriveGround(&pool, *static_cast<eGroundVehicleController*>(slot));
        ePhysicsControllerTemplate::CreateAndResetInstance(&pool, &m.model, nullptr, &slot);
    }
    if (object->IsA(eDynamicFluidTemplate::Type()))
    {
        eGeom* geom = nullptr;
        eGeomTemplate::CreateAndResetInstance(&pool, nullptr, static_cast<const eGeomTemplate*>(object), &geom);
        if (geom && geom->IsA(eDynamicFluid::Type()))
        {
            auto* fluid = static_cast<eDynamicFluid*>(geom);
            fluid->Read(file, &pool);
            DriveFluid(&pool, *fluid);
        }
        eGeomTemplate::CreateAndResetInstance(&pool, nullptr, nullptr, &geom);
    }
    else if (object->IsA(eDynamicFluid::Type()))
    {
        DriveFluid(&pool, *static_cast<eDynamicFluid*>(object));
    }
    delete object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndDrive);
    return 0;
}
