#pragma once
// The console's drawing data of a dynamic mesh: made in a pool by the reader
// of the mesh's console block, owned by the mesh that read it and freed
// through the pool that holds it. Its states, triangle lists and vertex
// arrays come with the reader of that block.
struct eDynamicMeshVisData
{
};
