#pragma once
// A surface a renderer draws with: one of its own, or a binding to the
// colour or depth surface of the target the view is drawn into. Buffer
// descriptions name it by its id.
#include "core/cNamed.h"
#include "engine/render/eRenderSurface.h"

#include <cstdint>

class eRenderBufferSurface : public cNamed
{
    C_REFLECTED_CLASS(eRenderBufferSurface, cNamed)
public:
    static constexpr unsigned kNewestVersion = 2;
    // Where the surface comes from.
    static constexpr uint32_t kSourceOwn = 0;
    static constexpr uint32_t kSourceTargetColor = 1; // colour surface 0 of the view's target
    static constexpr uint32_t kSourceTargetDepth = 2; // the depth surface of the view's target
    // Slots of the renderer's named-surface table; kNoNamedSlot names none.
    static constexpr uint32_t kNumNamedSlots = 20;
    static constexpr uint32_t kNoNamedSlot = 21;

    // A new random id.
    explicit eRenderBufferSurface(cBase* owner = nullptr);
    ~eRenderBufferSurface() override;

    // Versions 1-2: the named part, source, format, flag word, flag, named
    // slot, from version 2 the high bits, then the id; then Reset. Another
    // version, a failing named part or data that ends early skips the block
    // and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // A binding takes the format a surface made for it would have.
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;

    // The flags the surface is allocated and sized with.
    unsigned GetAllocationFlags() const;
    bool HasNamedSlot() const { return m_nNamedSlot < kNumNamedSlots; }

    uint32_t m_nSource = kSourceOwn;
    eRenderSurface::eFormat m_format = eRenderSurface::kFormatNone;
    uint32_t m_nFlagWord = 0;
    bool m_bFlag = false;
    uint32_t m_nNamedSlot = kNoNamedSlot;
    uint32_t m_nHighBits = 0; // bits 30-31 of the allocation flags
    uint32_t m_nId;
};
