#include "game/ui/gcUIDialogInstance.h"

C_REFLECTED_TYPE(gcUIDialogInstance, "Dialog Instance", 0x4FFA0C5B, &gcUIDialogInstance::New, nullptr, nullptr, 0)
