#include "network/nwNetworkManager.h"

int nwNetworkManager::s_lastError = 0;

bool nwNetworkManager::Initialize()
{
    s_lastError = 0;
    return true;
}

void nwNetworkManager::Uninitialize() {}
