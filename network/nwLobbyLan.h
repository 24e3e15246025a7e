#pragma once
// The lobby of the LAN and ad hoc game modes. No LAN lobby service exists:
// its steps do nothing.
#include "core/cTimeValue.h"
#include "network/nwLobby.h"

class nwLobbyLan : public nwLobby
{
public:
    void Update(cTimeValue) override {}
    void OnConnect() override {}
    void OnDisconnect() override {}
    void OnBeginListingSessions(int, nwLobbySessionListType) override {}
    void OnEndListingSessions() override {}

protected:
    int32_t m_nLanWord = 0;
};
