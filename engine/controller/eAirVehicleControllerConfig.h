#pragma once
// An air vehicle controller's per-collider config: the collider whose body
// flies, and the linear and turning profiles (each a top speed with the
// times to reach it from rest and to stop from it).
#include "core/cName.h"
#include "engine/controller/eVehicleControllerConfig.h"

class eAirVehicleControllerConfig : public eVehicleControllerConfig
{
    C_REFLECTED_CLASS(eAirVehicleControllerConfig, eVehicleControllerConfig)
public:
    static constexpr unsigned kNewestVersion = 6;
    // What versions 1 and 2 keep when they turn their old accelerations
    // into times.
    static constexpr float kDefaultMaxSpeed = 20.0f;
    static constexpr float kDefaultMaxTurnRate = 180.0f;

    explicit eAirVehicleControllerConfig(cBase* owner = nullptr) : eVehicleControllerConfig(owner) {}

    // A block of version 1 to 6 holding the vehicle config's block, then the
    // body name. Versions 1 and 2: the old accelerations (and words that are
    // dropped), from 2 the top speed; the times are made from them with a
    // turn rate of 180 (an old acceleration of 0 or less gives a time of 0,
    // an instant change). From version 3: the top speed, turn rate and the
    // four times. Versions 4 and 5 hold a dropped byte; from version 5 the
    // align-velocity byte. Any other version, a failing inner block or
    // cut-off data passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    cName m_bodyName;
    bool m_alignVelocity = false;
    float m_maxSpeed = kDefaultMaxSpeed;   // units per second
    float m_accelTime = 1.0f;              // seconds from rest to maxSpeed
    float m_decelTime = 0.5f;              // seconds from maxSpeed to rest
    float m_maxTurnRate = kDefaultMaxTurnRate; // degrees per second
    float m_turnAccelTime = 1.0f;
    float m_turnDecelTime = 0.5f;
};
