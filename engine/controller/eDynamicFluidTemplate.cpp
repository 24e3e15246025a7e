/*
 * Loads and copies the size, density and drag from which a dynamic fluid builds its volume. Read
 * collects the numbers in a local array first and commits them together, so a failed read can put
 * the object back.
 */
#include "engine/controller/eDynamicFluidTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eDynamicFluid.h"

C_REFLECTED_TYPE(eDynamicFluidTemplate, "Dynamic Fluid Template", 0x258, &eDynamicFluidTemplate::New, nullptr,
                 nullptr, 0)

bool eDynamicFluidTemplate::Read(cFile& file, cMemPool* pool)
{
    // The base read works directly on this object, so name and flags are saved here and restored
    // if anything later fails.
    const cName name = m_name;
    const unsigned flags = GetFlags();
    cReadBlock block(file, kVersion, true);
    float values[5] = {};
    bool read = block.GetVersion() == kVersion && eDynamicGeomTemplate::Read(file, pool);
    // Once one read fails, the && stops the rest, and the members are not touched until the five
    // values are in.
    for (float& v : values)
        read = read && block.Read(v);
    if (!read)
    {
        block.Skip();
        m_name = name;
        SetFlags(flags);
        return false;
    }
    m_fSizeX = values[0];
    m_fSizeY = values[1];
    m_fSizeZ = values[2];
    m_fDensity = values[3];
    m_fDrag = values[4];
    return true;
}

void eDynamicFluidTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicFluidTemplate& other = *static_cast<const eDynamicFluidTemplate*>(source);
    cObject::operator=(other);
    m_fSizeX = other.m_fSizeX;
    m_fSizeY = other.m_fSizeY;
    m_fSizeZ = other.m_fSizeZ;
    m_fDensity = other.m_fDensity;
    m_fDrag = other.m_fDrag;
}

void eDynamicFluidTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
}

const cType* eDynamicFluidTemplate::GetInstanceType() const
{
    return eDynamicFluid::Type();
}
