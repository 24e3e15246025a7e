#pragma once
// The configuration of one IK controller of a dynamic model's template. So
// far the enumeration value that names it to the IK intervals of animations
// and its blend times.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "math/mVec2.h"

class eDynamicModelIkTemplate : public cBase
{
    C_REFLECTED_CLASS(eDynamicModelIkTemplate, cBase)
public:
    explicit eDynamicModelIkTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eDynamicModelIkTemplate() override = default;

    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cEnumerationValue& GetIkId() const { return m_ikId; }
    void SetIkId(const cEnumerationValue& id) { m_ikId = id; }
    // Blend-in and blend-out time in seconds.
    const mVec2& GetBlendTimes() const { return m_blendTimes; }
    void SetBlendTimes(const mVec2& times) { m_blendTimes = times; }

private:
    cEnumerationValue m_ikId;
    mVec2 m_blendTimes{0.5f, 0.5f};
};
