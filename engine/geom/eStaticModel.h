#pragma once
// A static mesh placed in the world by its template.
#include "engine/geom/eStaticGeom.h"

class eStaticMesh;

class eStaticModel : public eStaticGeom
{
    C_REFLECTED_CLASS(eStaticModel, eStaticGeom)
public:
    explicit eStaticModel(cBase* owner = nullptr) : eStaticGeom(owner) {}
    ~eStaticModel() override = default;

    // The static mesh of the template; null without template or mesh.
    const eStaticMesh* GetStaticMesh() const;
    // Occluder 0 is the mesh's occlusion mesh: its bounds carried into the
    // world by the draw state's frame. No occluder gives the empty box.
    void GetOccluderVolume(int index, mBox* box) const override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
};
