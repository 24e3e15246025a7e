#include "engine/platform/wii/eMovie.h"

int eMovie::s_nPauseCount = 0;
