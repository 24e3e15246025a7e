#pragma once
// Drives the mouse cursor: the rubber-band drag box, the cursor sprite and
// the count of hides that keeps the cursor from being drawn. Acts on the
// local input services only.
#include "core/cHandle.h"
#include "game/ref/gcDesiredSprite.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eMaterial;

class gcDoMouseOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoMouseOp, gcAction)
    GC_NODE_FRAME(gcDoMouseOp)
public:
    enum eOperation : int32_t
    {
        kBeginDrag = 0,
        kUpdateDrag = 1,
        kEndDrag = 2,
        kSetCursor = 3,
        kDefaultCursor = 4,
        kHideCursor = 5,
        kShowCursor = 6,
    };

    explicit gcDoMouseOp(cBase* owner = nullptr) : gcAction(owner), m_cursor(this) {}

    // 0.0 always. Hides and shows move a signed count that nothing resets:
    // the cursor is drawn again only once the shows balance the hides.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    void SetDragColor(uint32_t argb) { m_nDragColor = argb; }
    uint32_t GetDragColor() const { return m_nDragColor; }
    cHandleT<eMaterial>& GetDragMaterial() { return m_dragMaterial; }
    gcDesiredSprite& GetCursor() { return m_cursor; }

private:
    int32_t m_nOperation = kBeginDrag;
    uint32_t m_nDragColor = 0xFFFFFFFF; // 0xAARRGGBB, opaque white
    cHandleT<eMaterial> m_dragMaterial;
    gcDesiredSprite m_cursor;
};
