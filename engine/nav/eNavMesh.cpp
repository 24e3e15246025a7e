#include "engine/nav/eNavMesh.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"

cDynamicMemPool eNavMesh::s_pool("NavMesh", 0, 0);
cLock eNavMesh::s_lock;

bool eNavMesh::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 0, true);
    const bool ok = block.IsValid();
    block.Skip();
    return ok;
}

void eNavMesh::DrawDebugView(const eCamera&, const mFrustum&)
{
    cLockRef hold(s_lock, true);
}
