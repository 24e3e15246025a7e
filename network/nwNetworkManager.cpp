#include "network/nwNetworkManager.h"

nwNetworkManager::tNotify nwNetworkManager::s_errorNotify = nullptr;
nwNetworkManager::tNotify nwNetworkManager::s_connectionEstablished = nullptr;
int nwNetworkManager::s_lastError = 0;

bool nwNetworkManager::Initialize()
{
    s_lastError = 0;
    return true;
}

void nwNetworkManager::Uninitialize() {}
