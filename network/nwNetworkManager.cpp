#include "network/nwNetworkManager.h"

#include "core/cStr.h"

nwNetworkManager::tNotify nwNetworkManager::s_errorNotify = nullptr;
nwNetworkManager::tNotify nwNetworkManager::s_connectionEstablished = nullptr;
int nwNetworkManager::s_lastError = 0;
int nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
nwLobby* nwNetworkManager::s_pLobby = nullptr;
nwSocket* nwNetworkManager::s_pGameSocket = nullptr;
cMemPool* nwNetworkManager::s_pMemPool = nullptr;
bool nwNetworkManager::s_bEnableDataValidation = false;
nwSession nwNetworkManager::s_session;

bool nwNetworkManager::Initialize()
{
    s_lastError = 0;
    return true;
}

void nwNetworkManager::Uninitialize() {}

void nwNetworkManager::GetLastErrorString(char* buffer, int size)
{
    cStrCopy(buffer, "", size);
}
