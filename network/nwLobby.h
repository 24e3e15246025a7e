#pragma once
// The lobby in which network sessions are listed and joined
// (nwNetworkManager::s_pLobby). So far the listed sessions; connecting,
// listing and joining come with the network game. On this console nothing
// is ever listed.
#include "network/nwSession.h"

class nwLobby
{
public:
    // Room for the listed sessions.
    static constexpr int kMaxSessions = 100;

    nwLobby() = default;
    virtual ~nwLobby() = default;
    nwLobby(const nwLobby&) = delete;
    nwLobby& operator=(const nwLobby&) = delete;

    // The record of listed session i; null when i is not below the number
    // listed (always, on this console).
    nwSession* GetSessionInfo(int i);

protected:
    nwSession m_sessions[kMaxSessions];
    int m_nListed = 0;
};
