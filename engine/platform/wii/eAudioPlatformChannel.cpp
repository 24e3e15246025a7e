/*
 * Marks a channel's stored controls as unapplied, both at construction and on later resets.
 */
#include "engine/platform/wii/eAudioPlatformChannel.h"

eAudioPlatformChannel::eAudioPlatformChannel()
{
    ResetControls();
}

void eAudioPlatformChannel::ResetControls()
{
    m_controls.m_fVolume = -1.0f;
    m_controls.m_fPitch = 100.0f;
    // Only this element changes; the rest of the matrix keeps its previous values.
    m_controls.m_matrix[0][0] = -1.0f;
    m_controls.m_nFilterParam2 = -2;
    m_controls.m_fFilterParam3 = 100.0f;
    m_controls.m_fFilterParam4 = -1.0f;
}
