#include "game/camera/gcCinematicInstance.h"

gcCinematicInstance* gcCinematicInstance::s_pFirstActive = nullptr;
gcCinematicInstance* gcCinematicInstance::s_pFirstDestroy = nullptr;
