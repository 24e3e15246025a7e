#pragma once
// The group of loaded meshes (of every kind); each mesh is stored in a file
// of its own under "Meshes".
#include "core/cGroup.h"
#include "engine/geom/eMesh.h"

class eMeshGroup : public cGroupT<eMesh>
{
    C_REFLECTED_CLASS(eMeshGroup, cGroupT<eMesh>)
public:
    explicit eMeshGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
