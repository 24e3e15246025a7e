/*
 * Keeps one bus's list of DSP objects and its level, and passes changes on to the platform's
 * effect hooks. AttachDSPs sends the list and the level when the list changes; Update sends the
 * level while it fades. Loading has two steps: ReadSaved only fills an object, and Restore applies
 * it to a live bus.
 */
#include "engine/audio/eAudioDSPBus.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"

namespace
{
// The live DSP objects of the first count handles, in order.
int CollectLive(const cHandleT<eSoundDSP>* handles, int count, eSoundDSP** out)
{
    // Dead handles are skipped, so the result can be smaller than count; out needs room for count
    // entries.
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (eSoundDSP* dsp = handles[i].Get())
            out[n++] = dsp;
    return n;
}
} // namespace

int eAudioDSPBus::GetIndex() const
{
    // Only valid for an element of s_dspBusses.
    return static_cast<int>(this - eAudio::s_dspBusses);
}

void eAudioDSPBus::AttachDSPs(int count, const cHandleT<eSoundDSP>* handles)
{
    int live = 0;
    bool changed = false;
    // Live handles are packed to the front: A, dead, B is stored as A, B.
    for (int k = 0; k < count && live < kMaxDSPs; ++k)
    {
        if (!handles[k].Get())
            continue;
        if (handles[k] != m_dsps[live])
        {
            m_dsps[live] = handles[k];
            changed = true;
        }
        ++live;
    }
    // The count is compared too: going from A, B to A changes no slot.
    if (!changed && live == m_nDSPCount)
        return;

    const int bus = GetIndex();
    // The reset needs the old count, so it comes before the new one is stored.
    if (m_nDSPCount != 0)
        eAudio::ResetDSPs(bus, m_nDSPCount);
    m_nDSPCount = live;
    eSoundDSP* list[kMaxDSPs];
    if (live > 0)
        eAudio::AttachDSPList(bus, CollectLive(m_dsps, live, list), list);
    const float level = m_levelFader.GetLinear();
    eAudio::UpdateDSPLevelList(bus, CollectLive(m_dsps, m_nDSPCount, list), list, level);
}

void eAudioDSPBus::SetDSPLevel(float level)
{
    m_levelFader.Set(level, 1, true);
}

void eAudioDSPBus::Update(cTimeValue dt)
{
    // The flag is tested before the fader moves, so the step that ends a fade still sends its
    // final level.
    if (!m_levelFader.m_bFading)
        return;
    m_levelFader.Update(dt);
    eSoundDSP* list[kMaxDSPs];
    eAudio::UpdateDSPLevelList(GetIndex(), CollectLive(m_dsps, m_nDSPCount, list), list, m_levelFader.GetLinear());
}

void eAudioDSPBus::Write(cOutStream& stream) const
{
    stream.Write(m_bClaimed);
    stream.Write(static_cast<int>(m_nDSPCount), 32, true);
    m_levelFader.Write(stream);
    for (int i = 0; i < m_nDSPCount && i < kMaxDSPs; ++i)
        m_dsps[i].Write(stream);
}

bool eAudioDSPBus::ReadSaved(cInStream& stream)
{
    stream.Read(m_bClaimed);
    int count = 0;
    stream.Read(count, 32, true);
    // The count is checked before it bounds any access to m_dsps.
    if (count < 0 || count > kMaxDSPs || stream.HasOverrun())
        return false;
    m_nDSPCount = count;
    m_levelFader.Read(stream);
    for (int i = 0; i < kMaxDSPs; ++i)
    {
        m_dsps[i].Empty();
        if (i < count)
            m_dsps[i].Read(stream);
    }
    return !stream.HasOverrun();
}

void eAudioDSPBus::Restore(const eAudioDSPBus& saved)
{
    m_bClaimed = saved.m_bClaimed;
    // The fader goes first because AttachDSPs sends its level.
    m_levelFader = saved.m_levelFader;
    AttachDSPs(saved.m_nDSPCount, saved.m_dsps);
}

bool eAudioDSPBus::Read(cInStream& stream)
{
    eAudioDSPBus saved;
    if (!saved.ReadSaved(stream))
        return false;
    Restore(saved);
    return true;
}
