#pragma once
// A timed rumble and camera-shake effect of an entity: from the start time
// (entity age) for the duration (0: constant strength), fading with the
// distance to nothing at the radius. gcEntity::CalcRumble applies it.
#include "core/cBase.h"
#include "core/cTimeValue.h"

class gcEntityRumbleConfig : public cBase
{
    C_REFLECTED_CLASS(gcEntityRumbleConfig, cBase)
public:
    static constexpr unsigned kVersion = 1;

    explicit gcEntityRumbleConfig(cBase* owner = nullptr) : cBase(owner) {}

    // The block (version 1 only): start time and duration in ticks, radius,
    // rumble strength, shake strength. Another version, or data that ends
    // early, is skipped whole and the read fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The fields of another config.
    void AssignCopy(const cBase* source) override;

    cTimeValue GetStartTime() const { return m_startTime; }
    cTimeValue GetDuration() const { return m_duration; }
    float GetRadius() const { return m_fRadius; }
    float GetRumbleStrength() const { return m_fRumbleStrength; }
    float GetShakeStrength() const { return m_fShakeStrength; }
    void Set(cTimeValue start, cTimeValue duration, float radius, float rumble, float shake)
    {
        m_startTime = start;
        m_duration = duration;
        m_fRadius = radius;
        m_fRumbleStrength = rumble;
        m_fShakeStrength = shake;
    }

private:
    cTimeValue m_startTime;
    cTimeValue m_duration;
    float m_fRadius = 10.0f;
    float m_fRumbleStrength = 1.0f;
    float m_fShakeStrength = 0.0f;
};
