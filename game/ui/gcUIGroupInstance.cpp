/*
 * Holds a group's size twice: m_size is the working value that the node, scripts, the size pass
 * and a restored stream write, and OnUpdateState hands it to m_drawSize for drawing. A change
 * therefore reaches the screen after the next state update, not at once.
 */
#include "game/ui/gcUIGroupInstance.h"

#include "core/cInStream.h"
#include "game/ui/gcUIGroup.h"

C_REFLECTED_TYPE(gcUIGroupInstance, "UI Group Instance", 0xC3E82354, &gcUIGroupInstance::New, nullptr, nullptr, 0)

gcUIGroupInstance& gcUIGroupInstance::operator=(const gcUIGroupInstance& source)
{
    gcUIWidgetInstance::operator=(source);
    m_size = source.m_size;
    m_drawSize = source.m_drawSize;
    return *this;
}

void gcUIGroupInstance::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(gcUIGroupInstance::Type()))
        *this = *static_cast<const gcUIGroupInstance*>(source);
}

const gcUIGroup* gcUIGroupInstance::GetGroup() const
{
    return m_node && m_node->IsA(gcUIGroup::Type()) ? static_cast<const gcUIGroup*>(m_node) : nullptr;
}

void gcUIGroupInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIWidgetInstance::Reset(pool, resetBase);
    // From here until the next size pass, m_size may hold a size code rather than a length.
    if (const gcUIGroup* group = GetGroup())
        m_size = group->GetSize();
}

bool gcUIGroupInstance::SetLocalSize(const mVec2& size)
{
    return SetPinnedSize(m_size, size);
}

void gcUIGroupInstance::OnPreUpdateSize()
{
    const gcUIGroup* group = GetGroup();
    if (!group)
        return;
    // The codes come from the node, not from m_size, so they can be resolved afresh at each pass.
    ResolveSizeCodes(group->GetSize(), m_size, nullptr);
    m_bounds.Extend(CentredRect(m_size));
}

void gcUIGroupInstance::OnUpdateState()
{
    gcUIWidgetInstance::OnUpdateState();
    m_drawSize = m_size;
}

void gcUIGroupInstance::OnWrite(cOutStream& stream) const
{
    WriteRawSize(stream, m_size);
}

bool gcUIGroupInstance::OnRead(cInStream& stream)
{
    mVec2 size;
    ReadRawSize(stream, size);
    if (stream.HasOverrun())
        return false;
    m_size = size;
    return true;
}
