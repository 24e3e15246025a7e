#include "game/ref/gcTableTemplate.h"

C_REFLECTED_TYPE(gcTableTemplate, "TableTemplate", 0x216, &gcTableTemplate::New, "TableTemplates", "tt", 5)
