#pragma once
// One of the mixer's eight room instances: a room that listeners are in,
// with the DSP bus it claimed, its ambience play and its listeners.
#include "core/cHandle.h"
#include "engine/audio/eSound.h"

#include <cstdint>

class cInStream;
class cOutStream;
class eListener;
class eRoom;

class eAudioRoomInstance
{
public:
    static constexpr int kMaxListeners = 4;

    // Save form: bus, room, reference count, ambience handle, then each
    // listener slot as the listener's index (-1 empty).
    void Write(cOutStream& stream) const;
    // False for a bus other than -1 or a room bus (2-9), or a stream that
    // ran out. A listener index outside the listeners reads as empty.
    bool Read(cInStream& stream);

    int32_t m_nDSPBus = -1;
    cHandleT<eRoom> m_room;
    int32_t m_nRefCount = 0;
    eSound2DHandle m_ambience;
    eListener* m_pListeners[kMaxListeners] = {};
};
