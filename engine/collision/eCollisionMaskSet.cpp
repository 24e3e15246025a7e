/*
 * Reads, copies and walks a set of mask handles looked up by surface index, resolving each handle
 * at the time of use.
 */
#include "engine/collision/eCollisionMaskSet.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eCollisionMaskSet, "Collision Mask Set", 0x3B, &eCollisionMaskSet::New, "CollisionMaskSets", "ss", 5)

bool eCollisionMaskSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The order matters: another version stops before any field is read, and a failed cObject part
    // stops before the masks.
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !block.Read(m_masks))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eCollisionMaskSet::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eCollisionMaskSet* other = static_cast<const eCollisionMaskSet*>(source);
    cObject::operator=(*other);
    m_masks = other->m_masks;
}

void eCollisionMaskSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Going through GetMask means a handle that names another type is passed on as null.
    for (int i = 0; i < m_masks.GetSize(); ++i)
        cObject::VisitReference(GetMask(i), mark, this, callback, user, pass);
}

eCollisionMask* eCollisionMaskSet::GetMask(int surface) const
{
    cObject* object = Get(surface).cHandle::Get();
    // The type test is what makes the downcast valid.
    return object && object->IsA(eCollisionMask::Type()) ? static_cast<eCollisionMask*>(object) : nullptr;
}
