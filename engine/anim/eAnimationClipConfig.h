#pragma once
// One clip placed on an animation's timeline: where it starts, how it fades
// in and out, and how fast it plays. Owned by its animation; blend-node
// inputs name it by its index in the animation's configs.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimationClip.h"

class eAnimationClipConfig : public cBase
{
    C_REFLECTED_CLASS(eAnimationClipConfig, cBase)
public:
    explicit eAnimationClipConfig(cBase* owner = nullptr) : cBase(owner) {}
    ~eAnimationClipConfig() override = default;

    // A block of version 1: the clip's reference, start offset, blend-in and
    // blend-out times (ticks) and the time scale. Another version is passed
    // over and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Ticks from the start of the timeline to the end of the clip:
    // timeScale x the clip's duration + startOffset in single precision,
    // truncated; 0 when the clip does not resolve.
    int GetSpan() const;

    eAnimationClip* GetClip() const { return m_clip.Get(); }
    const cHandleT<eAnimationClip>& GetClipHandle() const { return m_clip; }
    void SetClip(const eAnimationClip* clip) { m_clip = cHandleT<eAnimationClip>(clip); }
    cTimeValue GetStartOffset() const { return m_startOffset; }
    cTimeValue GetBlendInTime() const { return m_blendInTime; }
    cTimeValue GetBlendOutTime() const { return m_blendOutTime; }
    float GetTimeScale() const { return m_timeScale; }

    cHandleT<eAnimationClip> m_clip;
    cTimeValue m_startOffset = 0;
    cTimeValue m_blendInTime = 0;
    cTimeValue m_blendOutTime = 0;
    float m_timeScale = 1.0f;
};
