// Any bytes as a skeletal mesh: the first byte picks what is read, the rest
// is the file. Its low four bits pick:
//   0:    a dynamic-mesh block (the mesh block and its console block);
//   1-6:  a block holding one record kind as a count and its records
//         (nodes, node order, bones, look-ats, IK controls, IK joints);
//   7, 8: a block holding the colliders or the joints (stored objects);
//   else: a block holding the skeleton part of the console block.
// Bit 7 gives the mesh drawing data first; bit 6 destroys the copy after
// its source instead of before. Whatever was read, the skeleton is checked,
// every node's name is looked up (from the start and from past the node),
// the mesh is copied into a fresh mesh, freed and both are destroyed; the
// sanitizers and the pool checks watch the arrays, the shared drawing data
// and the colliders and joints the meshes own.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>
#include <new>

namespace
{
cMemPool* Pool()
{
    static cDynamicMemPool pool("fuzz dynamic mesh", 8 * 1024 * 1024, 0);
    return &pool;
}

void ReadPart(uint8_t kind, cFile& file, eDynamicMesh& mesh)
{
    if (kind == 0)
    {
        mesh.Read(file, Pool());
        return;
    }
    cReadBlock block(file);
    switch (kind)
    {
    case 1: block.Read(mesh.m_nodes); break;
    case 2: block.Read(mesh.m_nodeOrder); break;
    case 3: block.Read(mesh.m_bones); break;
    case 4: block.Read(mesh.m_lookAts); break;
    case 5: block.Read(mesh.m_ikControls); break;
    case 6: block.Read(mesh.m_ikJoints); break;
    case 7: mesh.m_colliders.Read(block); break;
    case 8: mesh.m_joints.Read(block); break;
    default: mesh.ReadSkeleton(block); break;
    }
    block.Skip();
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cMemPool* pool = Pool();
    auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(pool, nullptr));
    auto* copy = static_cast<eDynamicMesh*>(eDynamicMesh::New(pool, nullptr));
    if (!mesh || !copy)
    {
        delete mesh;
        delete copy;
        return;
    }
    if (selector & 0x80)
        mesh->AdoptDrawData(new (pool) eDynamicMeshVisData());
    ReadPart(selector & 0x0F, file, *mesh);
    mesh->CheckSkeleton();
    for (int i = 0; i < mesh->m_nodes.GetSize(); ++i)
    {
        const cName& name = mesh->m_nodes[i].m_name;
        const int found = mesh->GetNodeIndex(name, 0);
        if (found >= 0)
            mesh->GetNodeIndex(name, found + 1);
        mesh->GetNodeIndex(name, i + 1);
    }
    copy->AssignCopy(mesh);
    if (copy->m_nodes.GetSize() > 0)
        copy->m_nodes[0].m_name.SetText("changed");
    copy->CheckSkeleton();
    if (selector & 0x40)
    {
        mesh->Free();
        delete mesh;
        delete copy;
    }
    else
    {
        copy->Free();
        delete copy;
        delete mesh;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
