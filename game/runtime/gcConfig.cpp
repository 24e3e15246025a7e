/*
 * Holds the memory budgets of the game, loading screens, maps and regions, and derives from them
 * the figures that depend on the engine's audio rate. Stored fields come from Read or AssignCopy;
 * ComputeBudgets turns seconds into bytes and fills one row of map budgets per region preset. It
 * runs at construction and from Reset, which Read calls after accepting a block. The newest
 * instance is the current one, while the update time scale is static and outlives it.
 */
#include "game/runtime/gcConfig.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/config/eConfigBase.h"

#include <algorithm>

C_REFLECTED_TYPE(gcConfig, "GameCore Config", 0x28D, &gcConfig::New, nullptr, nullptr, 0)

gcConfig* gcConfig::s_pInstance = nullptr;
float gcConfig::s_fUpdateTimeScale = 1.0f;

namespace
{
// The audio format whose rate sizes the audio budgets.
constexpr unsigned kBudgetAudioFormat = 3;
// Preset 2's and 3's fixed budgets.
constexpr uint32_t kSmallMapPool = 0x80A10;
constexpr uint32_t kSmallMapVideo = 0x2000;
constexpr uint32_t kHugeMapPool = 0x80003D0;
constexpr uint32_t kHugeMapVideo = 0x8000000;
constexpr uint32_t kHugeMapAudioSeconds = 2000;

// Budgets from data saturate rather than wrap.
uint32_t Product(uint32_t a, uint32_t b)
{
    // The 64-bit product of two 32-bit factors cannot overflow, so the cap sees the true value:
    // 0x10000 times 0x10000 gives 0xFFFFFFFF, where 32-bit arithmetic would give 0.
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) * b, UINT32_MAX));
}

uint32_t Sum(uint32_t a, uint32_t b)
{
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) + b, UINT32_MAX));
}

// What the current engine configuration says one second of audio takes; 0
// without one (start-up always makes the engine configuration first).
uint32_t AudioBytesPerSecond()
{
    const eConfigBase* engine = eConfigBase::s_pInstance;
    // With a rate of 0 every derived audio budget becomes 0, until a later Reset computes them
    // again.
    return engine ? static_cast<uint32_t>(engine->GetAudioBytesPerSecond(kBudgetAudioFormat)) : 0;
}
} // namespace

gcConfig::gcConfig(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
    ComputeBudgets();
}

gcConfig::~gcConfig()
{
    // A configuration made later has taken over the pointer; destroying an older one must not
    // clear it.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void gcConfig::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(gcConfig::Type()))
        return;
    const gcConfig* other = static_cast<const gcConfig*>(source);
    m_nGamePoolBudget = other->m_nGamePoolBudget;
    m_nGameVideoBudget = other->m_nGameVideoBudget;
    m_nGameAudioSeconds = other->m_nGameAudioSeconds;
    m_nGameAudioBudget = other->m_nGameAudioBudget;
    m_nLoadingBudget = other->m_nLoadingBudget;
    m_nLoadingVideoBudget = other->m_nLoadingVideoBudget;
    m_nLoadingAudioSeconds = other->m_nLoadingAudioSeconds;
    m_nLoadingAudioBudget = other->m_nLoadingAudioBudget;
    m_nMapPoolBaseBudget = other->m_nMapPoolBaseBudget;
    m_nMapVideoBaseBudget = other->m_nMapVideoBaseBudget;
    m_nMapAudioSeconds = other->m_nMapAudioSeconds;
    // The derived budgets are copied as they stand, not computed again, so the copy matches its
    // source even if the audio rate has changed since.
    std::copy_n(other->m_nMapPoolBudget, kNumRegionPresets, m_nMapPoolBudget);
    std::copy_n(other->m_nMapVideoBudget, kNumRegionPresets, m_nMapVideoBudget);
    std::copy_n(other->m_nMapAudioBudget, kNumRegionPresets, m_nMapAudioBudget);
    m_nRegionBudget = other->m_nRegionBudget;
    m_nDynamicInstanceBudget = other->m_nDynamicInstanceBudget;
    m_nSettingsStateSize = other->m_nSettingsStateSize;
    m_nMapStateSize = other->m_nMapStateSize;
    m_nProfileSize = other->m_nProfileSize;
    m_bMultithreaded = other->m_bMultithreaded;
}

bool gcConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const uint32_t version = block.GetVersion();
    // The stored fields in file order, read into a copy so that a block that
    // ends early changes nothing.
    uint32_t stored[14] = {};
    bool ok = true;
    // The first failed read makes ok false, and the short circuit then stops all further reads.
    for (uint32_t& field : stored)
        ok = ok && block.Read(field);
    uint32_t dropped = 0;
    // Versions 2 and 3 store four more words here. Their values are unused, but they must be
    // consumed so that version 3's flag is read from the right place.
    if (version == 2 || version == 3)
        for (int i = 0; i < 4; ++i)
            ok = ok && block.Read(dropped);
    // Blocks before version 3 carry no flag and keep the present setting.
    bool multithreaded = m_bMultithreaded;
    if (version >= 3)
        ok = ok && block.Read(multithreaded);
    block.Skip();
    if (!ok)
        return false;

    // The order must match the stored order exactly. Derived audio budgets are left out: the
    // game's audio seconds are followed directly by the loading budget.
    uint32_t* const fields[14] = {
        &m_nGamePoolBudget,    &m_nGameVideoBudget,    &m_nGameAudioSeconds,  &m_nLoadingBudget,
        &m_nLoadingVideoBudget, &m_nLoadingAudioSeconds, &m_nMapPoolBaseBudget, &m_nMapVideoBaseBudget,
        &m_nMapAudioSeconds,   &m_nRegionBudget,       &m_nDynamicInstanceBudget, &m_nSettingsStateSize,
        &m_nMapStateSize,      &m_nProfileSize,
    };
    for (int i = 0; i < 14; ++i)
        *fields[i] = stored[i];
    m_bMultithreaded = multithreaded;
    // Must follow the assignments above, because the derived budgets are computed from them. It
    // also puts the time scale back to 1.
    Reset(pool, false);
    return true;
}

void gcConfig::Reset(cMemPool*, bool)
{
    ComputeBudgets();
    SetUpdateTimeScale(1.0f);
}

void gcConfig::ComputeBudgets()
{
    const uint32_t second = AudioBytesPerSecond();
    m_nGameAudioBudget = Product(m_nGameAudioSeconds, second);
    m_nLoadingAudioBudget = Product(m_nLoadingAudioSeconds, second);

    const uint32_t mapAudio = Product(m_nMapAudioSeconds, second);
    // Preset 0 adds room for two regions to the base: a base of 1000 and a region budget of 300
    // give 1600. Preset 1 has the base alone.
    m_nMapPoolBudget[kRegionPreset0] = Sum(m_nMapPoolBaseBudget, Product(m_nRegionBudget, 2));
    m_nMapVideoBudget[kRegionPreset0] = m_nMapVideoBaseBudget;
    m_nMapAudioBudget[kRegionPreset0] = mapAudio;
    m_nMapPoolBudget[kRegionPreset1] = m_nMapPoolBaseBudget;
    m_nMapVideoBudget[kRegionPreset1] = m_nMapVideoBaseBudget;
    m_nMapAudioBudget[kRegionPreset1] = mapAudio;
    m_nMapPoolBudget[kRegionPreset2] = kSmallMapPool;
    m_nMapVideoBudget[kRegionPreset2] = kSmallMapVideo;
    // One second of audio, hence the rate itself.
    m_nMapAudioBudget[kRegionPreset2] = second;
    m_nMapPoolBudget[kRegionPreset3] = kHugeMapPool;
    m_nMapVideoBudget[kRegionPreset3] = kHugeMapVideo;
    m_nMapAudioBudget[kRegionPreset3] = Product(kHugeMapAudioSeconds, second);
}

bool gcConfig::IsMultithreaded()
{
    return s_pInstance ? s_pInstance->m_bMultithreaded : true;
}

void gcConfig::SetUpdateTimeScale(float scale)
{
    s_fUpdateTimeScale = scale;
    const float product = scale * static_cast<float>(static_cast<int>(eConfigBase::s_updateTime));
    // The half takes the product's sign, so negative scales mirror positive ones: 33.4 becomes
    // 33.9 and -33.4 becomes -33.9 before conversion. The result is a snapshot of s_updateTime and
    // needs another call when that changes.
    s_updateTimeScaled = cTimeValue(cFloatToInt(product >= 0.0f ? product + 0.5f : product - 0.5f));
}
