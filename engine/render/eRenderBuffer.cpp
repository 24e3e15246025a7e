/*
 * Loads and copies the description of a render target, which holds surface ids and not the
 * surfaces themselves. A new description starts with a random id, which a successful read or a
 * copy replaces.
 */
#include "engine/render/eRenderBuffer.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eRenderBuffer, "Render Buffer", 0xDAABB8AF, &eRenderBuffer::New, nullptr, nullptr, 0)

eRenderBuffer::eRenderBuffer(cBase* owner) : cNamed(owner), m_nId(cIRand()) {}

eRenderBuffer::~eRenderBuffer() = default;

bool eRenderBuffer::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    bool ok = true;
    // Once one read fails, the remaining ones are skipped, so ids after that point keep their
    // earlier values while those before it are already overwritten.
    for (uint32_t& id : m_nColorSurfaceIds)
        ok = ok && block.Read(id);
    ok = ok && block.Read(m_nDepthSurfaceId) && block.Read(m_nId);
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

void eRenderBuffer::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cNamed::AssignCopy(source);
    const auto* other = static_cast<const eRenderBuffer*>(source);
    for (int i = 0; i < kNumColorSurfaces; ++i)
        m_nColorSurfaceIds[i] = other->m_nColorSurfaceIds[i];
    m_nDepthSurfaceId = other->m_nDepthSurfaceId;
    // The copy takes over the source's id, so both then answer to the same one.
    m_nId = other->m_nId;
}
