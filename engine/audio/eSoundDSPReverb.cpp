/*
 * Reads and copies the twelve reverb parameters on top of the shared DSP part.
 */
#include "engine/audio/eSoundDSPReverb.h"

#include "core/cReadBlock.h"

#include <algorithm>

C_REFLECTED_TYPE(eSoundDSPReverb, "Sound DSP Reverb", 0x30E, &eSoundDSPReverb::New, "SoundDSPs", "dsp", 5)

bool eSoundDSPReverb::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // Filled first, so a block that ends early leaves m_params as it was.
    float params[kNumParams] = {};
    // kVersion is 2 here, while the nested DSP block is checked against its own version, 1.
    const bool ok = block.GetVersion() == kVersion && eSoundDSP::Read(file, pool) && block.Read(kNumParams, params);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    std::copy(params, params + kNumParams, m_params);
    return true;
}

void eSoundDSPReverb::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundDSPReverb* other = static_cast<const eSoundDSPReverb*>(source);
    eSoundDSP::AssignCopy(other);
    std::copy(other->m_params, other->m_params + kNumParams, m_params);
}
