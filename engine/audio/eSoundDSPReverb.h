#pragma once
// A reverb effect ("SoundDSPs", "dsp"): the twelve parameters of the I3DL2
// reverb model, in that model's order.
#include "engine/audio/eSoundDSP.h"

class eSoundDSPReverb : public eSoundDSP
{
    C_REFLECTED_CLASS(eSoundDSPReverb, eSoundDSP)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int kNumParams = 12;
    enum eParam
    {
        kRoom = 0,           // millibels
        kRoomHF,             // millibels
        kRoomRolloffFactor,
        kDecayTime,          // seconds
        kDecayHFRatio,
        kReflections,        // millibels
        kReflectionsDelay,   // seconds
        kReverb,             // millibels
        kReverbDelay,        // seconds
        kDiffusion,          // percent
        kDensity,            // percent
        kHFReference,        // hertz
    };

    explicit eSoundDSPReverb(cBase* owner = nullptr) : eSoundDSP(owner) {}
    ~eSoundDSPReverb() override = default;

    // An outer block of version 2 holding the DSP block and the twelve
    // floats; any other version, or a DSP block that fails, skips the outer
    // block and answers false with the parameters unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    float m_params[kNumParams] = {0.0f, -100.0f, 0.0f, 1.0f, 0.5f, -100.0f, 0.02f, -100.0f, 0.04f, 100.0f, 100.0f, 5000.0f};
};
