#pragma once
// The base of the stored DSP effects (reverbs and filters) that rooms and
// mixer buses name by handle.
#include "core/cObject.h"

class eSoundDSP : public cObject
{
    C_REFLECTED_CLASS(eSoundDSP, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSoundDSP(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundDSP() override = default;

    // A block of version 1 holding the object part; another version is
    // skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part.
    void AssignCopy(const cBase* source) override;
};
