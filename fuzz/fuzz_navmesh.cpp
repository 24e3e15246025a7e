// The navigation readers. An even first byte: the rest is an object file
// holding a region's navigation block, read into a fresh navigation object
// of region slot 0 while another region's square lies in the shared mesh;
// then both leave the world, and the walkable container must hold together
// at every step and be empty at the end. An odd first byte: the rest is a
// navigation path record read into a navigation path (holding a path first
// when bit 1 is set), written back and read again.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "fuzz/support/FuzzDisc.h"
#include "tests/support/NavMeshCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void CheckWalkable(const char* when)
{
    const std::string faults = NavContainerFaults(*eNavMesh::s_dataWalkable);
    if (!faults.empty())
    {
        std::fprintf(stderr, "walkable mesh broken %s: %s\n", when, faults.c_str());
        std::abort();
    }
}

void ReadBlock(uint8_t, cFile& file)
{
    cFactory* slot0 = new cFactory(nullptr);
    cFactory* slot1 = new cFactory(nullptr);
    slot0->SetCleanMark(0x100000u << 2);
    slot1->SetCleanMark(0x100000u << 3);
    {
        eNavMesh other(slot1);
        {
            cLockRef hold(eNavMesh::s_lock, true);
            eNavMesh::s_dataWalkable->AddTri(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(1, 1, 0), 8, 0.0f, true);
            eNavMesh::s_dataWalkable->AddTri(mVec3(0, 0, 0), mVec3(1, 1, 0), mVec3(0, 1, 0), 8, 0.0f, true);
        }
        eNavMesh nav(slot0);
        nav.Read(file, nullptr);
        CheckWalkable("after reading");
        nav.RemoveFromWorld();
        CheckWalkable("after the region left");
        other.RemoveFromWorld();
        CheckWalkable("after both left");
        if (eNavMesh::s_dataWalkable->trisById.GetCount() != 0 || eNavMesh::s_dataWalkable->verts.GetCount() != 0 ||
            eNavMesh::s_dataWalkable->edges.GetCount() != 0)
            std::abort();
    }
    delete slot0;
    delete slot1;
}

void ReadPath(uint8_t selector, const uint8_t* data, size_t size)
{
    const int bytes = size < 4096 ? static_cast<int>(size) : 4096;
    eNavMeshPath nav;
    if (selector & 2)
        nav.Create(cGUID(0x1234, 0x5678), 2);
    cInStream in(data, bytes);
    in.checkBytes = (selector & 4) != 0;
    in.Read(nav);
    if (in.GetCurrentOffset() > bytes * 8)
        std::abort();
    if (const ePath* path = nav.Get())
    {
        // Written back, the record reads again to the same point counts.
        std::vector<uint8_t> buffer(64 * 1024);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.Write(nav);
        const int rows = path->GetNumRows();
        const int points = path->GetNumPoints();
        if (!out.HasBufferOverflowed())
        {
            cInStream again(buffer.data(), out.NumBytesWritten());
            again.Read(nav);
            if (again.HasOverrun() || !nav.Get() || nav.Get()->GetNumRows() != rows ||
                nav.Get()->GetNumPoints() != points)
                std::abort();
        }
    }
    nav.Clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = eNavMesh::Initialize();
    if (!s_ready || size < 1)
        return 0;
    if (data[0] & 1)
        ReadPath(data[0], data + 1, size - 1);
    else
        FuzzSelectorAndFile(data, size, &ReadBlock);
    return 0;
}
