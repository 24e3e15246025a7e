#include "network/nwLobby.h"

nwSession* nwLobby::GetSessionInfo(int i)
{
    return i >= 0 && i < m_nListed && i < kMaxSessions ? &m_sessions[i] : nullptr;
}
