#pragma once
// Contact values for one pair of entries of a surface-property table: the
// coefficients that the physics solver gives the pair's contacts and the two
// enumeration values that such a contact reports. The pair names its
// entries by table index, the smaller first; a pair whose two indices are
// both kNoIndex is retired. Its owner is the table.
#include "core/cBase.h"
#include "core/cEnumeration.h"

#include <cstdint>

class eSurfacePropertyPair : public cBase
{
    C_REFLECTED_CLASS(eSurfacePropertyPair, cBase)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int32_t kNoIndex = 0x7FFFFFFF;

    explicit eSurfacePropertyPair(cBase* owner = nullptr) : cBase(owner) {}
    ~eSurfacePropertyPair() override = default;

    // A block of versions 1 and 2: the two enumeration values, the two
    // indices, the four coefficients; from version 2 the spare bytes.
    // Another version or data that ends early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits its first and second enumeration when live.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    bool IsRetired() const { return m_firstIndex == kNoIndex && m_secondIndex == kNoIndex; }
    void Retire() { m_firstIndex = m_secondIndex = kNoIndex; }

    cEnumerationValue m_firstValue;
    cEnumerationValue m_secondValue;
    int32_t m_firstIndex = kNoIndex;
    int32_t m_secondIndex = kNoIndex;
    float m_bounce = 0.3f;          // restitution of the pair's contacts
    float m_friction = 0.5f;        // no friction rows unless above 0
    float m_rollingFriction = 0.001f;
    float m_frictionFloor = 0.01f;  // lower bound of the friction rows' force scale
    uint8_t m_spare[4] = {255, 128, 128, 128}; // stored and copied, not interpreted
};
