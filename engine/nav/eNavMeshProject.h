#pragma once
// The finder that cuts one obstacle triangle into the walkable triangles a
// box walk hands it (eNavMesh::Project).
#include "engine/nav/eNavMeshContainer.h"

class eNavMesh::eProjectFinder
{
public:
    // Projects pTri onto the walkable triangle; true, with found set, when
    // the cut changed the mesh (the walk must stop and start again).
    bool OnFound(eTri* walkable);

    mVec3 direction = mVec3(0.0f, 0.0f, -1.0f);
    float height = 0.0f;
    eTri* pTri = nullptr;
    bool project = false;
    cHandle object;
    eContainer* pContainer = nullptr;
    bool found = false;
};
