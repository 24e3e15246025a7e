#pragma once
// A ground vehicle controller's per-collider config: the collider that is
// the vehicle body, its supports (owned, in support order), and the
// driving, steering, grip and orientation-control settings.
#include "core/cBaseArray.h"
#include "core/cName.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "engine/controller/eVehicleControllerConfig.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

class eGroundVehicleControllerConfig : public eVehicleControllerConfig
{
    C_REFLECTED_CLASS(eGroundVehicleControllerConfig, eVehicleControllerConfig)
public:
    static constexpr unsigned kNewestVersion = 6;

    explicit eGroundVehicleControllerConfig(cBase* owner = nullptr);

    // Versions 1 to 6 around the vehicle config's block: the supports, the
    // speed, contact, steering, grip, row-scale and damping settings, the
    // body name and the drive force; from 2 on the reserved factor, from 3
    // the orientation-control profile, from 5 the brake grip, from 6 the
    // tyre surface. Values of old versions that nothing uses any more are
    // read and dropped. Another version, a failing vehicle block or data
    // that ends early passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field; the supports are copied.
    void AssignCopy(const cBase* source) override;
    // The config, then the tyre surface's table.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The support config at i; null for an empty slot or an index outside
    // the array.
    const eGroundVehicleSupportConfig* GetSupport(int i) const
    {
        return i >= 0 && i < m_supports.GetSize() ? m_supports[i] : nullptr;
    }

    // The collider whose body is the vehicle body.
    cName m_bodyName;
    float m_maxSpeed = 40.0f;
    float m_driveForceFactor = 1.0f;
    // Taken off the suspension position a sphere cast finds.
    float m_sphereContactOffset = 0.1f;
    float m_maxSteerRate = 360.0f; // degrees per second
    float m_steerDamping = 0.1f;
    float m_steerFadeStartSpeed = 20.0f;
    float m_steerFadeEndSpeed = 50.0f;
    float m_highSpeedSteerFactor = 0.5f;
    eSurfacePropertyRef m_tyreSurface;
    float m_forwardGrip = 1.0f;
    float m_lateralGrip = 1.0f;
    float m_brakeGrip = 1.0f;
    mVec3 m_driveRowScale = mVec3(1.0f, 1.0f, 1.0f);
    mVec3 m_lateralRowScale = mVec3(1.0f, 1.0f, 1.0f);
    // Heading, pitch and roll control: greatest rate (degrees per second),
    // times to reach it and to stop from it.
    mVec3 m_hprMaxRate = mVec3(120.0f, 120.0f, 120.0f);
    mVec3 m_hprAccelTime = mVec3(0.5f, 0.5f, 0.5f);
    mVec3 m_hprDecelTime = mVec3(0.5f, 0.5f, 0.5f);
    // Read and kept; not used.
    float m_reservedFactor = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    cBaseArrayT<eGroundVehicleSupportConfig> m_supports{this};
};
