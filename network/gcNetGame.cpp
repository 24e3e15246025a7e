#include "network/gcNetGame.h"

#include "game/camera/gcStreamedCinematic.h"

uint32_t gcNetGame::s_nFlags = 0;
int32_t gcNetGame::s_nMaxConnections = 0;
int32_t gcNetGame::s_nClientId = 0;

bool gcNetGame::HasFullAuthority()
{
    return IsServer() || gcStreamedCinematic::IsFullscreenInProgress();
}
