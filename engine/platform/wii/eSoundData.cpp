// The console half of eSoundData: the sample's platform block.
#include "engine/audio/eSoundData.h"

#include "core/cFile.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSCache.h"

namespace
{
// The sample memory of a pool: the audio pool stored among its values.
cMemPool* AudioPool(cMemPool* pool)
{
    void* value = nullptr;
    if (!pool || !pool->GetValue(eAudio::GetAudioPoolId(), &value))
        return nullptr;
    return static_cast<cMemPool*>(value);
}

// The channels of a sample held in memory; false when the block does not
// hold what its sizes say (or memory runs out).
bool ReadSamples(cReadBlock& block, cMemPool* sound, eSoundDataPlatform& data)
{
    uint32_t size = 0;
    uint32_t end = 0;
    uint8_t stereo = 0;
    if (!block.Read(size) || !block.Read(end) || !block.Read(stereo))
        return false;
    data.m_nLastChannel = stereo ? 1 : 0;
    // The last nibble lies inside the data (two nibbles a byte).
    if (uint64_t(end) >= 2 * uint64_t(size))
        return false;
    for (int k = 0; k <= data.m_nLastChannel; ++k)
    {
        uint8_t header[eSoundDataPlatform::kHeaderBytes];
        if (!block.CanHold(1, eSoundDataPlatform::kHeaderBytes) ||
            block.GetFile().ReadBytes(header, sizeof(header)) != sizeof(header))
            return false;
        eAudioPlatform::ReadADPCMHeader(header, &data.m_headers[k]);
        if (!block.CanHold(1, size))
            return false;
        void* samples = sound->GetAllocator()->Malloc(size, 32, nullptr, -1);
        if (!samples)
            return false;
        data.m_pSamples[k] = samples;
        data.m_nDataSize = size;
        const uint32_t physical = OSCachedToPhysical(samples);
        if (physical == OS_INVALID_PHYSICAL)
            return false; // the DSP cannot reach it
        data.m_startAddr[k] = 2 * physical;
        data.m_endAddr[k] = data.m_startAddr[k] + end;
        if (block.GetFile().ReadBytes(samples, size) != size)
            return false;
        DCStoreRange(samples, size);
    }
    return true;
}
} // namespace

void eSoundData::PlatformRead(cFile& file, cMemPool* pool)
{
    PlatformFree();
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    const uint32_t version = block.GetVersion();
    uint8_t present = 0;
    if (version < 1 || version == cReadBlock::kNone || !block.Read(present) || !present)
    {
        block.Skip();
        return;
    }
    cMemPool* sound = AudioPool(pool);
    eSoundDataPlatform* data = sound ? new (sound) eSoundDataPlatform : nullptr;
    if (!data)
    {
        block.Skip();
        return;
    }
    m_pPlatform = data;
    if (!m_bStreamed && !ReadSamples(block, sound, *data))
        PlatformFree();
    block.Skip();
}

void eSoundData::PlatformFree()
{
    if (!m_pPlatform)
        return;
    cMemPool::FreePtr(m_pPlatform->m_pSamples[0]);
    cMemPool::FreePtr(m_pPlatform->m_pSamples[1]);
    cMemPool::FreePtr(m_pPlatform);
    m_pPlatform = nullptr;
}
