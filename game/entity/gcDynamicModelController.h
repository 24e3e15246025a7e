#pragma once
// The controller of a child model sub-geometry: the fade of every sub-geometry
// controller, the model's scale (kept on the geometry: its scale and its three
// scale-axis bits) and a second replication record for it, the scale group.
#include "game/entity/gcSubGeomController.h"

class gcDynamicModelController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcDynamicModelController, gcSubGeomController)
public:
    // The scale's stream form: 11 integer bits (sign included), 10
    // fraction bits.
    static constexpr int kScaleIntBits = 11;
    static constexpr int kScaleFracBits = 10;

    explicit gcDynamicModelController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, then the scale group, of another controller.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;

    // The model's scale becomes at least 0.00001 and its scale-axis bits
    // (eGeom::kFlagScaleAxes) are replaced by axes: 0x20, 0x40 or 0x80 for
    // one axis, 0xE0 for all three. Nothing without a model.
    void SetScale(float scale, unsigned axes);

    // The fade, then the scale group (only with a model): whether any axis
    // bit is set and, when one is, the axis bits and the scale. A clear bit
    // read changes nothing.
    void Replicate(gcReplicationVisitor* visitor) override;

private:
    // Replication record of the model's scale (which lives on the geometry).
    gcReplicationGroup m_scaleGroup;
};
