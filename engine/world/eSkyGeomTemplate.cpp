/*
 * Reads, copies and visits a small set of stored values. Read gathers the whole block in locals
 * and assigns the members only after the last value has arrived.
 */
#include "engine/world/eSkyGeomTemplate.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(eSkyGeomTemplate, "Sky Geom Template", 0x1BB, &eSkyGeomTemplate::New, nullptr, nullptr, 0)

bool eSkyGeomTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    cHandleT<cObject> reference;
    bool flag = false;
    mVec3 vector = mVec3::Zero();
    // These zeros never reach the members: a full read overwrites them and a failed one drops
    // them, so a new object keeps its 1.0 in m_fValue3.
    float values[3] = {};
    if (block.GetVersion() != kVersion || !block.Read(reference) || !block.Read(flag) ||
        !eStoredFrame::ReadVec3(block, vector) || !block.Read(3, values))
    {
        block.Skip();
        return false;
    }
    m_reference = reference;
    m_bFlag = flag;
    m_vector = vector;
    m_fValue1 = values[0];
    m_fValue2 = values[1];
    m_fValue3 = values[2];
    return true;
}

void eSkyGeomTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSkyGeomTemplate* other = static_cast<const eSkyGeomTemplate*>(source);
    // Only the handle is copied, so both objects refer to the same target.
    m_reference = other->m_reference;
    m_bFlag = other->m_bFlag;
    m_vector = other->m_vector;
    m_fValue1 = other->m_fValue1;
    m_fValue2 = other->m_fValue2;
    m_fValue3 = other->m_fValue3;
}

void eSkyGeomTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // This object is passed as the one that holds the reference.
    cObject::VisitReference(m_reference.Get(), mark, this, callback, user, pass);
}
