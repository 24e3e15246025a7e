#pragma once
// The settings of one support (wheel, skid or pad) of a ground vehicle: its
// attachment and wheel nodes, its suspension travel, spring loads and
// damping, its steering range and braking share, and what it does (powered,
// steerable, which of the wheel node's motions it drives, sphere or ray
// cast).
#include "core/cBase.h"
#include "core/cName.h"

#include <cstdint>

class eGroundVehicleSupportConfig : public cBase
{
    C_REFLECTED_CLASS(eGroundVehicleSupportConfig, cBase)
public:
    static constexpr unsigned kNewestVersion = 4;
    static constexpr unsigned kOldestVersion = 2;

    // Bits of m_flags (0x4 has no meaning).
    enum : uint32_t
    {
        kPowered = 0x1,
        kSteerable = 0x2,
        kMeshRotation = 0x8,
        kMeshSteering = 0x10,
        kMeshPosition = 0x20,
        kSphereCast = 0x40,
    };

    explicit eGroundVehicleSupportConfig(cBase* owner = nullptr) : cBase(owner) {}

    // Versions 2 to 4. Versions 2 and 3 store one rest load, which becomes
    // no load at full extension and twice the rest load at full compression;
    // version 3 adds the braking share, version 4 the two loads. Another
    // version, or data that ends early, passes over the block and answers
    // false with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // The attachment node's name.
    void GetName(char* out) const override;

    bool IsPowered() const { return (m_flags & kPowered) != 0; }
    bool IsSteerable() const { return (m_flags & kSteerable) != 0; }
    bool CanBrake() const { return m_brakeStrength > 0.0f; }
    bool IsSphereCast() const { return (m_flags & kSphereCast) != 0; }
    bool UsesMeshRotation() const { return (m_flags & kMeshRotation) != 0; }
    bool UsesMeshSteering() const { return (m_flags & kMeshSteering) != 0; }
    bool UsesMeshPosition() const { return (m_flags & kMeshPosition) != 0; }
    // Whether the support's wheel node is turned, steered or moved by the
    // support.
    bool UsesMeshAnimation() const { return (m_flags & (kMeshRotation | kMeshSteering | kMeshPosition)) != 0; }

    uint32_t m_flags = 0;
    // The node whose frame is the attachment: its position the attachment
    // point, its right axis the axle, its up axis the suspension axis.
    cName m_attachNodeName;
    // The mesh node that the support moves (the visible wheel).
    cName m_wheelNodeName;
    float m_radius = 0.25f;
    // Suspension travel above (full compression) and below (full extension)
    // the attachment point.
    float m_upTravel = 0.5f;
    float m_downTravel = 0.5f;
    // Spring force at full extension and at full compression, as masses
    // under gravity.
    float m_extendedLoad = 0.0f;
    float m_compressedLoad = 600.0f;
    float m_damping = 0.7f;
    // Steering angles (degrees) at steering input -1 and +1.
    float m_minSteer = -25.0f;
    float m_maxSteer = 25.0f;
    float m_brakeStrength = 1.0f;
    // Read and kept; not used.
    uint32_t m_reservedWord = 0;
};
