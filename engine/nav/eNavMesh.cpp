#include "engine/nav/eNavMesh.h"

cLock eNavMesh::s_lock;

void eNavMesh::DrawDebugView(const eCamera&, const mFrustum&)
{
    cLockRef hold(s_lock, true);
}
