#pragma once
// The collision mesh-shape writers, and a convex hull the shape tests build
// in place.
#include "tools/objectfile/CollisionMeshFiles.h"

class eConvexHullShape;

namespace MeshFile
{
// Makes hull an upright prism of n sides (2n vertices, n quads and two caps)
// around the z axis, radius 1, from z = -1 to 1.
void MakePrism(eConvexHullShape* hull, int n);
} // namespace MeshFile
