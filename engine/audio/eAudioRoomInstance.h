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

    // Adds a listener not yet in a slot; the first one claims a free room
    // bus (2-9) for the room's DSP list and starts the room's ambience.
    void AddListener(eListener* listener);
    // Takes the listener out; the last one releases the instance.
    void RemoveListener(eListener* listener);
    // Serves another room with the same bus, chain, ambience and listeners.
    void InstantTransition(cHandleT<eRoom> room) { m_room = room; }
    cHandleT<eRoom> GetRoom() const { return m_room; }
    int GetRefCount() const { return m_nRefCount; }
    // Its last listener gone: the ambience releases (not forced), the bus is
    // reset and given back, and the instance serves no room.
    void Release();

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
