#pragma once
// A network session's record: the current session (nwNetworkManager::s_session)
// and the sessions a lobby lists. So far the name; the state, flags,
// settings and the session operations come with the network game. On this
// console no session is ever created, listed or joined.
#include <cstdint>

class nwSession
{
public:
    // Room for the name, terminator included.
    static constexpr int kNameLength = 64;

    // Narrow (Latin-1) text, zero-terminated; empty while no session exists.
    char m_name[kNameLength] = {};
    // The host's current map: its index in the game's map list, -1 for none.
    int32_t m_nMapIndex = -1;
};
