#include "engine/material/eEnvironmentMapCache.h"

void eEnvironmentMapCache::Cull(eDrawContext&, const eCamera&) {}

void eEnvironmentMapCache::ReleaseEntryOf(const eEnvironmentMap&) {}
