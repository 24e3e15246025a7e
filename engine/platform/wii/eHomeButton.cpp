#include "engine/platform/wii/eHomeButton.h"

int eHomeButton::s_state = 0;

// The menu is not there yet: no icon to update or draw.
void eHomeButton::Update() {}

void eHomeButton::Draw() {}
