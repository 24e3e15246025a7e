/*
 * Defines the reflected type for string table references, created through
 * gcDesiredStringTable::New.
 */
#include "game/ref/gcDesiredStringTable.h"

C_REFLECTED_TYPE(gcDesiredStringTable, "Desired StringTable", 0x1D0, &gcDesiredStringTable::New, nullptr, nullptr, 0)
