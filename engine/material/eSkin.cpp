/*
 * Loads, copies and walks three lists of references. Two file-local templates do the work for one
 * list, so the three element types share the same bounds checks and visiting order. Read fills the
 * member lists directly, one after another, so a read that fails part way has already replaced the
 * lists before the failure.
 */
#include "engine/material/eSkin.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSkin, "Skin", 0x45, &eSkin::New, "Skins", "skn", 5)

namespace
{
// A count and that many references into a list. The list is resized only
// when the block can hold the references.
template <class T>
bool ReadList(cReadBlock& block, cArray<cHandleT<T>>& list)
{
    uint32_t count = 0;
    // The order matters: the count is read before it is compared, the upper limit keeps the cast
    // to int from going negative, and CanHold turns down an oversized count before the list is
    // resized for it.
    if (!block.Read(count) || count > 0x7FFFFFFFu || !block.CanHold(count, cStoredSize<cHandleT<T>>::kMin))
        return false;
    list.SetSize(static_cast<int>(count));
    // The result of SetSize is judged by the size it left, so a list that didn't reach the count
    // fails here.
    if (list.GetSize() != static_cast<int>(count))
        return false;
    for (int i = 0; i < list.GetSize(); ++i)
        if (!block.Read(list[i]))
            return false;
    return true;
}

template <class T>
void VisitList(cArray<cHandleT<T>>& list, unsigned mark, cBase* from, cVisitCallback callback, void* user,
               unsigned pass)
{
    for (int i = 0; i < list.GetSize(); ++i)
        cObject::VisitReference(list[i].Get(), mark, from, callback, user, pass);
}
} // namespace

eSkin::~eSkin() = default;

bool eSkin::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = version >= 1 && version <= kNewestVersion && cObject::Read(file, pool) &&
              ReadList(block, m_materialSets) && ReadList(block, m_collisionMaskSets);
    // A version 1 block has no third list, so reading one would run past its fields.
    if (ok && version >= 2)
        ok = ReadList(block, m_surfacePropertySets);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eSkin::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eSkin* other = static_cast<const eSkin*>(source);
    cObject::AssignCopy(source);
    m_materialSets = other->m_materialSets;
    m_collisionMaskSets = other->m_collisionMaskSets;
    m_surfacePropertySets = other->m_surfacePropertySets;
}

void eSkin::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The lists name this skin as the holder of the references, while the base call gets the
    // caller's from.
    VisitList(m_materialSets, mark, this, callback, user, pass);
    VisitList(m_collisionMaskSets, mark, this, callback, user, pass);
    VisitList(m_surfacePropertySets, mark, this, callback, user, pass);
}
