#include "engine/audio/eAudioRoomInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eListener.h"
#include "engine/world/eRoom.h"

void eAudioRoomInstance::Write(cOutStream& stream) const
{
    stream.Write(static_cast<int>(m_nDSPBus), 32, true);
    m_room.Write(stream);
    stream.Write(static_cast<int>(m_nRefCount), 32, true);
    stream.Write(static_cast<unsigned>(m_ambience.GetValue()), 16, true);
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
