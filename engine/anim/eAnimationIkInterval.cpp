/*
 * Loads, copies and visits the phase range of an IK controller. Whatever the stored version, the
 * members end up holding phases: Read turns the times of older blocks into fractions of the length
 * OwnerLength finds. Such a block therefore needs its owner's clip configs in place first.
 */
#include "engine/anim/eAnimationIkInterval.h"

#include "core/cReadBlock.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimation.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(eAnimationIkInterval, "Animation IK Interval", 0xF2565170, &eAnimationIkInterval::New, nullptr,
                 nullptr, 0)

namespace
{
// The length in seconds that stored times are measured against: the
// largest span among the owning animation's configs (0 without an owning
// animation).
float OwnerLength(const cBase* owner)
{
    float length = 0.0f;
    if (!owner || !owner->IsA(eAnimation::Type()))
        return length;
    // Null slots are skipped; configs spanning 2 s and 4 s give 4.
    const cBaseArrayT<eAnimationClipConfig>& configs = static_cast<const eAnimation*>(owner)->GetClipConfigs();
    for (int i = 0, n = configs.GetSize(); i < n; ++i)
        if (const eAnimationClipConfig* config = configs[i])
            length = mMax(length, static_cast<float>(config->GetSpan()) * cTimeValue::SECONDS_PER_TICK);
    return length;
}
} // namespace

bool eAnimationIkInterval::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 4, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(4) && block.Read(m_ikId);
    if (ok && version <= 3)
    {
        cTimeValue start = 0, end = 0;
        ok = block.CanHold(2, 4) && block.Read(start) && block.Read(end);
        const float length = OwnerLength(GetOwner());
        // Without a length there is nothing to divide by, so the phases keep their earlier values.
        // With a length of 4 s, a start of 1 s becomes 0.25 and an end of 5 s is clamped to 1.
        if (ok && length > 0.0f)
        {
            m_startPhase = mClamp(start.GetSeconds() / length, 0.0f, 1.0f);
            m_endPhase = mClamp(end.GetSeconds() / length, 0.0f, 1.0f);
        }
    }
    else if (ok)
    {
        ok = block.CanHold(2, 4) && block.Read(m_startPhase) && block.Read(m_endPhase);
    }
    // Fields that the block's version predates are not read and keep the values they had, which in
    // a new interval are the defaults.
    if (ok && version >= 2)
        ok = block.CanHold(1, 4) && block.Read(m_retargetTime);
    if (ok && version >= 3)
        ok = block.CanHold(1, 1) && block.Read(m_updateDuringBlend);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eAnimationIkInterval::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eAnimationIkInterval* other = static_cast<const eAnimationIkInterval*>(source);
    m_ikId = other->m_ikId;
    m_startPhase = other->m_startPhase;
    m_endPhase = other->m_endPhase;
    m_retargetTime = other->m_retargetTime;
    m_updateDuringBlend = other->m_updateDuringBlend;
}

void eAnimationIkInterval::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_ikId.Get(), mark, this, callback, user, pass);
}
