#pragma once
// The whole-bookkeeping check of a navigation container, without the test
// framework (fuzz targets use it too).
#include "engine/nav/eNavMeshContainer.h"

#include <string>

// Empty when the container's bookkeeping holds together: every triangle
// IsValid and sits on the triangle lists of its three edges, which are
// container edges; every vertex's edge list and every edge's triangle list
// is linked both ways and holds only elements that use it; every edge is
// listed at both its vertices; the id sets hold each triangle once, under
// its id, none empty; the tree holds exactly the filed triangles, each
// record in a node ring of the tree; edgesByObject mirrors the edges'
// handle sets. Otherwise the faults found.
std::string NavContainerFaults(const eNavMesh::eContainer& container);

// Empty when every unconstrained edge with exactly two triangles of one
// owner, lying in one plane, that the mesh's flip would accept (in test
// mode) is locally Delaunay: the apex of the second triangle does not lie
// inside the circumcircle of the first (a double precision in-circle test
// in the first triangle's plane, with a relative slack for the
// single-precision mesh). Otherwise the edges that fail.
std::string NavDelaunayFaults(const eNavMesh::eContainer& container);

// Whether the triangle, seen from above, runs clockwise: its corner off its
// longest side lies across that side's line by more than the coincidence
// distance (0.00001). A corner nearer the line than that lies on it as far
// as the mesh can tell, so such a sliver's facing is the rounding of its
// corners, not a turn.
bool NavTriTurnedOver(const eNavMesh::eTri* tri);
