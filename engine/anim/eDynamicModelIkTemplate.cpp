/*
 * Loads, copies and samples the settings of one IK chain. Read fills only what the block stores;
 * the names and the internal target's node index depend on a mesh, so the model template's Reset
 * sets them afterwards, the names through RefreshPropertyNames. FillWeightArrays turns the two
 * weight curves into one pair of weights per chain position. AssignCopy takes over stored and
 * mesh-derived values alike.
 */
#include "engine/anim/eDynamicModelIkTemplate.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/graph/eDataGraphObject.h"
#include "math/mMath.h"

#include <cstring>

C_REFLECTED_TYPE(eDynamicModelIkTemplate, "Dynamic Model IK Template", 0x82A6432D, &eDynamicModelIkTemplate::New,
                 nullptr, nullptr, 0)

bool eDynamicModelIkTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    if (!block.IsVersionKnown(kNewestVersion))
    {
        block.Skip();
        return false;
    }
    // Handles are read in place (the pool that holds them); the plain fields
    // are read aside and kept only when the whole block reads.
    int32_t iterations = m_iterations;
    // Each local starts at the member's present value, so the assignments at the end can run for
    // every version. A version 1 block therefore changes only the two curves and the iteration
    // count.
    cName internalTargetNodeName = m_internalTargetNodeName;
    mVec2 blendTimes = m_blendTimes;
    mVec2 rayLengths = m_rayLengths;
    unsigned int collisionMask = m_collisionMask;
    int32_t targetMode = m_targetMode;
    bool hasInternalTarget = m_bHasInternalTarget;
    float targetOffset = m_targetOffset;
    // The reads follow the stored order and stop at the first that fails. These three values are
    // in every version.
    bool ok = block.Read(m_positionWeightCurve) && block.Read(m_orientationWeightCurve) && block.Read(iterations);
    // Later versions only append fields, so the gates add up: a version 3 block passes this one
    // and the next, then ends before the flag and the target offset.
    if (ok && version >= 2)
        ok = block.Read(m_ikId) && block.Read(internalTargetNodeName) && block.Read(blendTimes.x) &&
             block.Read(blendTimes.y) && block.Read(rayLengths.x) && block.Read(rayLengths.y) &&
             block.Read(collisionMask);
    if (ok && version >= 3)
        ok = block.Read(targetMode);
    if (ok && version >= 4)
    {
        // The flag is stored as one byte, and any value but 0 counts as true.
        uint8_t flag = 0;
        ok = block.Read(flag);
        hasInternalTarget = flag != 0;
    }
    if (ok && version >= 5)
        ok = block.Read(targetOffset);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_iterations = iterations;
    m_internalTargetNodeName = internalTargetNodeName;
    m_blendTimes = blendTimes;
    m_rayLengths = rayLengths;
    m_collisionMask = cBitmask(collisionMask);
    m_targetMode = targetMode;
    m_bHasInternalTarget = hasInternalTarget;
    m_targetOffset = targetOffset;
    return true;
}

void eDynamicModelIkTemplate::GetName(char* out) const
{
    std::strcpy(out, m_name.Get());
}

// With no mesh or an index out of range the present names stay. The names are copies, so they must
// be refreshed when the mesh changes.
void eDynamicModelIkTemplate::RefreshPropertyNames(const eDynamicMesh* mesh, int index)
{
    if (!mesh || index < 0 || index >= mesh->m_ikControls.GetSize())
        return;
    const eDynamicMeshIkControl& control = mesh->m_ikControls[index];
    // The stored name is copied as text, never used as a format.
    m_name.SetText(control.m_name.Get());
    const int nodes = control.m_chainNodes.GetSize();
    // Entry i belongs to chain position i. A node index outside the mesh gets a default name
    // instead of being left out, which would shift the entries after it.
    m_jointNames.SetSize(nodes);
    for (int i = 0; i < nodes && i < m_jointNames.GetSize(); ++i)
    {
        const int node = control.m_chainNodes[i];
        if (node >= 0 && node < mesh->m_nodes.GetSize())
            m_jointNames[i] = mesh->m_nodes[node].m_name;
        else
            m_jointNames[i] = cName();
    }
    const int joints = control.m_chainJoints.GetSize();
    m_jointLimitNames.SetSize(joints);
    for (int i = 0; i < joints && i < m_jointLimitNames.GetSize(); ++i)
    {
        const int joint = control.m_chainJoints[i];
        if (joint >= 0 && joint < mesh->m_ikJoints.GetSize())
            m_jointLimitNames[i] = mesh->m_ikJoints[joint].m_name;
        else
            m_jointLimitNames[i].SetText("<none>");
    }
}

namespace
{
// Only curve values need the clamp: 1.3 becomes 1 and -0.2 becomes 0.
float CurveWeight(const cHandleT<eDataGraphObject>& curve, float t)
{
    const eDataGraphObject* object = curve.Get();
    if (!object)
        return 1.0f;
    return mClamp(object->m_graph.Evaluate(t), 0.0f, 1.0f);
}
} // namespace

// Both arrays need room for count values; a count of 0 or less writes nothing. Five nodes are
// sampled at t = 0, 0.25, 0.5, 0.75 and 1, so the ends of the chain get the ends of the curves.
void eDynamicModelIkTemplate::FillWeightArrays(float* position, float* orientation, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        // The test keeps a single node from dividing 0 by 0.
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        position[i] = CurveWeight(m_positionWeightCurve, t);
        orientation[i] = CurveWeight(m_orientationWeightCurve, t);
    }
}

// A null source, this object itself or an object of another type changes nothing.
void eDynamicModelIkTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicModelIkTemplate* other = static_cast<const eDynamicModelIkTemplate*>(source);
    m_name = other->m_name;
    m_jointNames = other->m_jointNames;
    m_jointLimitNames = other->m_jointLimitNames;
    m_iterations = other->m_iterations;
    m_distanceTolerance = other->m_distanceTolerance;
    m_angleTolerance = other->m_angleTolerance;
    m_positionWeightCurve = other->m_positionWeightCurve;
    m_orientationWeightCurve = other->m_orientationWeightCurve;
    m_ikId = other->m_ikId;
    m_bHasInternalTarget = other->m_bHasInternalTarget;
    m_internalTargetNodeName = other->m_internalTargetNodeName;
    m_blendTimes = other->m_blendTimes;
    m_rayLengths = other->m_rayLengths;
    m_targetOffset = other->m_targetOffset;
    m_collisionMask = other->m_collisionMask;
    m_targetMode = other->m_targetMode;
    // This is an index into the nodes of the source's mesh, so it holds for the copy only while
    // both use that mesh; the next Reset of the model template looks it up again by name.
    m_internalTargetNode = other->m_internalTargetNode;
}

void eDynamicModelIkTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The base call passes on the from it was given, while the three handles are reported with
    // this template as the referrer.
    cObject::VisitReference(m_positionWeightCurve.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_orientationWeightCurve.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_ikId.Get(), mark, this, callback, user, pass);
}
