#include "engine/material/eEnvironmentMapCache.h"

void eEnvironmentMapCache::Cull(eDrawContext&, const eCamera&) {}
