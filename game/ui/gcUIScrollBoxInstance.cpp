/*
 * Keeps a scroll position on the update side and a second copy for drawing, and draws the children
 * through a mask, shifted by that copy. SetScrollPos touches the update side alone; OnUpdateState
 * carries the value across, so a new position shows after the next state copy.
 */
#include "game/ui/gcUIScrollBoxInstance.h"

#include "engine/render/eDrawContext.h"
#include "engine/render/eViewport.h"
#include "game/ui/gcUIDialogInstance.h"

C_REFLECTED_TYPE(gcUIScrollBoxInstance, "UI ScrollBox Instance", 0xE51B89D2, &gcUIScrollBoxInstance::New, nullptr,
                 nullptr, 0)

void gcUIScrollBoxInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIScrollBoxInstance::Type()))
        return;
    gcUIGroupInstance::AssignCopy(source);
    const gcUIScrollBoxInstance& other = *static_cast<const gcUIScrollBoxInstance*>(source);
    m_scrollPos = other.m_scrollPos;
    m_drawScrollPos = other.m_drawScrollPos;
}

void gcUIScrollBoxInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIGroupInstance::Reset(pool, resetBase);
    if (m_node)
        m_scrollPos = mVec2(0.0f, 0.0f);
}

bool gcUIScrollBoxInstance::SetScrollPos(const mVec2& position)
{
    if (position.x == m_scrollPos.x && position.y == m_scrollPos.y)
        return false;
    m_scrollPos = position;
    SetDirtySize();
    return true;
}

void gcUIScrollBoxInstance::OnUpdateSize()
{
    // Assigned, not extended, so bounds gathered from the children are dropped.
    m_bounds = CentredRect(m_size);
}

void gcUIScrollBoxInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    eViewport saved;
    BeginDrawMask(dc, camera, world, m_drawSize, &saved);
    mVec3 shift;
    // The position's y goes to local z: (2, 3) becomes (2, 0, 3). The basis alone turns it, as
    // content already has the world translation.
    shift.Xform(mVec3(m_drawScrollPos.x, 0.0f, m_drawScrollPos.y), world.basis);
    mOCS content = world;
    content.position.Add(shift);
    // The mask was set up with world and stays put; the children get content and move.
    gcUIWidgetInstance::OnDraw(dc, camera, content, opacity);
    dc.SetScissor(&saved, false);
    if (m_dialog && m_dialog->IsDrawnGeom())
        dc.SetStencilEnable(false);
}

void gcUIScrollBoxInstance::OnUpdateState()
{
    gcUIGroupInstance::OnUpdateState();
    m_drawScrollPos = m_scrollPos;
}
