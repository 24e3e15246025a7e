#include "network/gcNetGame.h"

uint32_t gcNetGame::s_nFlags = 0;
int32_t gcNetGame::s_nMaxConnections = 0;
int32_t gcNetGame::s_nClientId = 0;
