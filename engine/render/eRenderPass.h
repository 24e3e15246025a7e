#pragma once
// A render pass. Its only run-time meaning is its index: its position in the
// renderer configuration's pass list. Materials, material types and sprites
// are set up per pass index.
#include "core/cArray.h"
#include "core/cObject.h"

#include <cstdint>

class eRenderPass : public cObject
{
    C_REFLECTED_CLASS(eRenderPass, cObject)
public:
    static constexpr unsigned kNewestVersion = 2;
    static constexpr int kNumFlags = 6;

    explicit eRenderPass(cBase* owner = nullptr) : cObject(owner) {}
    ~eRenderPass() override;

    // Versions 1 and 2: the object part, then from version 2 the stored
    // flags (a count and one byte each); then Reset. A block of another
    // version, or a failing object part, is skipped and the read fails; so
    // does a flag list the block cannot hold (the pass is still Reset).
    bool Read(cFile& file, cMemPool* pool) override;
    // Exactly six flags, the first six kept and missing ones false. A pass
    // without an index takes the index of the configuration's listed pass
    // with its GUID (the last such entry).
    void Reset(cMemPool* pool, bool flag) override;
    // The object part, the flags (in storage of this pass's own) and the
    // index.
    void AssignCopy(const cBase* source) override;

    // Stored and copied; nothing reads them.
    cArray<bool> m_flags;
    // The position in the configuration's pass list; -1 until numbered.
    int32_t m_nIndex = -1;
};
