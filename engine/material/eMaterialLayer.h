#pragma once
// A shared drawing layer that many materials name: it gives their draw
// records a sort position and may set groups of the render state for
// everything drawn in it, over the material's and the template's.
#include "core/cBasePtr.h"
#include "core/cObject.h"
#include "engine/material/eMaterialRenderState.h"

#include <cstdint>

class eMaterialLayer : public cObject
{
    C_REFLECTED_CLASS(eMaterialLayer, cObject)
public:
    static constexpr int kNewestVersion = 5;

    explicit eMaterialLayer(cBase* owner = nullptr) : cObject(owner), m_renderState(this) {}
    ~eMaterialLayer() override;

    // Versions 1-5: the object part and the draw order; versions 2-4 carry
    // values that are passed over, version 5 the render state (a stored
    // sub-object, or none). Does not reset the layer. A block of another
    // version, or one too short for its fields, is skipped and the read
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Resets the render state, which inherits nothing.
    void Reset(cMemPool* pool, bool flag) override;
    // The object part, the draw order and a copy of the render state (made
    // in this layer's pool and owned by it).
    void AssignCopy(const cBase* source) override;

    // Everything drawn in the layer counts as alpha-blended: the layer's
    // state sets the forced-blend group with the forced-blend flag.
    bool IsAlphaBlendForced() const;

    // Sort position of the layer's draw records.
    int32_t m_nDrawOrder = 0;
    // Empty when the layer sets nothing.
    cBasePtrT<eMaterialRenderState> m_renderState;
};
