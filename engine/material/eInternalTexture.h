#pragma once
// A small texture record that other objects embed as a sub-object. Its four
// values are kept for the console half; nothing on this console reads them.
#include "core/cBase.h"

#include <cstdint>

class eInternalTexture : public cBase
{
    C_REFLECTED_CLASS(eInternalTexture, cBase)
public:
    explicit eInternalTexture(cBase* owner = nullptr) : cBase(owner) {}
    ~eInternalTexture() override;

    // Versions 1 and 2: three values, the fourth from version 2, then the
    // console block. Another version, or a block too short for its fields,
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // Console half: the console block is passed over; nothing is kept.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree() {}

    uint32_t m_nValues[4] = {0, 0, 3, 1};
};
