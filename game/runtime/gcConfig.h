#pragma once
// The game-core configuration: the memory budgets of the pools the game
// object creates and that the background loader fills per map, the sizes of
// the state and save buffers, whether the map frame runs on two threads, and
// the world's update time scale. It lives inside the per-platform
// configuration (gcConfiguration) as one of its records.
//
// Sizes are in bytes. The budgets are the sizes the data records, measured
// on the console; whoever builds a pool from one applies the host margin
// (core/cHostMargin.h).
#include "core/cBase.h"
#include "core/cTimeValue.h"

#include <cstdint>

class gcConfig : public cBase
{
    C_REFLECTED_CLASS(gcConfig, cBase)
public:
    static constexpr unsigned kVersion = 4;

    // The map's region preset, carried by each map file; it indexes the
    // three arrays of map budgets. Only under preset 1 do the map's two
    // region slots get pools of their own.
    enum gcMapRegionPreset : int
    {
        kRegionPreset0 = 0, // the map pool has room for two regions besides
        kRegionPreset1 = 1, // the regions have pools of their own
        kRegionPreset2 = 2, // small fixed budgets
        kRegionPreset3 = 3, // very large fixed budgets
        kNumRegionPresets = 4,
    };

    // The defaults, with the derived budgets worked out; becomes the
    // configuration in use. The time scale is not touched.
    explicit gcConfig(cBase* owner = nullptr);
    // Clears s_pInstance when this is the configuration in use.
    ~gcConfig() override;

    // Copies every member, the derived ones included, from another gcConfig.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 to 4: fourteen u32 fields (game pool, game video,
    // game audio seconds, loading, loading video, loading audio seconds, map
    // pool base, map video base, map audio seconds, region, dynamic
    // instances, settings state, map state, profile); in versions 2 and 3
    // four more words, dropped; from version 3 the multithreaded flag (one
    // byte, non-zero is true). Then Reset. A block of another version, or
    // one that ends early, is skipped and the read fails with the
    // configuration unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // Works out the derived budgets and sets the time scale back to 1.
    void Reset(cMemPool* pool, bool) override;

    static gcConfig* Get() { return s_pInstance; }
    // The multithreaded flag of the configuration in use; true when there is
    // none.
    static bool IsMultithreaded();
    // Sets the world's update time scale and the scaled step: the fixed
    // step times the scale in single precision, rounded half away from zero.
    static void SetUpdateTimeScale(float scale);

    uint32_t m_nGamePoolBudget = 0x300000;
    uint32_t m_nGameVideoBudget = 0x200000;
    uint32_t m_nGameAudioSeconds = 100;
    uint32_t m_nGameAudioBudget = 0;       // worked out
    uint32_t m_nLoadingBudget = 0x60000;
    uint32_t m_nLoadingVideoBudget = 0x60000;
    uint32_t m_nLoadingAudioSeconds = 30;
    uint32_t m_nLoadingAudioBudget = 0;    // worked out
    uint32_t m_nMapPoolBaseBudget = 0x400000;
    uint32_t m_nMapPoolBudget[kNumRegionPresets] = {};  // worked out
    uint32_t m_nMapVideoBaseBudget = 0xC00000;
    uint32_t m_nMapVideoBudget[kNumRegionPresets] = {}; // worked out
    uint32_t m_nMapAudioSeconds = 100;
    uint32_t m_nMapAudioBudget[kNumRegionPresets] = {}; // worked out
    uint32_t m_nRegionBudget = 0x60000;
    uint32_t m_nDynamicInstanceBudget = 0x60000;
    uint32_t m_nSettingsStateSize = 0x4000;
    uint32_t m_nMapStateSize = 0x18000;
    uint32_t m_nProfileSize = 0x1000;
    bool m_bMultithreaded = true;

    static gcConfig* s_pInstance;
    // The world's update time scale (1 at program start) and the scaled
    // step that game time, timers and entities advance by (0 at program
    // start; built by the game area's start-up).
    static float s_fUpdateTimeScale;
    static cTimeValue s_updateTimeScaled;

private:
    // The audio budgets from their seconds and the three preset arrays.
    void ComputeBudgets();
};
