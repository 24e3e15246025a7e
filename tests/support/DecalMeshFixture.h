#pragma once
// Collision meshes that decals are projected onto, laid out as the mesh
// writer stores them (every triangle's normal is +z): a unit quad, dense
// grids, and strips of a chosen number of thin triangles. The static-model
// tests read them through the mesh reader and stand them in a physics world.
#include "tests/support/MeshFileWriter.h"

#include <cstdint>
#include <vector>

namespace DecalMesh
{
// Two triangles covering (-0.5, -0.5) to (0.5, 0.5) in the plane z = 0.
MeshFile::Layout UnitQuad();
// n by n cells of the size in the plane z = 0, centred on the origin
// (2 n^2 triangles), in tri-lists of at most perList triangles.
MeshFile::Layout Dense(int n, float cell, int perList = 32);
// count thin triangles side by side across the square of the half size
// about the origin in the plane z = 0, all in one tri-list.
MeshFile::Layout Strip(int count, float half);
// The object file of the mesh's block (version 8) at the identity frame.
std::vector<uint8_t> File(const MeshFile::Layout& layout);
} // namespace DecalMesh
