#pragma once
// A network session's record: the current session (nwNetworkManager::s_session)
// and the sessions a lobby lists: the name, a state word, a flag byte (bit 4
// set when this console created the session), value words (the first
// unsigned), the host's next map, the local user and the status of the last
// asynchronous operation. The session operations come with the network
// game. On this console no session is ever created, listed or joined: the
// records stay zero (the next map needs a socket).
#include <cstdint>

class nwSession
{
public:
    // Room for the name, terminator included.
    static constexpr int kNameLength = 64;
    // Bit of the flags set when this console created the session.
    static constexpr uint8_t kFlagCreatedHere = 0x10;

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
