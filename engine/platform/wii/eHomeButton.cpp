#include "engine/platform/wii/eHomeButton.h"

int eHomeButton::s_state = 0;
bool eHomeButton::s_bHomeMenuShown = false;
eHomeButton::eControllerCallback eHomeButton::s_controllerCallback = nullptr;

// The menu is not there yet: no icon to update or draw, no button to check.
void eHomeButton::Update() {}

void eHomeButton::Draw() {}

void eHomeButton::CheckHomeButtonPressed() {}
