/*
 * Looks up a float that the camera supplies for a chosen enumeration entry and writes it as one
 * constant. Read, AssignCopy and VisitReferences maintain the enumeration value; ComputeConstants
 * turns its entry into an index shared by the configuration's list and the camera's array.
 */
#include "engine/material/eMaterialPropertyRendererVariable.h"

#include "core/cReadBlock.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRendererConfig.h"

C_REFLECTED_TYPE(eMaterialPropertyRendererVariable, "Enumeration Entry", 0x312, &eMaterialPropertyRendererVariable::New,
                 nullptr, nullptr, 0)

eMaterialPropertyRendererVariable::~eMaterialPropertyRendererVariable() = default;

bool eMaterialPropertyRendererVariable::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (!ReadHeader(block, file, 4))
        return false;
    // Emptied only after the header is accepted, so a rejected header leaves the earlier choice in
    // place.
    m_variable.Empty();
    if (!block.Read(1, &m_variable))
        return Fail(block);
    return true;
}

void eMaterialPropertyRendererVariable::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* from = static_cast<const eMaterialPropertyRendererVariable*>(source);
    CopyHeader(*from);
    m_variable = from->m_variable;
}

void eMaterialPropertyRendererVariable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                        unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_variable.Get(), mark, this, callback, user, pass);
}

int eMaterialPropertyRendererVariable::ComputeConstants(const eDrawContext&, const eCamera& camera, int,
                                                        tConstant out[kMaxConstants]) const
{
    if (!m_variable.GetSubObject(0))
        return 0;
    const int i = m_variable.GetSubHandle().GetIndex();
    const eRendererConfig* config = eRendererConfig::Get();
    // Only the size of the defaults is used, as a limit on the index; without a configuration the
    // limit is 0 and nothing is written.
    if (i >= (config ? config->m_rendererVariableDefaults.GetSize() : 0))
        return 0;
    // The camera's value when it holds one for the variable, else 1.
    const float* values = camera.GetRendererVariables();
    // With three camera values, index 2 reads values[2] and index 3 gives 1.
    out[0][0] = values && i < camera.GetRendererVariableCount() ? values[i] : 1.0f;
    out[0][1] = out[0][2] = out[0][3] = 0.0f;
    return 1;
}
