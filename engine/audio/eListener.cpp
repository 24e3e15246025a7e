#include "engine/audio/eListener.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioRoomInstance.h"

namespace
{
int RoomIndex(const eAudioRoomInstance* room)
{
    return room ? static_cast<int>(room - eAudio::s_audioRooms) : -1;
}

eAudioRoomInstance* RoomAt(int index)
{
    return index >= 0 && index < eAudio::kNumAudioRooms ? &eAudio::s_audioRooms[index] : nullptr;
}
} // namespace

void eListener::Write(cOutStream& stream) const
{
    stream.Write(RoomIndex(m_pCurrent), 32, true);
    stream.Write(RoomIndex(m_pNext), 32, true);
    m_crossfade.Write(stream);
    stream.Write(static_cast<int>(m_nState), 32, true);
}

void eListener::Read(cInStream& stream)
{
    int index = -1;
    stream.Read(index, 32, true);
    m_pCurrent = RoomAt(index);
    stream.Read(index, 32, true);
    m_pNext = RoomAt(index);
    m_crossfade.Read(stream);
    int state = kNoRoom;
    stream.Read(state, 32, true);
    m_nState = state;
}
