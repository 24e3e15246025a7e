#pragma once
// The radar widget kind: blips for the active entities of one category
// around a source entity that the widget's template instance relates. The
// node holds the radar's flags, size, most blips, the scale constant and
// the enumeration values that name the source, the category, the kind
// variable and the relationship sets of blip and stalk sprites.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ui/gcUIWidget.h"
#include "math/mVec2.h"

#include <cstdint>

class gcConstant;

class gcUIRadar : public gcUIWidget
{
    C_REFLECTED_CLASS(gcUIRadar, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kFlagShowSourceEntity = 0x1;
    static constexpr uint32_t kFlagNoAttachedEntities = 0x2;

    explicit gcUIRadar(cBase* owner = nullptr) : gcUIWidget(owner) {}

    // Version 2: the node block, the flags, the most blips, the size, the
    // scale constant and the five enumeration values. Another version, a
    // failing node block or data that ends early skip the block and fail
    // the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The node copy, then every radar field.
    void AssignCopy(const cBase* source) override;
    // The node's visit, the scale constant, then the enumerations of the
    // five values in field order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUIRadarInstance.
    const cType* GetInstanceType() const override;

    bool ShowSourceEntity() const { return (m_radarFlags & kFlagShowSourceEntity) != 0; }
    bool NoAttachedEntities() const { return (m_radarFlags & kFlagNoAttachedEntities) != 0; }
    // The most blips as the blip arrays' length: a negative maximum counts
    // as none.
    int GetBlipCapacity() const { return m_maxBlips > 0 ? m_maxBlips : 0; }

    uint32_t m_radarFlags = 0;
    mVec2 m_size{128.0f, 128.0f};
    int32_t m_maxBlips = 50;
    cHandleT<gcConstant> m_scale;
    cEnumerationValue m_sourceRelationship;
    cEnumerationValue m_category;
    cEnumerationValue m_kindVariable;
    cEnumerationValue m_blipSpriteSet;
    cEnumerationValue m_stalkSpriteSet;
};
