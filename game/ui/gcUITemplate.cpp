#include "game/ui/gcUITemplate.h"

C_REFLECTED_TYPE(gcUITemplate, "UI Template", 0xB48D79DF, &gcUITemplate::New, "UITemplates", "ui", 5)
