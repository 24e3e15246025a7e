/*
 * Loads, copies and resolves the asset handles that static models are built from. Read gathers a
 * stored block into locals and commits them only once every part has been read, then calls Reset.
 * AssignCopy and VisitReferences cover the same four handles, so a handle added to one belongs in
 * all three. The Resolve methods test the class of the object at each call.
 */
#include "engine/geom/eStaticModelTemplate.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/material/eMaterialSet.h"
#include "engine/world/eSurfacePropertySet.h"

C_REFLECTED_TYPE(eStaticModelTemplate, "Static Model Template", 0x1E, &eStaticModelTemplate::New, nullptr, nullptr, 0)

namespace
{
// Reads and drops one value.
template <class T>
bool Ignore(cReadBlock& block)
{
    T value{};
    return block.Read(value);
}
} // namespace

bool eStaticModelTemplate::Read(cFile& file, cMemPool* pool)
{
    // The stored-object part is the only thing the nested blocks change; it
    // comes back as it was when the read fails.
    const cName name = m_name;
    const unsigned objectFlags = GetFlags();
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    cHandleT<eMesh> mesh;
    cHandleT<eMaterialSet> materialSet;
    cHandleT<eCollisionMaskSet> maskSet;
    cHandleT<eSurfacePropertySet> surfaceSet;
    bool flag = false;
    // The chain stops at the first failure and every later step tests ok, so nothing is read after
    // a bad version or a short block. The steps must stay in stored order: after the nested block,
    // version 9 holds three handles, the surface set, a word, a byte and the flag, while version
    // 11 holds the handles, the surface set and the flag.
    bool ok = version >= kOldestVersion && version <= kNewestVersion && eStaticGeomTemplate::Read(file, pool) &&
              mesh.Read(block, pool) && materialSet.Read(block, pool) && maskSet.Read(block, pool);
    if (ok && version >= 9)
        ok = surfaceSet.Read(block, pool);
    if (ok && version < 11)
        ok = Ignore<uint32_t>(block);
    if (ok && version == 6)
    {
        uint32_t count = 0;
        // The count comes from the file, so it is held against the bytes left before it drives the
        // loop: 10 words need 40 bytes.
        ok = block.Read(count) && block.CanHold(count, sizeof(uint32_t));
        for (uint32_t i = 0; ok && i < count; ++i)
            ok = Ignore<uint32_t>(block);
    }
    if (ok && version >= 7 && version <= 9)
        ok = Ignore<uint8_t>(block);
    if (ok && version >= 8)
    {
        uint8_t stored = 0;
        ok = block.Read(stored);
        flag = stored != 0;
    }
    if (!ok)
    {
        block.Skip();
        m_name = name;
        SetFlags(objectFlags);
        return false;
    }
    m_mesh = mesh;
    m_materialSet = materialSet;
    m_collisionMaskSet = maskSet;
    // Below version 9 this is still the empty handle made above, so a surface set held before the
    // read is cleared; below version 8 the flag likewise becomes false.
    m_surfaceSet = surfaceSet;
    m_bFlag = flag;
    Reset(pool, false);
    return true;
}

void eStaticModelTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto& other = *static_cast<const eStaticModelTemplate*>(source);
    eStaticGeomTemplate::AssignCopy(source);
    m_mesh = other.m_mesh;
    m_materialSet = other.m_materialSet;
    m_collisionMaskSet = other.m_collisionMaskSet;
    m_surfaceSet = other.m_surfaceSet;
    m_bFlag = other.m_bFlag;
}

void eStaticModelTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    eStaticGeomTemplate::VisitReferences(mark, from, callback, user, pass);
    for (const cHandle* handle : {static_cast<const cHandle*>(&m_mesh), static_cast<const cHandle*>(&m_materialSet),
                                  static_cast<const cHandle*>(&m_collisionMaskSet),
                                  static_cast<const cHandle*>(&m_surfaceSet)})
        cObject::VisitReference(handle->Get(), mark, this, callback, user, pass);
}

const cType* eStaticModelTemplate::GetInstanceType() const
{
    return eStaticModel::Type();
}

const eMesh* eStaticModelTemplate::ResolveMesh() const
{
    // The qualified call takes the base handle's untyped object, so the class test comes before
    // the pointer is used as a mesh.
    const cObject* object = m_mesh.cHandle::Get();
    return object && object->IsA(eMesh::Type()) ? static_cast<const eMesh*>(object) : nullptr;
}

const eMaterialSet* eStaticModelTemplate::ResolveMaterialSet() const
{
    const cObject* object = m_materialSet.cHandle::Get();
    return object && object->IsA(eMaterialSet::Type()) ? static_cast<const eMaterialSet*>(object) : nullptr;
}
