#include "game/save/gcBackgroundSave.h"

gcBackgroundSave* gcBackgroundSave::Get()
{
    static gcBackgroundSave s_service;
    return &s_service;
}
