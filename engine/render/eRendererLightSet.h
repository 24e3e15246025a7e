#pragma once
// The light materials of a renderer: for each kind of light and each variant
// of it, the material that draws the light's contribution. The draw
// context's light-material queries read one slot each.
#include "core/cHandle.h"
#include "core/cObject.h"

class eMaterial;

class eRendererLightSet : public cObject
{
    C_REFLECTED_CLASS(eRendererLightSet, cObject)
public:
    static constexpr unsigned kNewestVersion = 3;
    static constexpr int kNumSlots = 32;
    // Where each kind of light starts; variants follow in order.
    static constexpr int kOmni = 0;            // 0-2, and 3-5 for the flagged variants
    static constexpr int kSurface = 7;         // 7-9, and 10-12 for the flagged variants
    static constexpr int kSpotOmni = 13;       // 13-18
    static constexpr int kSpot = 19;           // 19-21
    static constexpr int kDirectional = 22;    // 22-24
    static constexpr int kSun = 25;            // sun types 1-3
    static constexpr int kSunPreviewBaked = 28; // any sun type while previewing baked lighting
    static constexpr int kMask = 29;           // 29-31: the mask materials (dynamic lights, sun, third)

    explicit eRendererLightSet(cBase* owner = nullptr) : cObject(owner) {}
    ~eRendererLightSet() override;

    // Versions 1-3: the object part, slots 0-12, six dropped handles
    // (versions 1 and 2), slots 13-27, slot 28 (from version 2), slots
    // 29-31; then Reset. Another version, a failing object part or data that
    // ends early skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // The object part, then every slot in order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The handle in a slot; the empty handle for an index outside 0-31.
    cHandleT<eMaterial> GetSlot(int index) const;

private:
    cHandleT<eMaterial> m_slots[kNumSlots];
};
