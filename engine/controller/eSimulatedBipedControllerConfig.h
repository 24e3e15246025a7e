#pragma once
// A biped (character) controller's per-collider config: the simulated
// config, the drive limits, the ground probes' reach and the wall-walk
// tuning.
#include "engine/controller/eSimulatedControllerConfig.h"

#include <cstdint>

class eSimulatedBipedControllerConfig : public eSimulatedControllerConfig
{
    C_REFLECTED_CLASS(eSimulatedBipedControllerConfig, eSimulatedControllerConfig)
public:
    static constexpr unsigned kNewestVersion = 6;

    // Bits of m_bipedFlags.
    static constexpr uint32_t kFlagWallWalk = 0x01;         // gravity follows the supporting surface
    static constexpr uint32_t kFlagRayCast = 0x02;          // one ray probes the ground
    static constexpr uint32_t kFlagSphereCast = 0x04;       // a swept sphere probes the ground
    static constexpr uint32_t kFlagClamped = 0x08;          // keeps to the ground over small drops
    static constexpr uint32_t kFlagOwnDriveLimits = 0x10;   // the config's drive limits alone
    static constexpr uint32_t kFlagMultiCast = 0x20;        // three rays: centre, ahead, behind
    static constexpr uint32_t kFlagFixLandingEmbed = 0x40;  // lifts the body out of ground it sank into
    static constexpr uint32_t kFlagWalkableByBipeds = 0x80; // other bipeds may stand on it

    explicit eSimulatedBipedControllerConfig(cBase* owner = nullptr) : eSimulatedControllerConfig(owner) {}

    // A block of version 1 to 6 holding the simulated config's block, then
    // by version: from 2 defaultFriction; from 3 maxSlope, bipedFlags,
    // wallTurnRate, wallReleaseTime, probeDepth, clampDepth, castRadius;
    // from 4 the three drive limits; from 5 unembedFactor; from 6
    // wallTurnFraction. Later fields keep their defaults. Any other version,
    // a failing inner block or cut-off data passes over the block and
    // answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool IsWallWalkEnabled() const { return (m_bipedFlags & kFlagWallWalk) != 0; }
    bool IsSphereCastBiped() const { return (m_bipedFlags & kFlagSphereCast) != 0; }
    bool IsMultiCastBiped() const { return (m_bipedFlags & kFlagMultiCast) != 0; }
    bool IsCastBiped() const { return (m_bipedFlags & (kFlagRayCast | kFlagSphereCast | kFlagMultiCast)) != 0; }
    bool IsClamped() const { return (m_bipedFlags & kFlagClamped) != 0; }
    bool ShouldFixLandingEmbed() const { return (m_bipedFlags & kFlagFixLandingEmbed) != 0; }
    bool CanOtherBipedsWalkOnMe() const { return (m_bipedFlags & kFlagWalkableByBipeds) != 0; }

    float m_defaultFriction = 0.1f;
    float m_accelerationFactor = 20.0f;
    float m_decelerationFactor = 20.0f;
    float m_verticalAcceleration = 20.0f;
    float m_maxSlope = 45.0f;        // degrees from level
    float m_probeDepth = 0.0f;       // below the lowest point
    float m_clampDepth = 0.0f;       // extra reach just after leaving the ground
    float m_castRadius = 0.0f;
    float m_unembedFactor = 0.2f;
    float m_wallTurnRate = 360.0f;   // degrees per second
    float m_wallTurnFraction = 0.2f;
    float m_wallReleaseTime = 0.25f; // seconds
    uint32_t m_bipedFlags = 0;
};
