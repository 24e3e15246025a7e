#pragma once
// A blend-node configuration ("AnimationBlendNodeConfigs", "abn"): the named
// blend parameters (entries) whose weights drive an animation's blend nodes.
// A model template lists the configurations its models use; a model keeps
// one weight per entry. An entry is addressed from outside by the pair of
// the configuration's handle and the entry's sub-handle; the pair resolves
// only while the entry at the sub-handle's index stores exactly that value.
// Read-only once loaded.
#include "core/cBaseArray.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "core/cSubHandleT.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"

#include <cstdint>

class eAnimationBlendNodeConfig : public cObject
{
    C_REFLECTED_CLASS(eAnimationBlendNodeConfig, cObject)
public:
    using tSubHandle = cSubHandleT<eAnimationBlendNodeEntry>;
    using tEntryRef = cHandlePairT<eAnimationBlendNodeConfig, tSubHandle>;

    // Flag bits.
    static constexpr uint8_t kFlagReplicated = 0x01; // some entry has its replicated bit

    explicit eAnimationBlendNodeConfig(cBase* owner = nullptr) : cObject(owner) {}
    // The entries go with the configuration.
    ~eAnimationBlendNodeConfig() override;

    // A block of version 1: the cObject part, the entries and the flags;
    // then Reset. Another version, a failing cObject part or data that ends
    // early is passed over and fails, leaving the name and the flags as they
    // were and no entries.
    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the replicated bit from the entries; nothing else changes.
    void Reset(cMemPool* pool, bool full) override;
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then each entry in order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    int GetSize() const { return m_entries.GetSize(); }
    // This configuration's handle and the sub-handle of entry i; the
    // sub-handle is 0 for an index outside the entries or an empty slot.
    tEntryRef Get(int i) const;
    // Whether sub names an entry of this configuration (its index holds an
    // entry storing exactly sub) and the slot offset places after it holds
    // an entry. A negative offset that stays inside the entries is allowed
    // here, while resolving a pair refuses it.
    bool IsValid(tSubHandle sub, int offset) const;

    // The entries by index, for pairs (cHandlePairT).
    int GetNumSubObjects() const { return m_entries.GetSize(); }
    eAnimationBlendNodeEntry* GetSubObject(int i) const
    {
        return i >= 0 && i < m_entries.GetSize() ? m_entries[i] : nullptr;
    }

    uint8_t GetFlags() const { return m_flags; }
    const cBaseArrayT<eAnimationBlendNodeEntry>& GetEntries() const { return m_entries; }

    cBaseArrayT<eAnimationBlendNodeEntry> m_entries{this};
    uint8_t m_flags = 0;
};

using eAnimationBlendNodeRef = eAnimationBlendNodeConfig::tEntryRef;
