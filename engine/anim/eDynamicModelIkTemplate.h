#pragma once
// The configuration of one IK controller of a dynamic model's template: the
// solver's settings, the weight curves along the chain, the enumeration
// value that names it to the IK intervals of animations, the blend times,
// the target search and the internal target node. The stored block is not
// read yet: Read passes over it and answers false, and the model template
// makes an empty one per IK control of its mesh.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBitmask.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cName.h"
#include "math/mVec2.h"

class eDataGraphObject;
class eDynamicMesh;

class eDynamicModelIkTemplate : public cBase
{
    C_REFLECTED_CLASS(eDynamicModelIkTemplate, cBase)
public:
    static constexpr int kDefaultIterations = 10;

    explicit eDynamicModelIkTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eDynamicModelIkTemplate() override = default;

    // Passes over the stored block; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The names shown for IK control index of the mesh; not filled yet.
    void RefreshPropertyNames(const eDynamicMesh* mesh, int index);

    int GetIterations() const { return m_iterations > 0 ? m_iterations : kDefaultIterations; }
    bool HasInternalTarget() const { return m_bHasInternalTarget; }
    const cEnumerationValue& GetIkId() const { return m_ikId; }
    void SetIkId(const cEnumerationValue& id) { m_ikId = id; }
    // Blend-in and blend-out time in seconds.
    const mVec2& GetBlendTimes() const { return m_blendTimes; }
    void SetBlendTimes(const mVec2& times) { m_blendTimes = times; }

    cName m_name;
    // The chain's node names, base to end, and each node's joint-limit name.
    cArray<cName> m_jointNames;
    cArray<cName> m_jointLimitNames;
    int32_t m_iterations = kDefaultIterations;
    float m_distanceTolerance = 0.001f;
    // Degrees.
    float m_angleTolerance = 0.1f;
    cHandleT<eDataGraphObject> m_positionWeightCurve;
    cHandleT<eDataGraphObject> m_orientationWeightCurve;
    bool m_bHasInternalTarget = false;
    cName m_internalTargetNodeName;
    // How far the target search ray starts above and ends below its point.
    mVec2 m_rayLengths{0.5f, 0.5f};
    float m_targetOffset = 0.0f;
    cBitmask m_collisionMask;
    // 0 position, 1 position and orientation, 2 aim; others act as 1.
    int32_t m_targetMode = 1;
    // The node named m_internalTargetNodeName, set by the model template's
    // Reset; -1 for none.
    int32_t m_internalTargetNode = -1;

private:
    cEnumerationValue m_ikId;
    mVec2 m_blendTimes{0.5f, 0.5f};
};
