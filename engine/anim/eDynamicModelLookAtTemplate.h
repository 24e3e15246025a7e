#pragma once
// The configuration of one look-at controller of a dynamic model: the angle
// limits and the speed profile per axis (heading, pitch, roll, in degrees).
// The model template names it after the mesh's look-at record it serves.
#include "core/cBase.h"
#include "core/cName.h"
#include "math/mVec3.h"

class eDynamicModelLookAtTemplate : public cBase
{
    C_REFLECTED_CLASS(eDynamicModelLookAtTemplate, cBase)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 3;
    // Version 2 stores one value s for heading and pitch: the greatest speed
    // is this many degrees a second times (1 - s), the times s / 2.
    static constexpr float kOldMaxSpeed = 30.0f * 360.0f;

    explicit eDynamicModelLookAtTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eDynamicModelLookAtTemplate() override = default;

    // Versions 2 and 3. Version 3: both limit flags, the limits of each axis
    // (lower then upper), the greatest speeds, the accel and the decel
    // times. Version 2: the heading flag, the heading and pitch limits and
    // the value s from which the heading and pitch speeds and times follow;
    // an axis whose limits are equal (heading only when it is limited) gets
    // no speed. Another version, or a block that ends first, is passed over
    // with the template as it was, and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;

    bool UsesHeading() const { return m_maxSpeeds.x > 0.0f; }
    bool UsesPitch() const { return m_maxSpeeds.y > 0.0f; }
    bool UsesRoll() const { return m_maxSpeeds.z > 0.0f; }

    // Heading is clamped to its limits when set, else only wrapped.
    bool m_bLimitHeading = true;
    bool m_bLimitRoll = true;
    mVec3 m_minAngles = mVec3::Zero();
    mVec3 m_maxAngles = mVec3::Zero();
    // Degrees a second; an axis whose value is not above 0 does not move.
    mVec3 m_maxSpeeds = mVec3::Zero();
    mVec3 m_accelTimes{0.5f, 0.5f, 0.5f};
    mVec3 m_decelTimes{0.5f, 0.5f, 0.5f};
    // The name of the mesh's look-at record.
    cName m_name;
};
