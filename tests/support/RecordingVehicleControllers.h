#pragma once
// Ground and air vehicle controllers for tests of the game's vehicles. A
// model carries one in place of the engine's controller when its template
// holds a RecordingGroundVehicleTemplate or RecordingAirVehicleTemplate:
// the controller keeps the engine controller's type (so the model finds it
// as such), activates without touching the model's colliders, owns one
// vehicle body, and logs the calls game code makes of it with the inputs it
// held at each call. Nothing is simulated; a test scripts the body, the
// frame PostUpdate reports and, for ground vehicles, the supports.
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mOCS.h"

#include <cstdint>
#include <vector>

struct VehicleCall
{
    enum Kind
    {
        kEnablePower,
        kVelocityScale,
        kLockSupports,
        kSleep,
        kWake,
        kShape,
        kImpulse,
    } kind;
    float scale = 0.0f;     // velocity scale
    mVec3 vector;           // drive direction; linear impulse
    mVec3 angular;          // angular impulse
    int index = 0;          // shape; body of an impulse
    bool flag = false;      // power; reset flag of a sleep change
    // What the controller held when the call came.
    mVec3 desiredHPR;
    float steering = 0.0f;
    uint8_t driveFlags = 0;
};

// What both recording kinds share.
template <class Engine>
class RecordingVehicle : public Engine
{
public:
    explicit RecordingVehicle(cBase* owner) : Engine(owner) { InitBody(); }

    void Reset(cMemPool* pool, bool deep) override
    {
        Engine::Reset(pool, deep);
        InitBody();
    }
    bool Activate() override
    {
        if (this->m_bActivated)
            return true;
        this->m_bActivated = true;
        return true;
    }
    void Deactivate() override { this->m_bActivated = false; }
    void Initialize() override {}
    void Uninitialize() override { this->m_bActivated = false; }

    void EnablePower(bool on) override
    {
        Log(VehicleCall::kEnablePower).flag = on;
        Engine::EnablePower(on);
    }
    void ForceSleepState(bool sleep, bool reset) override
    {
        Log(sleep ? VehicleCall::kSleep : VehicleCall::kWake).flag = reset;
        this->SetFlag(eSimulatedController::kFlagSleeping, sleep);
    }
    // Only a shape the template has a config for becomes current.
    bool ChangeShape(int shape, const mVec3&, bool wake) override
    {
        VehicleCall& call = Log(VehicleCall::kShape);
        call.index = shape;
        call.flag = wake;
        if (!this->m_pTemplate || shape < 0 || shape >= this->m_pTemplate->GetNumConfigs())
            return false;
        this->m_nCurrentShape = static_cast<int16_t>(shape);
        return true;
    }
    void ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular) override
    {
        VehicleCall& call = Log(VehicleCall::kImpulse);
        call.index = index;
        call.vector = linear;
        call.angular = angular;
        if (index == 0)
        {
            m_body.m_linearVelocity.Add(linear);
            m_body.m_angularVelocity.Add(angular);
        }
    }
    // The scripted frame once a test set one, else the model's.
    void PostUpdate(mOCS* frame) const override
    {
        if (m_hasPose)
            *frame = m_pose;
        else
            *frame = this->m_pModel ? this->m_pModel->GetLocalToWorld() : mOCS::Identity();
    }
    // Body 0 is the vehicle body; any further sub-objects have no state.
    int GetNumSubObjects() const override { return m_subObjects; }
    eSimulatedState* GetState(int i) const override { return i == 0 ? &m_state : nullptr; }
    eRigidBodyState* GetNextRigidBodyNode(int* cursor) const override
    {
        ++*cursor;
        if (*cursor == 0)
            return &m_body;
        *cursor = -1;
        return nullptr;
    }

    void SetPose(const mOCS& pose)
    {
        m_pose = pose;
        m_hasPose = true;
    }
    // Any shape index current, also one the template has no config for.
    void ForceShape(int shape) { this->m_nCurrentShape = static_cast<int16_t>(shape); }
    // The controller is asleep (or awake) without a logged call.
    void SetSleeping(bool sleeping) { this->SetFlag(eSimulatedController::kFlagSleeping, sleeping); }
    int Count(VehicleCall::Kind kind) const
    {
        int n = 0;
        for (const VehicleCall& call : m_calls)
            n += call.kind == kind;
        return n;
    }
    const VehicleCall* Last(VehicleCall::Kind kind) const
    {
        for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    mutable eRigidBodyState m_body;
    int m_subObjects = 1;
    std::vector<VehicleCall> m_calls;

protected:
    VehicleCall& Log(VehicleCall::Kind kind)
    {
        VehicleCall& call = m_calls.emplace_back();
        call.kind = kind;
        call.desiredHPR = this->m_desiredHPR;
        return call;
    }

private:
    void InitBody()
    {
        m_body.m_flags = eRigidBodyState::kFlagSimulated;
        m_body.m_pController = this;
        m_body.m_stateIndex = 0;
        m_state.m_pRigidBody = &m_body;
        this->m_pBody = &m_body;
    }

    mutable eSimulatedState m_state;
    mOCS m_pose = mOCS::Identity();
    bool m_hasPose = false;
};

class RecordingGroundVehicle : public RecordingVehicle<eGroundVehicleController>
{
public:
    explicit RecordingGroundVehicle(cBase* owner = nullptr) : RecordingVehicle(owner) {}
    static cBase* Make(cMemPool* pool, cBase* owner);
    // The registered type whose factory makes them; their own type stays
    // the engine's ground vehicle controller.
    static const cType* ModelControllerType();

    struct SupportScript
    {
        bool powered = false;
        bool steerable = false;
    };
    // Supports in place of any there were (records of the physics pool),
    // with the powered count and the steerable summary to match.
    void SetSupports(const std::vector<SupportScript>& supports);

    void SetVelocityScale(float scale, const mVec3& direction) override
    {
        VehicleCall& call = Log(VehicleCall::kVelocityScale);
        call.scale = scale;
        call.vector = direction;
        call.steering = m_steerInput;
        call.driveFlags = m_driveFlags;
        eGroundVehicleController::SetVelocityScale(scale, direction);
    }
    void LockSupportPositions() override
    {
        VehicleCall& call = Log(VehicleCall::kLockSupports);
        call.steering = m_steerInput;
        call.driveFlags = m_driveFlags;
    }
};

class RecordingAirVehicle : public RecordingVehicle<eAirVehicleController>
{
public:
    explicit RecordingAirVehicle(cBase* owner = nullptr) : RecordingVehicle(owner) {}
    static cBase* Make(cMemPool* pool, cBase* owner);
    static const cType* ModelControllerType();
};

class RecordingGroundVehicleTemplate : public eGroundVehicleControllerTemplate
{
    C_REFLECTED_CLASS(RecordingGroundVehicleTemplate, eGroundVehicleControllerTemplate)
public:
    explicit RecordingGroundVehicleTemplate(cBase* owner = nullptr) : eGroundVehicleControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return RecordingGroundVehicle::ModelControllerType(); }
};

class RecordingAirVehicleTemplate : public eAirVehicleControllerTemplate
{
    C_REFLECTED_CLASS(RecordingAirVehicleTemplate, eAirVehicleControllerTemplate)
public:
    explicit RecordingAirVehicleTemplate(cBase* owner = nullptr) : eAirVehicleControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return RecordingAirVehicle::ModelControllerType(); }
};
