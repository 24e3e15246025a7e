#include "game/camera/gcCamera.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
bool gcCamera::s_bPauseModeEnabled = false;
