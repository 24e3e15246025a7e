/*
 * Looks up a listed session by index, with null outside the list.
 */
#include "network/nwLobby.h"

int32_t nwLobby::s_connectionStatus = 0;

nwSession* nwLobby::GetSessionInfo(int i)
{
    return i >= 0 && i < m_nListed && i < kMaxSessions ? &m_sessions[i] : nullptr;
}
