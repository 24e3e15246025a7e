/*
 * Loads, copies and walks an ordered list of material handles. Read sizes the list from the stored
 * count and fills it in file order; the other methods run over whatever it then holds. An entry
 * whose handle resolves to nothing still keeps its index.
 */
#include "engine/material/eMaterialSet.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eMaterialSet, "Material Set", 0x23, &eMaterialSet::New, "MaterialSets", "ms", 5)

eMaterialSet::~eMaterialSet() = default;

bool eMaterialSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    uint32_t count = 0;
    // The count is tested before the list is sized: it must fit the int that SetSize takes, and
    // the block must have room for that many handles at their smallest stored size.
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !block.Read(count) || count > 0x7FFFFFFFu ||
        !block.CanHold(count, cStoredSize<cHandleT<eMaterial>>::kMin))
    {
        block.Skip();
        return false;
    }
    m_materials.SetSize(static_cast<int>(count));
    // The size is compared afterwards to catch a list that did not reach the count.
    if (m_materials.GetSize() != static_cast<int>(count))
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < m_materials.GetSize(); ++i)
        if (!block.Read(m_materials[i]))
        {
            block.Skip();
            return false;
        }
    return true;
}

void eMaterialSet::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    m_materials = static_cast<const eMaterialSet*>(source)->m_materials;
}

void eMaterialSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_materials.GetSize(); ++i)
        cObject::VisitReference(m_materials[i].Get(), mark, this, callback, user, pass);
}

uint16_t eMaterialSet::GetCullFlags() const
{
    uint16_t flags = 0;
    for (int i = 0; i < m_materials.GetSize(); ++i)
        if (const eMaterial* material = m_materials[i].Get())
            flags |= material->GetCullFlags();
    return flags;
}
