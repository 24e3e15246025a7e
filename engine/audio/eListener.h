#pragma once
// One of the mixer's four listeners: the room instance it is in, the one it
// crossfades to, the crossfade level and its state.
#include "core/cTimeValue.h"
#include "engine/audio/eAudioFader.h"

#include <cstdint>

class cInStream;
class cOutStream;
class eAudioRoomInstance;
struct mOCS;

class eListener
{
public:
    enum eState : int32_t
    {
        kInRoom = 0,
        kCrossfading = 1,
        kNoRoom = 2,
    };

    // The per-frame step with the elapsed ticks and the listener's frame:
    // follows the world's room at the frame's position, switching at once
    // between rooms that sound the same and crossfading otherwise.
    void Update(cTimeValue dt, const mOCS* frame);

    // Save form: the indices of the current and the next room instance (-1
    // none), the crossfade fader, the state.
    void Write(cOutStream& stream) const;
    // An index outside the room instances reads as none.
    void Read(cInStream& stream);

    eAudioRoomInstance* m_pCurrent = nullptr;
    eAudioRoomInstance* m_pNext = nullptr;
    eAudioFader m_crossfade;
    int32_t m_nState = kNoRoom;
};
