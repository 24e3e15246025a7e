#pragma once
// The shared navigation mesh. Its debug view is drawn by the world's cull
// under the mesh's lock.
#include "core/cLock.h"

class eCamera;
struct mFrustum;

class eNavMesh
{
public:
    // Draws the walkable and collider triangles the frustum sees, then the
    // test points; the mesh holds no triangles yet, so nothing is drawn.
    static void DrawDebugView(const eCamera& camera, const mFrustum& frustum);

    static cLock s_lock;
};
