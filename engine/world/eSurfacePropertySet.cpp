/*
 * Loads, copies and visits a list of surface-property references. A reference's position is its
 * slot number, so Read and AssignCopy keep the order.
 */
#include "engine/world/eSurfacePropertySet.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSurfacePropertySet, "Surface Set", 0x5245EFE1, &eSurfacePropertySet::New, "SurfaceSets", "ss", 5)

bool eSurfacePropertySet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !block.Read(m_properties))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eSurfacePropertySet::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eSurfacePropertySet* other = static_cast<const eSurfacePropertySet*>(source);
    cObject::operator=(*other);
    // The references are copied, so both sets lead to the same properties.
    m_properties = other->m_properties;
}

void eSurfacePropertySet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                          unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Get gives the table rather than the property, so a table named by three slots is passed on
    // three times.
    for (int i = 0; i < m_properties.GetSize(); ++i)
        cObject::VisitReference(m_properties[i].Get(), mark, this, callback, user, pass);
}
