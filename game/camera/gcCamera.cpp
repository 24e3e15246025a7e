#include "game/camera/gcCamera.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
