#pragma once
// Reads and writes one of 42 quantities of a game camera: its rotation and
// the parameters of its current blend state, above all of the entity-follow
// state. Reading works whatever the camera's override flag; a write acts
// only when the value's override-match flag equals it, and only on the
// writable selectors (see the table in the source). Rates 23, 24, 31 and
// 32 are seen as 1 / (30 x rate); a write of x that is not finite, or
// whose 1 / (30 x) is not (x = 0), is dropped, so the camera's filters
// never get an infinite or undefined rate.
//
// Stored form: a block of version 1 holding the camera reference's blocks,
// the override-match byte (non-zero is true) and the selector (u32).
#include "game/ref/gcDesiredCamera.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValCameraVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValCameraVariable, gcLValue)
    GC_NODE_FRAME(gcValCameraVariable)
public:
    static constexpr int32_t kNumSelectors = 42;

    explicit gcValCameraVariable(cBase* owner = nullptr) : gcLValue(owner), m_camera(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredCamera& GetCamera() { return m_camera; }
    void SetOverrideMatch(bool on) { m_bOverrideMatch = on; }
    void SetSelector(int32_t selector) { m_nSelector = selector; }
    bool GetOverrideMatch() const { return m_bOverrideMatch; }
    int32_t GetSelector() const { return m_nSelector; }

private:
    gcDesiredCamera m_camera;
    bool m_bOverrideMatch = false;
    int32_t m_nSelector = 0;
};
