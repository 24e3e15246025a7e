#include "engine/platform/wii/eSafetyScreen.h"

bool eSafetyScreen::s_bLoad = false;

void eSafetyScreen::Show() {}
