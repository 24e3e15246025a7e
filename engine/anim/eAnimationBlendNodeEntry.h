#pragma once
// One blend parameter of a blend-node configuration: a named weight with
// its range and default. A model keeps one run-time weight per entry; blend
// nodes and scripts name an entry by its configuration's handle and the
// entry's sub-handle (its index in the low 16 bits and its own stored
// value, which a reference must match).
#include "core/cNamed.h"

#include <cstdint>

class eAnimationBlendNodeEntry : public cNamed
{
    C_REFLECTED_CLASS(eAnimationBlendNodeEntry, cNamed)
public:
    // Flag bits.
    static constexpr uint8_t kFlagReplicated = 0x01; // the weight travels in the compact replicated state

    explicit eAnimationBlendNodeEntry(cBase* owner = nullptr) : cNamed(owner) {}
    ~eAnimationBlendNodeEntry() override = default;

    // A block of version 1: the name, the sub-handle, the flags, the default,
    // lowest and highest weights. Another version, a failing name part or
    // data that ends early is passed over and fails, with the entry as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    uint32_t GetSubHandleValue() const { return m_subHandle; }
    uint8_t GetFlags() const { return m_flags; }
    float GetMinWeight() const { return m_minWeight; }
    float GetMaxWeight() const { return m_maxWeight; }
    float GetDefaultWeight() const { return m_defaultWeight; }

    float m_minWeight = 0.0f;
    float m_maxWeight = 1.0f;
    float m_defaultWeight = 0.0f;
    uint8_t m_flags = kFlagReplicated;
    uint32_t m_subHandle = 0;
};
