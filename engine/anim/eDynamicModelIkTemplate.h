#pragma once
// The configuration of one IK controller of a dynamic model's template: the
// solver's settings, the weight curves along the chain, the enumeration
// value that names it to the IK intervals of animations, the blend times,
// the target search and the internal target node. The names are not
// stored: the model template's Reset sets them from the mesh.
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
    static constexpr uint32_t kNewestVersion = 5;

    explicit eDynamicModelIkTemplate(cBase* owner = nullptr) : cBase(owner) {}
    ~eDynamicModelIkTemplate() override = default;

    // Versions 1 to 5; any other version is skipped (false). Fields an older
    // version does not store keep their values.
    bool Read(cFile& file, cMemPool* pool) override;
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The names of IK control index of the mesh: the control's own, its
    // chain nodes' and their joint limits' ("<none>" for a node without).
    void RefreshPropertyNames(const eDynamicMesh* mesh, int index);
    // One position and one orientation weight per chain node, from the two
    // curves at t = i / (count - 1) (0 for one node), clamped to 0..1; 1 for
    // a curve that does not resolve.
    void FillWeightArrays(float* position, float* orientation, int count) const;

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
