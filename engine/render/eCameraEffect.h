#pragma once
// A full-screen camera effect: material layers drawn in order over the view
// with the effect's own quad, at the intensity of the camera slot that shows
// it.
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "engine/render/eCameraEffectGeom.h"
#include "engine/render/eCameraEffectLayer.h"

class alignas(16) eCameraEffect : public cObject
{
    C_REFLECTED_CLASS(eCameraEffect, cObject)
public:
    static constexpr unsigned kVersion = 5;

    explicit eCameraEffect(cBase* owner = nullptr) : cObject(owner), m_layers(this), m_quadGeom(this) {}
    ~eCameraEffect() override = default;

    // A block of version 5 only: the object part, the layers, then one byte
    // for draw disabled. Another version or a failing object part is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the layers, the flag and the quad's geom state.
    void AssignCopy(const cBase* source) override;
    // The object visit, then each layer (one already visited under the mark
    // is only reported).
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cBaseArrayT<eCameraEffectLayer> m_layers;
    // The quad draws nothing; the layers are still queued.
    bool m_bDrawDisabled = false;
    eCameraEffectGeom m_quadGeom;
};
