#include "game/value/gcValCameraVariable.h"

#include "game/camera/gcCamera.h"

#include <cmath>

C_REFLECTED_TYPE(gcValCameraVariable, "Camera Variable", 0x253, &gcValCameraVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValCameraVariable::s_members[] = {
    gcNodeField<&gcValCameraVariable::m_camera>(),
    gcNodeField<&gcValCameraVariable::m_bOverrideMatch>(),
    gcNodeField<&gcValCameraVariable::m_nSelector>(),
};
constinit const gcNodeDescription gcValCameraVariable::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValCameraVariable, gcLValue)

// The quantities, on the current blend state S and its follow state F:
//   0-2   camera rotation H, P, R                    read-only
//   3-5   S final rotation, target H, P, R
//   6-7   F avoidance offset (orbit rate), target H, P
//   8     F heading drive (use target heading), 1/0
//   9-10  F orbit rotation (follow rotation), target H, P
//   11    F height offset, target
//   12    F desired (default) distance
//   13-15 S final rotation, current H, P, R          read-only
//   16    F minimum collision radius
//   17-20 maximum speed of final rotation, orbit rotation, avoidance offset,
//         distance
//   21-22 F pitch hold, vertical smoothing, as their byte
//   23-24 orbit rotation accelerate, decelerate rate, as 1 / (30 x rate)
//   25    F avoidance minimum distance
//   26-27 orbit rotation, current H, P               read-only
//   28-29 F look offset, target H, P
//   30    look offset maximum speed
//   31-32 look offset accelerate, decelerate rate, as 1 / (30 x rate)
//   33    F distance scale (listener fraction)
//   34-37 orbit rotation and look offset accelerate, decelerate rates
//   38-40 S path position maximum speed, accelerate, decelerate rate
//   41    S path position, current                   read-only
namespace
{
constexpr float kFramesPerSecond = 30.0f;

// 1 / (30 x r) in single precision: a rate of 0 reads as +infinity.
float PerFrame(float rate)
{
    const float frames = kFramesPerSecond * rate;
    return 1.0f / frames;
}

enum class Access
{
    kReadWrite,
    kReadOnly,
    kFlag,      // reads 1.0 or 0.0
    kFlagByte,  // reads the byte
    kPerFrame,  // reads and stores 1 / (30 x r)
};

struct Slot
{
    float* f = nullptr;
    bool* b = nullptr;
    Access access = Access::kReadWrite;
};

Slot Find(gcCamera& camera, int32_t selector, float* scratch)
{
    gcCamera::gcState& s = *camera.GetCurrentState();
    gcCamera::gcEntityFollowState& f = s.m_followState;
    gcCamera::gcHPRMotion& orbit = f.m_followRotation;
    gcCamera::gcHPRMotion& avoidance = f.m_orbitRate;
    gcCamera::gcHPRMotion& look = f.m_lookOffset;
    using A = Access;
    switch (selector)
    {
    case 0:
    case 1:
    case 2:
        *scratch = camera.GetRotation()[selector];
        return {scratch, nullptr, A::kReadOnly};
    case 3:
    case 4:
    case 5: return {&s.m_rotationOffset.m_vTarget[selector - 3], nullptr, A::kReadWrite};
    case 6:
    case 7: return {&avoidance.m_vTarget[selector - 6], nullptr, A::kReadWrite};
    case 8: return {nullptr, &f.m_bUseTargetHeading, A::kFlag};
    case 9:
    case 10: return {&orbit.m_vTarget[selector - 9], nullptr, A::kReadWrite};
    case 11: return {&f.m_heightOffset.m_fTarget, nullptr, A::kReadWrite};
    case 12: return {&f.m_fDefaultDistance, nullptr, A::kReadWrite};
    case 13:
    case 14:
    case 15: return {&s.m_rotationOffset.m_vCurrent[selector - 13], nullptr, A::kReadOnly};
    case 16: return {&f.m_fMinColliderRadius, nullptr, A::kReadWrite};
    case 17: return {&s.m_rotationOffset.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 18: return {&orbit.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 19: return {&avoidance.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 20: return {&f.m_followDistance.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 21: return {nullptr, &f.m_bHoldRotation, A::kFlagByte};
    case 22: return {nullptr, &f.m_bHoldHeight, A::kFlagByte};
    case 23: return {&orbit.m_fAccelTime, nullptr, A::kPerFrame};
    case 24: return {&orbit.m_fDecelTime, nullptr, A::kPerFrame};
    case 25: return {&f.m_fMinDistance, nullptr, A::kReadWrite};
    case 26:
    case 27: return {&orbit.m_vCurrent[selector - 26], nullptr, A::kReadOnly};
    case 28:
    case 29: return {&look.m_vTarget[selector - 28], nullptr, A::kReadWrite};
    case 30: return {&look.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 31: return {&look.m_fAccelTime, nullptr, A::kPerFrame};
    case 32: return {&look.m_fDecelTime, nullptr, A::kPerFrame};
    case 33: return {&f.m_fListenerFraction, nullptr, A::kReadWrite};
    case 34: return {&orbit.m_fAccelTime, nullptr, A::kReadWrite};
    case 35: return {&orbit.m_fDecelTime, nullptr, A::kReadWrite};
    case 36: return {&look.m_fAccelTime, nullptr, A::kReadWrite};
    case 37: return {&look.m_fDecelTime, nullptr, A::kReadWrite};
    case 38: return {&s.m_pathPosition.m_fMaxSpeed, nullptr, A::kReadWrite};
    case 39: return {&s.m_pathPosition.m_fAccelTime, nullptr, A::kReadWrite};
    case 40: return {&s.m_pathPosition.m_fDecelTime, nullptr, A::kReadWrite};
    case 41: return {&s.m_pathPosition.m_fCurrent, nullptr, A::kReadOnly};
    default: return {};
    }
}
} // namespace

float gcValCameraVariable::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera)
        return 0.0f;
    float scratch = 0.0f;
    const Slot slot = Find(*camera, m_nSelector, &scratch);
    switch (slot.access)
    {
    case Access::kFlag: return *slot.b ? 1.0f : 0.0f;
    case Access::kFlagByte: return static_cast<float>(static_cast<unsigned char>(*slot.b));
    case Access::kPerFrame: return PerFrame(*slot.f);
    default: return slot.f ? *slot.f : 0.0f;
    }
}

void gcValCameraVariable::Set(float value)
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera || m_bOverrideMatch != camera->IsScriptLock())
        return;
    float scratch = 0.0f;
    const Slot slot = Find(*camera, m_nSelector, &scratch);
    switch (slot.access)
    {
    case Access::kReadOnly: return;
    case Access::kFlag:
    case Access::kFlagByte: *slot.b = value != 0.0f; return;
    case Access::kPerFrame:
    {
        // Only a finite x with a finite 1 / (30 x) is stored: 0 (or a
        // value so small that the rate overflows), infinities and NaN would
        // hand the camera's filter a rate of infinity, 0 or NaN.
        const float rate = PerFrame(value);
        if (std::isfinite(value) && std::isfinite(rate))
            *slot.f = rate;
        return;
    }
    default:
        if (slot.f)
            *slot.f = value;
        return;
    }
}
