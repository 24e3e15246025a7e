#pragma once
// The lobby of the internet game mode. No online lobby service exists: its
// steps do nothing.
#include "core/cTimeValue.h"
#include "network/nwLobby.h"

class nwLobbyInternet : public nwLobby
{
public:
    void Update(cTimeValue) override {}
    void OnConnect() override {}
    void OnDisconnect() override {}
    void OnBeginListingSessions(int, nwLobbySessionListType) override {}
    void OnEndListingSessions() override {}
};
