/*
 * Keeps one room's effects and ambience running while listeners are in it. The first AddListener
 * claims a free bus in eAudio::s_dspBusses, attaches the room's DSPs and starts the ambience;
 * later ones only take a slot. RemoveListener counts down, and the last one out calls Release,
 * which gives all of it back. m_room has to be set before the first listener is added, because the
 * set-up reads the room from it.
 */
#include "engine/audio/eAudioRoomInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eListener.h"
#include "engine/audio/eAudioDSPBus.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"

void eAudioRoomInstance::Write(cOutStream& stream) const
{
    stream.Write(static_cast<int>(m_nDSPBus), 32, true);
    m_room.Write(stream);
    stream.Write(static_cast<int>(m_nRefCount), 32, true);
    stream.Write(static_cast<unsigned>(m_ambience.GetValue()), 16, true);
    // A pointer means nothing in another session, so each slot is saved as its offset in
    // s_listeners, which Read turns back into a pointer.
    for (const eListener* listener : m_pListeners)
        stream.Write(listener ? static_cast<int>(listener - eAudio::s_listeners) : -1, 32, true);
}

bool eAudioRoomInstance::Read(cInStream& stream)
{
    int bus = -1;
    stream.Read(bus, 32, true);
    if (bus != -1 && (bus < eAudio::kFirstRoomBus || bus >= eAudio::kNumDSPBusses))
        return false;
    m_nDSPBus = bus;
    m_room.Read(stream);
    int refs = 0;
    stream.Read(refs, 32, true);
    m_nRefCount = refs;
    unsigned ambience = 0;
    stream.Read(ambience, 16, true);
    m_ambience = eSound2DHandle(static_cast<uint16_t>(ambience));
    for (eListener*& listener : m_pListeners)
    {
        int index = -1;
        stream.Read(index, 32, true);
        listener = index >= 0 && index < eAudio::kNumListeners ? &eAudio::s_listeners[index] : nullptr;
    }
    return !stream.HasOverrun();
}

void eAudioRoomInstance::AddListener(eListener* listener)
{
    // A listener already in a slot must not be counted twice, or its single removal would leave
    // the count above zero and the bus claimed.
    for (const eListener* slot : m_pListeners)
        if (slot == listener)
            return;
    for (eListener*& slot : m_pListeners)
        if (!slot)
        {
            slot = listener;
            ++m_nRefCount;
            break;
        }
    // Set-up belongs to a count of 1; a second listener shares the running bus and ambience.
    if (m_nRefCount != 1)
        return;
    m_nDSPBus = -1;
    for (int bus = eAudio::kFirstRoomBus; bus < eAudio::kNumDSPBusses; ++bus)
        if (!eAudio::s_dspBusses[bus].m_bClaimed)
        {
            eAudio::s_dspBusses[bus].m_bClaimed = true;
            m_nDSPBus = bus;
            break;
        }
    // A room whose data is not loaded sounds as an empty chain without
    // ambience.
    const eRoom* room = m_room.Get();
    const eRoomData* data = room ? room->m_roomData.Get() : nullptr;
    // With every room bus claimed the instance gets none and attaches nothing.
    if (m_nDSPBus >= 0)
    {
        const int count = data ? data->m_dsps.GetSize() : 0;
        eAudio::s_dspBusses[m_nDSPBus].AttachDSPs(count, count > 0 ? &data->m_dsps[0] : nullptr);
    }
    if (data && data->m_ambient.Get())
        m_ambience = eSound::Play2D(data->m_ambient.Get(), 0, nullptr, nullptr, 0, -1, -1);
}

void eAudioRoomInstance::RemoveListener(eListener* listener)
{
    for (eListener*& slot : m_pListeners)
        if (slot == listener)
        {
            if (--m_nRefCount == 0)
                Release();
            slot = nullptr;
            return;
        }
}

void eAudioRoomInstance::Release()
{
    // The handle is dropped right after this unforced stop, so the slot plays out its release
    // without the instance.
    if (eSound* ambience = m_ambience.Get())
        ambience->Stop(false);
    m_ambience = eSound2DHandle();
    if (m_nDSPBus >= eAudio::kFirstRoomBus && m_nDSPBus < eAudio::kNumDSPBusses)
    {
        eAudioDSPBus& bus = eAudio::s_dspBusses[m_nDSPBus];
        // Takes the old chain length, so it has to run before m_nDSPCount is cleared.
        eAudio::ResetDSPs(m_nDSPBus, bus.m_nDSPCount);
        bus.m_bClaimed = false;
        bus.m_nDSPCount = 0;
        bus.m_levelFader.Set(1.0f, 1, false);
        for (cHandleT<eSoundDSP>& dsp : bus.m_dsps)
            dsp = cHandleT<eSoundDSP>();
    }
    m_nDSPBus = -1;
    m_room = cHandleT<eRoom>();
}
