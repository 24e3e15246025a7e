#include "engine/material/eSkin.h"

C_REFLECTED_TYPE(eSkin, "Skin", 0x45, &eSkin::New, "Skins", "skn", 5)
