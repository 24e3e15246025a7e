#include "game/ref/gcStringTable.h"

C_REFLECTED_TYPE(gcStringTable, "StringTable", 0x11C, &gcStringTable::New, "StringTables", "stb", 5)
