/*
 * Builds the control block a playing effect starts from and merges a fresh block into a kept one.
 * The Update functions compare exactly, take over what differs and report it, so a second call
 * with the same block answers false. They cover volume, pitch and matrix; none of them touches the
 * reverb, room or filter fields.
 */
#include "engine/audio/eSoundControls.h"

#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGroupInstance.h"

eSoundControls::eSoundControls()
    : m_fVolume(1.0f), m_fPitch(0.0f), m_fReverbSend(0.0f), m_fPitchRatio(1.0f), m_fPanOffset(0.0f),
      m_matrix{}, m_nReverbBypass(0), m_nRoomBus(-1), m_nNextRoomBus(-1), m_fRoomFade(0.0f),
      m_nNearestListener(0), m_bPitchRatioSet(0), m_bFilterActive(0), m_fFilterParam1(0.0f), m_nFilterParam2(0),
      m_fFilterParam3(5000.0f), m_fFilterParam4(1.0f)
{
    for (int i = 0; i < kMatrixRows; ++i)
        m_matrix[i][i] = 1.0f;
}

bool eSoundControls::UpdateVolume(const eSoundControls& other)
{
    // Compared before the copy, which would make both sides equal.
    const bool changed = m_fVolume != other.m_fVolume;
    m_fVolume = other.m_fVolume;
    return changed;
}

bool eSoundControls::UpdatePitch(const eSoundControls& other)
{
    if (m_fPitch == other.m_fPitch && m_fPitchRatio == other.m_fPitchRatio)
        return false;
    m_fPitch = other.m_fPitch;
    m_fPitchRatio = other.m_fPitchRatio;
    return true;
}

bool eSoundControls::UpdateMatrix(const eSoundControls& other, int rows)
{
    // A larger count would index past the last row; zero or less copies nothing and answers false.
    if (rows > kMatrixRows)
        rows = kMatrixRows;
    bool changed = false;
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < kNumOutputs; ++c)
        {
            if (m_matrix[r][c] != other.m_matrix[r][c])
            {
                m_matrix[r][c] = other.m_matrix[r][c];
                changed = true;
            }
        }
    }
    return changed;
}

eSoundControls eSoundControls::MakeRoot(const eSoundEffect* effect)
{
    eSoundControls controls;
    controls.m_fVolume = eAudio::s_fMasterVolume;
    if (!effect)
        return controls;
    const bool bypass = (effect->m_flags & eSoundEffect::kFlagBypassReverb) != 0;
    controls.m_nReverbBypass = bypass ? 1 : 0;
    if (const eSoundGroupInstance* group = eAudio::GetGroup(effect->m_group))
    {
        // A group volume of 0.5 under a master volume of 0.8 gives 0.4; without a group the master
        // volume set above stays.
        controls.m_fVolume = group->GetVolume() * eAudio::s_fMasterVolume;
        if (!bypass)
            controls.m_fReverbSend = group->GetReverbLevel(true);
    }
    return controls;
}
