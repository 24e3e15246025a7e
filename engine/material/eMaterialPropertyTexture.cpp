/*
 * Binds a texture through a handle and forwards the procedural-texture calls to it. Each call
 * resolves the handle afresh, and one that does not resolve makes the call do nothing, or report
 * not procedural.
 */
#include "engine/material/eMaterialPropertyTexture.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eMaterialPropertyTexture, "2D Texture", 0x267, &eMaterialPropertyTexture::New, nullptr, nullptr, 0)

eMaterialPropertyTexture::~eMaterialPropertyTexture() = default;

bool eMaterialPropertyTexture::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // A failed header skips the handle read, and either failure goes through Fail.
    if (!ReadHeader(block, file, 0) || !block.Read(m_texture))
        return Fail(block);
    return true;
}

void eMaterialPropertyTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* from = static_cast<const eMaterialPropertyTexture*>(source);
    CopyHeader(*from);
    // Copies the handle, so both properties name the same texture.
    m_texture = from->m_texture;
}

void eMaterialPropertyTexture::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_texture.Get(), mark, this, callback, user, pass);
}

void eMaterialPropertyTexture::Apply(eDrawContext& dc, const eCamera&, bool, const unsigned short* slots, int) const
{
    // A null slots array selects stage 0; otherwise it must hold at least one entry, since the
    // slot count is ignored.
    if (eTexture* texture = m_texture.Get())
        texture->Apply(dc, slots ? slots[0] : 0);
}

bool eMaterialPropertyTexture::IsProcedural() const
{
    const eTexture* texture = m_texture.Get();
    return texture && texture->IsProcedural();
}

void eMaterialPropertyTexture::RefTexture(eDrawContext& dc) const
{
    if (eTexture* texture = m_texture.Get())
        texture->Ref(dc);
}

void eMaterialPropertyTexture::UnrefTexture() const
{
    // The handle must still name the texture that RefTexture resolved, or Unref reaches a
    // different object; Set between the two calls would break the pairing.
    if (eTexture* texture = m_texture.Get())
        texture->Unref();
}

void eMaterialPropertyTexture::GenerateTexture(eDrawContext& dc, const eCamera& camera) const
{
    if (eTexture* texture = m_texture.Get())
        texture->GenerateTexture(dc, camera);
}

void eMaterialPropertyTexture::Set(const void* value)
{
    SetHandleValue(m_texture, value);
}

void eMaterialPropertyTexture::Get(void* value) const
{
    GetHandleValue(m_texture, value);
}
