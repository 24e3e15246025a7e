#pragma once
// Options on the game's command line: "/name", optionally followed by a space
// or '=' and a value; a value in double quotes may hold spaces. Names match
// without regard to case, and values come back in lower case.
#include "core/cStr.h"

// Registers the command line (not copied: the string must stay alive). Null
// means there is none. Only the first 255 characters are examined.
void cSetCommandLine(const char* commandLine);
const char* cGetCommandLine();

// True when the option is present; value (when not null) receives its value,
// or the empty string. With no command line: false, value unchanged.
bool cGetCommandLineValue(const char* name, cStr* value);
