#pragma once
// The stored form of a sample: an outer block around the sample's own.
#include "engine/audio/eSoundData.h"

class eSoundDataMap : public eSoundData
{
    C_REFLECTED_CLASS(eSoundDataMap, eSoundData)
public:
    static constexpr unsigned kVersion = 2;

    explicit eSoundDataMap(cBase* owner = nullptr) : eSoundData(owner) {}
    ~eSoundDataMap() override = default;

    // An outer block of version 2 holding the sample's block. Another outer
    // version, or an inner block that fails, is skipped whole and answers
    // false with the sample as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and the fields of another stored sample. The copy gets
    // no platform record of its own (it frees the one it had): a record
    // belongs to the sample that read it, so it is never freed twice. The
    // copy plays nothing until it is read.
    void AssignCopy(const cBase* source) override;
};
