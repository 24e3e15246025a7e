#pragma once
// The cache of environment-map cube faces. Culling a colour view asks it for
// the faces the view still misses.
#include "core/cTimeValue.h"

class eCamera;
class eDrawContext;
class eEnvironmentMap;

class eEnvironmentMapCache
{
public:
    // Queues the cube faces the view misses; none are cached on this host.
    static void Cull(eDrawContext& dc, const eCamera& camera);
    // Empties the entry that holds the map's cube map, when one does.
    static void ReleaseEntryOf(const eEnvironmentMap& map);
    // Once a frame with the scaled step: ages the cached faces; nothing is
    // cached on this host.
    static void Update(cTimeValue) {}
};
