#pragma once
// Starts a fade on one of a layer's two faders: fader 0 the screen fader,
// 1 the letterbox bars (any other value: nothing). Flags:
//   bit 0  the full-screen layer, else the layer of the camera's viewport
//   bit 1  fade to covered, else to clear
//   bit 2  restart from the far end
//   bit 3  hold the layer's dialogs until the fade ends
// The fade lasts the duration (seconds x 600 truncated to ticks); the bars
// are the bar height high. When it ends the fader runs the action's
// completion event with the object (when it is a stored object, looked up
// by its handle then) as self and the first argument's value as argument 0;
// later arguments are not evaluated. The fader keeps a reference to the
// event, which the layer drops when the pool that holds the action is reset
// or the action is deleted.
//
// Answers 1.0 when the fade started; 0.0 for a material that is not live, a
// layer that is not found or a fader value outside 0-1.
//
// Version-3 blocks hold no bar height.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eMaterial;

class gcDoUIFade : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIFade, gcAction)
    GC_NODE_FRAME(gcDoUIFade)
public:
    static constexpr uint32_t kFlagFullscreen = 0x1;
    static constexpr uint32_t kFlagCover = 0x2;
    static constexpr uint32_t kFlagRestart = 0x4;
    static constexpr uint32_t kFlagHold = 0x8;
    static constexpr int32_t kScreen = 0;
    static constexpr int32_t kLetterbox = 1;

    explicit gcDoUIFade(cBase* owner = nullptr)
        : gcAction(owner), m_camera(this), m_duration(this), m_barHeight(this), m_completion(this, "OnCompleted"),
          m_object(this), m_arguments(this)
    {
    }
    // The faders forget the completion event.
    ~gcDoUIFade() override;

    float Evaluate() const override;

    void SetFader(int32_t fader) { m_nFader = fader; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    int32_t GetFader() const { return m_nFader; }
    uint32_t GetFlags() const { return m_nFlags; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    void SetMaterial(cHandleT<eMaterial> material) { m_material = material; }
    cHandleT<eMaterial> GetMaterial() const { return m_material; }
    gcDesiredValue& GetDuration() { return m_duration; }
    gcDesiredValue& GetBarHeight() { return m_barHeight; }
    gcEvent& GetCompletionEvent() { return m_completion; }
    // Takes the object reference (null: none), owned by this action.
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }

private:
    int32_t m_nFader = kScreen;
    uint32_t m_nFlags = kFlagFullscreen | kFlagCover;
    gcDesiredCamera m_camera;
    cHandleT<eMaterial> m_material;
    gcDesiredValue m_duration;
    gcDesiredValue m_barHeight;
    gcEvent m_completion;
    cBasePtrT<gcDesiredObject> m_object;
    cBaseArrayT<gcExpression> m_arguments;
    // A fader may keep the completion event (the action ran on the main
    // thread); an action that never ran has nothing to take back.
    mutable bool m_bEventGiven = false;
};
