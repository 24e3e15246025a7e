#pragma once
// The lobby in which network sessions are listed and joined
// (nwNetworkManager::s_pLobby, made for the connected game mode): a flag
// byte, a state word, a number word, the listed sessions, and the lobby
// service's connection status. No lobby service exists here: nothing is
// listed or joined, and the words stay 0. The variants (nwLobbyLan,
// nwLobbyInternet) supply the service's steps.
#include "network/nwAddress.h"
#include "network/nwSession.h"

#include <cstdint>

class cTimeValue;

class nwLobby
{
public:
    // Room for the listed sessions.
    static constexpr int kMaxSessions = 100;

    // What a session listing asks for.
    enum nwLobbySessionListType : int
    {
        kListAll = 0,
    };
    using tJoinCallback = bool (*)(bool, const nwAddress&);

    nwLobby() = default;
    virtual ~nwLobby() = default;
    nwLobby(const nwLobby&) = delete;
    nwLobby& operator=(const nwLobby&) = delete;

    // The service's steps, in this order: once a frame, on connecting, on
    // leaving, and at the start and end of a listing.
    virtual void Update(cTimeValue dt) = 0;
    virtual void OnConnect() = 0;
    // Leaves the lobby service: nothing here.
    virtual void Disconnect() {}
    virtual void OnDisconnect() = 0;
    virtual void OnBeginListingSessions(int count, nwLobbySessionListType type) = 0;
    virtual void OnEndListingSessions() = 0;

    // Joins listed session i: nothing here; the callback is not called.
    void JoinSession(int, int, tJoinCallback) {}
    // Starts and ends a listing: nothing here.
    void BeginListingSessions(int, nwLobbySessionListType) {}
    void EndListingSessions() {}

    // The record of listed session i; null when i is not below the number
    // listed (always, here).
    nwSession* GetSessionInfo(int i);

    bool GetFlag() const { return m_bFlag; }
    int32_t GetState() const { return m_nState; }
    int32_t GetNumber() const { return m_nNumber; }

    // The lobby service's connection status; nothing changes it.
    static int32_t s_connectionStatus;

protected:
    bool m_bFlag = false;
    int32_t m_nState = 0;
    int32_t m_nNumber = 0;
    nwSession m_sessions[kMaxSessions];
    nwAddress m_hosts[kMaxSessions];
    int m_nListed = 0;
};
