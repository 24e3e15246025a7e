#pragma once
// Changes the lighting environment a game camera applies when it draws: a
// whole environment, one of the three ambient colours, the sun's colour,
// heading, pitch or intensity, the fog distances or the fog colour, each
// blended over the fade time (0: at once), or the sky object at once; and,
// when asked, makes every cached environment map re-render after the fade.
//
// Like the camera operation, it acts only when its override-match flag
// equals the camera's override flag; past that test the fade is evaluated
// for every operation, then the value where the operation uses it.
#include "core/cHandle.h"
#include "engine/material/eEnvironment.h"
#include "engine/platform/wii/eColor.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEnvironmentOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoEnvironmentOp, gcAction)
    GC_NODE_FRAME(gcDoEnvironmentOp)
public:
    enum eOp : int32_t
    {
        kEnvironment = 0,   // every value toward the environment's
        kAmbient0 = 1,      // the first ambient colour
        kAmbient1 = 2,      // the second ambient colour
        kSunColor = 3,
        kSunHeading = 4,    // degrees
        kSunPitch = 5,      // degrees
        kSunIntensity = 6,
        kObject = 7,        // the sky object, at once
        kAmbient2 = 8,      // the third ambient colour
        kFogStart = 9,
        kFogEnd = 10,
        kFogColor = 11,     // red, green, blue blended; alpha at once
    };

    explicit gcDoEnvironmentOp(cBase* owner = nullptr)
        : gcAction(owner), m_camera(this), m_value(this), m_fadeTime(this)
    {
    }

    // 1.0 when the camera resolved and the override test passed, whatever
    // the operation; else 0.0 with nothing evaluated or changed.
    float Evaluate() const override;

    int32_t GetOp() const { return m_op; }
    void SetOp(int32_t op) { m_op = op; }
    bool GetOverrideMatch() const { return m_bOverrideMatch; }
    void SetOverrideMatch(bool on) { m_bOverrideMatch = on; }
    bool GetInvalidateEnvironmentMaps() const { return m_bInvalidateEnvironmentMaps; }
    void SetInvalidateEnvironmentMaps(bool on) { m_bInvalidateEnvironmentMaps = on; }
    eColor GetColor() const { return eColor(m_color); }
    void SetColor(eColor color) { m_color = color.GetARGB(); }
    const cHandleT<eEnvironment>& GetEnvironment() const { return m_environment; }
    void SetEnvironment(cHandleT<eEnvironment> environment) { m_environment = environment; }
    const cHandleT<cObject>& GetObject() const { return m_object; }
    void SetObject(cHandleT<cObject> object) { m_object = object; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    const gcDesiredCamera& GetCamera() const { return m_camera; }
    gcDesiredValue& GetValue() { return m_value; }
    const gcDesiredValue& GetValue() const { return m_value; }
    gcDesiredValue& GetFadeTime() { return m_fadeTime; }
    const gcDesiredValue& GetFadeTime() const { return m_fadeTime; }

private:
    // Reads a stored handle of an old block and drops it unresolved.
    static bool SkipHandle(void*, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kSkippedHandleOps = {&SkipHandle, &CopyNothing, nullptr};

    gcDesiredCamera m_camera;
    int32_t m_op = kEnvironment;
    bool m_bOverrideMatch = false;
    bool m_bInvalidateEnvironmentMaps = false;
    gcDesiredValue m_value;
    gcDesiredValue m_fadeTime;
    uint32_t m_color = 0xFF808080u; // 0xAARRGGBB
    cHandleT<eEnvironment> m_environment;
    cHandleT<cObject> m_object;
};
