/*
 * Reads and copies the four filter values on top of the shared DSP part. Reading goes through
 * locals, so the four members change together or not at all.
 */
#include "engine/audio/eSoundDSPFilter.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSoundDSPFilter, "Sound DSP Filter", 0x30F, &eSoundDSPFilter::New, "SoundDSPs", "dsf", 5)

bool eSoundDSPFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    float p1 = 0.0f;
    int32_t p2 = 0;
    float p3 = 0.0f;
    float p4 = 0.0f;
    // The chain follows the stored order and stops at the first failure, so the DSP part has to
    // come before the values.
    const bool ok = block.GetVersion() == kVersion && eSoundDSP::Read(file, pool) && block.Read(p1) &&
                    block.ReadEnum(p2) && block.Read(p3) && block.Read(p4);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_fParam1 = p1;
    m_nParam2 = p2;
    m_fParam3 = p3;
    m_fParam4 = p4;
    return true;
}

void eSoundDSPFilter::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundDSPFilter* other = static_cast<const eSoundDSPFilter*>(source);
    eSoundDSP::AssignCopy(other);
    m_fParam1 = other->m_fParam1;
    m_nParam2 = other->m_nParam2;
    m_fParam3 = other->m_fParam3;
    m_fParam4 = other->m_fParam4;
}
