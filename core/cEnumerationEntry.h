#pragma once
// One named value of a data-defined enumeration. It stores its own full
// sub-handle (index and magic), by which values that name it are checked.
#include "core/cNamed.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class cEnumerationEntry : public cNamed
{
    C_REFLECTED_CLASS(cEnumerationEntry, cNamed)
public:
    static constexpr uint8_t kFlagReplicated = 0x1; // the value is sent over the network

    explicit cEnumerationEntry(cBase* owner = nullptr) : cNamed(owner) {}
    ~cEnumerationEntry() override = default;

    // A block of version 2 only: the cNamed block, the id (u32) and the
    // flags (u8). Any other version of either block is skipped and the read
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the name, the flags and the id.
    void AssignCopy(const cBase* source) override;

    uint8_t GetEntryFlags() const { return m_flags; }
    void SetEntryFlags(uint8_t flags) { m_flags = flags; }
    bool IsReplicated() const { return (m_flags & kFlagReplicated) != 0; }
    cSubHandleT<cEnumerationEntry> GetId() const { return m_id; }
    void SetId(cSubHandleT<cEnumerationEntry> id) { m_id = id; }
    uint32_t GetSubHandleValue() const { return m_id; }

private:
    uint8_t m_flags = 0;
    cSubHandleT<cEnumerationEntry> m_id;
};
