/*
 * Fades a level along a straight line in decibels. Set fixes the target and a constant step and
 * takes the first step itself; Update adds the rest, scaled by the elapsed ticks, until the target
 * is met. GetLinear turns the current value back into a factor.
 */
#include "engine/audio/eAudioFader.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eVol_dB.h"

#include <algorithm>

void eAudioFader::Set(float level, cTimeValue fadeTime, bool slewLimited)
{
    // Written as a negated test so that NaN also becomes 0.
    if (!(level > 0.0f))
        level = 0.0f;
    else if (level >= 1.0f)
        level = 1.0f;
    m_fTarget = eVol_dB::FromLinear(level);
    // Fade times come from scripts: a negative one is no fade at all.
    const int64_t ticks = std::max<int64_t>(static_cast<int>(fadeTime), 0);
    // A change of -8 dB over 3 ticks gives -8 / 4 = -2: one step now, three left for Update.
    m_fStep = (m_fTarget - m_fCurrent) / static_cast<float>(ticks + 1);
    if (slewLimited)
        m_fStep = std::clamp(m_fStep, -fFaderSlewLimit, fFaderSlewLimit);
    m_fCurrent += m_fStep;
    m_bFading = m_fStep != 0.0f;
}

bool eAudioFader::Update(cTimeValue dt)
{
    if (!m_bFading)
        return false;
    m_fCurrent += m_fStep * static_cast<float>(static_cast<int>(dt));
    // A long dt can overshoot, so the level is put exactly on the target.
    if ((m_fStep > 0.0f && m_fCurrent >= m_fTarget) || (m_fStep <= 0.0f && m_fCurrent <= m_fTarget))
    {
        m_fCurrent = m_fTarget;
        m_bFading = false;
        return true;
    }
    return false;
}

float eAudioFader::GetLinear() const
{
    return eVol_dB::ToLinear(m_fCurrent);
}

void eAudioFader::Write(cOutStream& stream) const
{
    stream.Write(m_bFading);
    stream.Write(m_fCurrent, true);
    stream.Write(m_fTarget, true);
    stream.Write(m_fStep, true);
}

void eAudioFader::Read(cInStream& stream)
{
    stream.Read(m_bFading);
    stream.Read(m_fCurrent, true);
    stream.Read(m_fTarget, true);
    stream.Read(m_fStep, true);
}
