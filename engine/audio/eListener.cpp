/*
 * Moves a listener between room instances with a three-state machine. From kNoRoom it enters the
 * first room found without a fade; in kInRoom a change of room starts a crossfade, unless the
 * current instance can simply be given the new room; kCrossfading holds both instances until the
 * fader arrives and then drops the old one. Update pairs its AddListener calls with
 * RemoveListener, which keeps the instances' reference counts right. Losing the world releases
 * whatever is held and returns to kNoRoom.
 */
#include "engine/audio/eListener.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioRoomInstance.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundDSP.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"
#include "engine/world/eWorld.h"
#include "math/mOCS.h"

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

namespace
{
// Rooms sound the same with one ambience and the same DSPs in the same
// order; a room without loaded data has neither.
bool SoundsTheSame(const eRoom* a, const eRoom* b)
{
    const eRoomData* da = a->m_roomData.Get();
    const eRoomData* db = b->m_roomData.Get();
    const cHandleT<eSoundEffect> none;
    if (!((da ? da->m_ambient : none) == (db ? db->m_ambient : none)))
        return false;
    const int count = da ? da->m_dsps.GetSize() : 0;
    if (count != (db ? db->m_dsps.GetSize() : 0))
        return false;
    for (int i = 0; i < count; ++i)
        if (da->m_dsps[i].Get() != db->m_dsps[i].Get())
            return false;
    return true;
}
} // namespace

void eListener::Update(cTimeValue dt, const mOCS* frame)
{
    eWorld* world = eAudio::GetWorld();
    // Room changes are ignored while no time passes or 3-D sound is muted, but a lost world is
    // still handled.
    const bool still = static_cast<int>(dt) == 0 || eSound::Is3DMuted();
    switch (m_nState)
    {
    case kInRoom:
    {
        if (!world)
        {
            if (m_pCurrent)
                m_pCurrent->RemoveListener(this);
            m_pCurrent = nullptr;
            m_nState = kNoRoom;
            return;
        }
        eRoom* current = m_pCurrent ? m_pCurrent->GetRoom().Get() : nullptr;
        eRoom* room = world->GetRoomFromPos(current, frame->position, false);
        if (still || room == current)
            return;
        // Swapping the room in place needs an instance that no other listener shares and a new
        // room without an instance of its own; otherwise another listener would be moved along, or
        // two instances would serve one room.
        if (current && room && !eAudio::QueryRoomInstance(room) && m_pCurrent->GetRefCount() == 1 &&
            SoundsTheSame(current, room))
        {
            m_pCurrent->InstantTransition(room);
            return;
        }
        // Outside the rooms m_pNext stays null: the fade then ends in kInRoom without an instance,
        // from where a later room starts a new fade.
        m_pNext = room ? eAudio::RequestRoomInstance(room) : nullptr;
        if (m_pNext)
            m_pNext->AddListener(this);
        // With a time of 0 the slew limit sets the pace: at most 0.15 dB a tick toward silence.
        m_crossfade.Set(0.0f, 0, true);
        m_nState = kCrossfading;
        return;
    }
    case kCrossfading:
        if (!world)
        {
            if (m_pCurrent)
                m_pCurrent->RemoveListener(this);
            if (m_pNext)
                m_pNext->RemoveListener(this);
            m_pCurrent = m_pNext = nullptr;
            m_nState = kNoRoom;
            return;
        }
        // The position is not looked at during a fade; a further room change waits until kInRoom
        // is reached again.
        if (m_crossfade.Update(dt))
        {
            if (m_pCurrent)
                m_pCurrent->RemoveListener(this);
            m_pCurrent = m_pNext;
            m_pNext = nullptr;
            m_crossfade.Set(1.0f, 0, false);
            m_nState = kInRoom;
        }
        return;
    default:
        if (still || !world)
            return;
        if (eRoom* room = world->GetRoomFromPos(nullptr, frame->position, false))
        {
            m_pCurrent = eAudio::RequestRoomInstance(room);
            // Without an instance the state stays kNoRoom, so the next update asks again.
            if (m_pCurrent)
            {
                m_pCurrent->AddListener(this);
                m_nState = kInRoom;
            }
        }
        return;
    }
}
