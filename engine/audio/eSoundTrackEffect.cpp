/*
 * Reads a track that plays a nested effect and passes questions about name, streaming and length
 * on to that effect. StreamedStatus and EstimateLength take part in a mutual walk: the track asks
 * the effect one level deeper, and the effect may ask its own tracks in turn.
 */
#include "engine/audio/eSoundTrackEffect.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/audio/eSoundEffect.h"

C_REFLECTED_TYPE(eSoundTrackEffect, "Sound Track Effect", 0x306, &eSoundTrackEffect::New, nullptr, nullptr, 0)

bool eSoundTrackEffect::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    cTimeValue startDelay;
    float volume = 1.0f;
    cHandleT<eSoundEffect> effect;
    // The tests run in stream order and stop at the first failure; the values land in locals, so
    // the track changes after the last of them.
    if (block.GetVersion() != kVersion || !ReadTrackBlock(file, startDelay, volume) || !effect.Read(block, pool))
    {
        block.Skip();
        return false;
    }
    m_startDelay = startDelay;
    m_fVolume = volume;
    m_effect = effect;
    return true;
}

void eSoundTrackEffect::GetName(char* out) const
{
    m_effect.GetName(out);
}

void eSoundTrackEffect::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundTrackEffect* other = static_cast<const eSoundTrackEffect*>(source);
    CopyTrack(*other);
    m_effect = other->m_effect;
}

void eSoundTrackEffect::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    eSoundTrack::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_effect.Get(), mark, this, callback, user, pass);
}

float eSoundTrackEffect::StreamedStatus(int depth) const
{
    const eSoundEffect* effect = m_effect.Get();
    // Ends the walk when effects nest each other: depth grows by 1 per effect, and at 8 the answer
    // is 0.
    if (!effect || depth >= kMaxNesting)
        return 0.0f;
    return effect->StreamedStatus(depth + 1);
}

cTimeValue eSoundTrackEffect::EstimateLength(int depth) const
{
    const eSoundEffect* effect = m_effect.Get();
    if (!effect || depth >= kMaxNesting)
        return cTimeValue(0);
    return effect->EstimateLength(depth + 1);
}
