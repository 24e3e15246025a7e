/*
 * Loads, copies and measures one clip placement. The clip is held as a handle that may not
 * resolve, so its length is looked up on each GetSpan call, not stored.
 */
#include "engine/anim/eAnimationClipConfig.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"

C_REFLECTED_TYPE(eAnimationClipConfig, "Animation Clip Config", 0x2F8, &eAnimationClipConfig::New, nullptr, nullptr,
                 0)

bool eAnimationClipConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // Stored order is fixed: the reference, then 16 bytes for three times and the scale. The chain
    // stops at the first failure, and fields already read keep their new values.
    if (block.GetVersion() != 1 || !block.Read(m_clip) || !block.CanHold(1, 16) || !block.Read(m_startOffset) ||
        !block.Read(m_blendInTime) || !block.Read(m_blendOutTime) || !block.Read(m_timeScale))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eAnimationClipConfig::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eAnimationClipConfig* other = static_cast<const eAnimationClipConfig*>(source);
    m_clip = other->m_clip;
    m_startOffset = other->m_startOffset;
    m_blendInTime = other->m_blendInTime;
    m_blendOutTime = other->m_blendOutTime;
    m_timeScale = other->m_timeScale;
}

void eAnimationClipConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_clip.Get(), mark, this, callback, user, pass);
}

int eAnimationClipConfig::GetSpan() const
{
    const eAnimationClip* clip = m_clip.Get();
    if (!clip)
        return 0;
    // The offset is added unscaled: time scale 1.5, duration 101 and offset 10 give 161.5, so 161.
    return cFloatToInt(m_timeScale * static_cast<float>(static_cast<int>(clip->GetDuration())) +
                       static_cast<float>(static_cast<int>(m_startOffset)));
}
