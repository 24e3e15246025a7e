#include "game/ui/gcUIWidget.h"

C_REFLECTED_TYPE(gcUIWidget, "UI Widget", 0x84, nullptr, nullptr, nullptr, 0)
