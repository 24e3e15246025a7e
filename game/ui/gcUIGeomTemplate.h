#pragma once
// The template of a UI geom: the panel's size in UI pixels, its width in
// the world and the event that runs when a geom made from it becomes
// active (owned by the template). A flag is read from version 2 on; it is
// kept and copied, and nothing acts on it.
#include "engine/geom/eDynamicGeomTemplate.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class gcUIGeomTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(gcUIGeomTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 2;
    // The version that added the flag.
    static constexpr unsigned kFlagVersion = 2;

    explicit gcUIGeomTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    // Removes the activation event's actions.
    ~gcUIGeomTemplate() override;

    // A block of version 1 or 2: the dynamic-geom-template block, width,
    // height, world size, (version 2) the flag byte, then the event's own
    // block; then Reset. Another version, a failing base or event block,
    // data that ends early, a width or height of 0 or less, or a world size
    // that is not a finite number skips the block whole and fails, with the
    // panel's values as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // From a UI geom template only: the template part, the four values and
    // a copy of the event's actions.
    void AssignCopy(const cBase* source) override;
    // The template part's references, then the activation event.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    // World units per UI pixel.
    float GetScale() const { return m_fWorldSize / static_cast<float>(m_nWidth); }
    // The radius of the sphere around a square of side world size.
    float GetVisRadius() const;

    int32_t m_nWidth = 640;
    int32_t m_nHeight = 480;
    float m_fWorldSize = 1.0f;
    bool m_bFlag = false;
    gcEvent m_activationEvent{this};
};
