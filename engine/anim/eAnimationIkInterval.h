#pragma once
// A phase range of an animation in which an IK controller of the playing
// model is enabled. The controller is the model template's IK template whose
// enumeration value equals ikId (both halves, raw). A start phase above the
// end phase wraps over the end of the animation.
#include "core/cBase.h"
#include "core/cEnumeration.h"

class eAnimationIkInterval : public cBase
{
    C_REFLECTED_CLASS(eAnimationIkInterval, cBase)
public:
    explicit eAnimationIkInterval(cBase* owner = nullptr) : cBase(owner) {}
    ~eAnimationIkInterval() override = default;

    // A block of versions 1 to 4: ikId (the enumeration's stored handle and
    // the sub-handle, whose magic becomes 1 for an indexed enumeration);
    // before version 4 a start and an end time in ticks, turned into phases
    // of the owning animation's length (its clip configs are read first);
    // from version 4 the phases; from version 2 the re-target time, from
    // version 3 the update-during-blend byte. Another version is passed over
    // and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cEnumerationValue& GetIkId() const { return m_ikId; }
    float GetStartPhase() const { return m_startPhase; }
    float GetEndPhase() const { return m_endPhase; }
    float GetRetargetTime() const { return m_retargetTime; }
    bool GetUpdateDuringBlend() const { return m_updateDuringBlend; }

    cEnumerationValue m_ikId;
    float m_startPhase = 0.0f;
    float m_endPhase = 0.0f;
    float m_retargetTime = -1.0f;
    bool m_updateDuringBlend = true;
};
