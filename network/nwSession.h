#pragma once
// A network session's record: the current session (nwNetworkManager::s_session)
// and the sessions a lobby lists: the name, a state word, a flag byte (bit 0:
// this side opens no connections to listed peers; bit 4 set when this
// console created the session), value words (the first unsigned), the host's
// next map (written by the hosting game), the local user and the status of
// the last asynchronous operation. No online session service exists: the
// session operations do nothing and no session is created, listed or joined
// by the layer; the game reads and writes the current record.
#include <cstdint>

class nwSession
{
public:
    // Room for the name, terminator included.
    static constexpr int kNameLength = 64;
    // Bit of the flags: connections to the peers of a client list are not
    // opened from this side (each arises from the peer's own request).
    static constexpr uint8_t kFlagPassive = 0x01;
    // Bit of the flags set when this console created the session.
    static constexpr uint8_t kFlagCreatedHere = 0x10;

    // The session operations of an online service: nothing on this console.
    static void Create(int, int) {}
    static void Start() {}
    static void End(bool) {}
    static void Delete() {}
    static void Leave() {}
    // Whether a session operation is running: never on this console.
    static bool IsAsyncRunning() { return false; }

    // Narrow (Latin-1) text, zero-terminated; empty while no session exists.
    char m_name[kNameLength] = {};
    int32_t m_nState = 0;
    uint8_t m_nFlags = 0;
    // The value words: the first unsigned, the others signed. The current
    // session uses the first three; a listed session all five.
    uint32_t m_nValue0 = 0;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    int32_t m_nValue3 = 0;
    int32_t m_nValue4 = 0;
    // The host's current map: its index in the game's map list, -1 for none.
    int32_t m_nMapIndex = -1;
    int32_t m_nLocalUser = 0;
    int32_t m_nAsyncStatus = 0;
};
