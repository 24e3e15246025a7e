/*
 * Holds a sprite and its size in two sets: one that scripts and the size pass change, and one that
 * drawing uses. Reset takes the node's values, OnPreUpdateSize turns size codes into lengths,
 * OnUpdateSize adds the rectangle to the bounds, and OnUpdateState copies the result for
 * OnRefTextures and OnDraw.
 */
#include "game/ui/gcUISpriteInstance.h"

#include "core/cInStream.h"
#include "engine/sprite/eSprite.h"
#include "game/ui/gcUISprite.h"

C_REFLECTED_TYPE(gcUISpriteInstance, "UI Sprite Instance", 0xEF7F8415, &gcUISpriteInstance::New, nullptr,
                 nullptr, 0)

const gcUISprite* gcUISpriteInstance::GetSpriteNode() const
{
    return m_node && m_node->IsA(gcUISprite::Type()) ? static_cast<const gcUISprite*>(m_node) : nullptr;
}

void gcUISpriteInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUISpriteInstance::Type()))
        return;
    const gcUISpriteInstance& other = *static_cast<const gcUISpriteInstance*>(source);
    gcUIWidgetInstance::operator=(other);
    m_sprite = other.m_sprite;
    m_drawSprite = other.m_drawSprite;
    m_size = other.m_size;
    m_drawSize = other.m_drawSize;
}

void gcUISpriteInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIWidgetInstance::Reset(pool, resetBase);
    if (const gcUISprite* node = GetSpriteNode())
    {
        m_sprite = node->m_sprite;
        // May still hold codes such as -4; they stay in m_size until OnPreUpdateSize resolves
        // them.
        m_size = node->m_size;
    }
}

bool gcUISpriteInstance::SetSprite(cHandleT<eSprite> sprite)
{
    if (sprite == m_sprite)
        return false;
    m_sprite = sprite;
    // A size code of -4 depends on the sprite, so a new sprite can change the size too.
    SetDirtySize();
    return true;
}

bool gcUISpriteInstance::SetLocalSize(const mVec2& size)
{
    return SetPinnedSize(m_size, size);
}

void gcUISpriteInstance::OnPreUpdateSize()
{
    const gcUISprite* node = GetSpriteNode();
    if (!node)
        return;
    const eSprite* sprite = m_sprite.Get();
    // The codes come from the node because m_size holds the resolved lengths. With a node width of
    // -4, a sprite 64 wide gives 64, and a later one 32 wide gives 32, unless a script pinned the
    // axis.
    ResolveSizeCodes(node->m_size, m_size, sprite ? &sprite->m_size : nullptr);
}

void gcUISpriteInstance::OnUpdateSize()
{
    m_bounds.Extend(CentredRect(m_size));
}

void gcUISpriteInstance::OnRefTextures(eDrawContext& dc, bool ref) const
{
    // Uses the draw copy, as OnDraw does, so the textures referenced belong to the sprite being
    // drawn.
    if (GetSpriteNode())
        if (eSprite* sprite = m_drawSprite.Get())
            sprite->RefTextures(dc, ref);
    gcUIWidgetInstance::OnRefTextures(dc, ref);
}

void gcUISpriteInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    if (const gcUISprite* node = GetSpriteNode())
        if (eSprite* sprite = m_drawSprite.Get())
            sprite->Draw(dc, camera, world, &m_drawSize, nullptr, opacity, node->m_drawFlags & gcUISprite::kDrawFlagMask);
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
}

void gcUISpriteInstance::OnUpdateState()
{
    gcUIWidgetInstance::OnUpdateState();
    m_drawSprite = m_sprite;
    m_drawSize = m_size;
}

void gcUISpriteInstance::OnWrite(cOutStream& stream) const
{
    m_sprite.Write(stream);
    WriteRawSize(stream, m_size);
}

bool gcUISpriteInstance::OnRead(cInStream& stream)
{
    cHandleT<eSprite> sprite;
    sprite.Read(stream);
    mVec2 size;
    ReadRawSize(stream, size);
    // One check after both reads is enough, since they went into locals and the members are still
    // untouched.
    if (stream.HasOverrun())
        return false;
    m_sprite = sprite;
    m_size = size;
    return true;
}
