#pragma once
// A filter effect ("SoundDSPs", "dsf"): the four parameters of a voice's
// occlusion filter, which travel with the voice's controls when its room's
// DSP list holds the filter.
#include "engine/audio/eSoundDSP.h"

#include <cstdint>

class eSoundDSPFilter : public eSoundDSP
{
    C_REFLECTED_CLASS(eSoundDSPFilter, eSoundDSP)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSoundDSPFilter(cBase* owner = nullptr) : eSoundDSP(owner) {}
    ~eSoundDSPFilter() override = default;

    // An outer block of version 1 holding the DSP block, a float, the filter
    // kind and two floats; any other version, or a DSP block that fails,
    // skips the outer block and answers false with the fields unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    float m_fParam1 = 0.0f;
    int32_t m_nParam2 = 0; // the filter kind
    float m_fParam3 = 5000.0f;
    float m_fParam4 = 1.0f;
};
