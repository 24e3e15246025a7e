#pragma once
// A sound graph ("SoundGraphs", "sgr"): maps one input of a playing sound
// (its time, a random value, a script parameter, its doppler speed) through
// a curve to one output (volume, pitch, reverb send, pitch ratio, a script
// parameter or the pan offset). Effects apply graphs to their tracks through
// graph bindings (eSoundGraphConfig).
#include "core/cHandle.h"
#include "core/cObject.h"

#include <cstdint>

class eDataGraphObject;

class eSoundGraph : public cObject
{
    C_REFLECTED_CLASS(eSoundGraph, cObject)
public:
    static constexpr unsigned kVersion = 5;

    // Flag bits.
    static constexpr uint32_t kFlagCurrentParameter = 0x1; // a parameter input reads its current value
    static constexpr uint32_t kFlagReleaseOnly = 0x2;      // applies while releasing, time from the release
    static constexpr uint32_t kFlagAllowBoost = 0x4;       // a volume output may go above 1
    static constexpr uint32_t kFlagPitchedTime = 0x8;      // time input scaled by pitch

    // Inputs. 2 and any value not listed read as 0.
    enum eInput : int32_t
    {
        kInputTime = 0,
        kInputRandom = 1,
        kInputParameter0 = 3, // parameters 0..9 are 3..12
        kInputDoppler = 13,
    };
    // Outputs. Values not listed have no effect.
    enum eOutput : int32_t
    {
        kOutputVolume = 0,
        kOutputPitch = 1,
        kOutputReverb = 2,
        kOutputPitchRatio = 3,
        kOutputParameter0 = 4, // parameters 0..9 are 4..13
        kOutputPan = 14,
    };

    explicit eSoundGraph(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundGraph() override = default;

    // One block of version 1 to 5: the object part, flags, input, output;
    // versions 1 to 4 an input in the old numbering, converted with the
    // parameter base stored after it, versions 1 and 2 a further word that is
    // dropped, versions 4 and 5 the curve. Then Reset. A block of another
    // version, or one cut short, is skipped whole and the graph keeps its
    // fields.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint32_t m_flags = 0;
    eInput m_eInput = kInputParameter0;
    eOutput m_eOutput = kOutputVolume;
    cHandleT<eDataGraphObject> m_curve;
};
