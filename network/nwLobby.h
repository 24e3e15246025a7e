#pragma once
// The lobby in which network sessions are listed and joined
// (nwNetworkManager::s_pLobby): a flag byte, a state word, a number word and
// the listed sessions, and the lobby service's connection status. So far
// what scripts read; connecting, listing and joining come with the network
// game. On this console nothing is ever listed and the words stay 0.
#include "network/nwSession.h"

#include <cstdint>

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

    bool GetFlag() const { return m_bFlag; }
    int32_t GetState() const { return m_nState; }
    int32_t GetNumber() const { return m_nNumber; }

    // The lobby service's connection status; nothing changes it on this
    // console.
    static int32_t s_connectionStatus;

protected:
    bool m_bFlag = false;
    int32_t m_nState = 0;
    int32_t m_nNumber = 0;
    nwSession m_sessions[kMaxSessions];
    int m_nListed = 0;
};
