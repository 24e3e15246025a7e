// The game-core configuration: its stored versions, the budgets worked out
// from them, the multithreaded flag and the update time scale.
#include "game/runtime/gcConfig.h"

#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/demodisc/DemoDisc.h"

#include <vector>

namespace
{
// Takes the place of the last four bytes of a finished file, so that reading it back proves where
// the block reader stopped.
constexpr uint32_t kMarker = 0x600DF00D;

// Stored values, all unlike the defaults.
void SetStored(gcConfig& c)
{
    // The step is added before each store, so the first field gets 0x10200 and the fourteenth
    // 0x10F00. No two fields match, and a swapped pair in the reader shows up.
    uint32_t v = 0x10100;
    for (uint32_t* field :
         {&c.m_nGamePoolBudget, &c.m_nGameVideoBudget, &c.m_nGameAudioSeconds, &c.m_nLoadingBudget,
          &c.m_nLoadingVideoBudget, &c.m_nLoadingAudioSeconds, &c.m_nMapPoolBaseBudget, &c.m_nMapVideoBaseBudget,
          &c.m_nMapAudioSeconds, &c.m_nRegionBudget, &c.m_nDynamicInstanceBudget, &c.m_nSettingsStateSize,
          &c.m_nMapStateSize, &c.m_nProfileSize})
        *field = v += 0x100;
    // The seconds are overwritten with small values that still differ from each other. The 7 comes
    // back in the read test as a game audio budget of 7 x 20672 = 144704.
    c.m_nGameAudioSeconds = 7;
    c.m_nLoadingAudioSeconds = 3;
    c.m_nMapAudioSeconds = 5;
}

// Lists the stored fields in the order SetStored fills them, so that two configurations compare in
// one step. The derived budgets and the multithreaded flag are left out and need checks of their
// own.
std::vector<uint32_t> StoredOf(const gcConfig& c)
{
    return {c.m_nGamePoolBudget,    c.m_nGameVideoBudget,   c.m_nGameAudioSeconds,  c.m_nLoadingBudget,
            c.m_nLoadingVideoBudget, c.m_nLoadingAudioSeconds, c.m_nMapPoolBaseBudget, c.m_nMapVideoBaseBudget,
            c.m_nMapAudioSeconds,   c.m_nRegionBudget,      c.m_nDynamicInstanceBudget, c.m_nSettingsStateSize,
            c.m_nMapStateSize,      c.m_nProfileSize};
}
} // namespace

class gcConfigTest : public ObjectFileFixture
{
protected:
    void SetUp() override { engine = new (&pool) eConfigWii(); }
    void TearDown() override
    {
        // The engine configuration lives in the fixture's pool, so it has to go here, before the
        // pool member is destroyed.
        delete engine;
        // These are statics that outlive a test. The scale test leaves other values behind, which
        // would leak into whichever test runs next.
        eConfigBase::s_updateTime = cTimeValue(20);
        gcConfig::s_fUpdateTimeScale = 1.0f;
        gcConfig::s_updateTimeScaled = cTimeValue(0);
    }

    cDynamicMemPool pool{"game-core config", 256 * 1024, 0};
    eConfigWii* engine = nullptr;
};

TEST_F(gcConfigTest, EveryVersionReadsItsFieldsAndTheFlagFromVersionThree)
{
    gcConfig stored;
    SetStored(stored);
    stored.m_bMultithreaded = true;
    const std::vector<uint32_t> defaults = StoredOf(gcConfig());
    const struct
    {
        uint32_t version;
        uint8_t flagByte; // written in place of the flag from version 3
        bool ok;
        bool multithreaded;
    } cases[] = {
        {1, 0, true, false},  // no flag: it stays as it was
        {2, 0, true, false},  // eighteen words, the last four dropped; no flag
        {3, 2, true, true},   // any non-zero byte is true
        {4, 2, true, true},
        {4, 0, true, false},
        {5, 1, false, false}, // unknown: skipped whole, nothing changes
        {0, 1, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        WriteGameCoreConfigBlock(w, stored, c.version);
        std::vector<uint8_t> bytes = w.Finish();
        if (c.version >= 3)
        {
            // In version 4 the flag sits at 8 + 12 + 56 = 76. Version 3 still carries four more
            // words before it, which moves it to 92.
            const size_t flag = 8 + 12 + 14 * 4 + (c.version == 3 ? 16 : 0); // after the file header
            ASSERT_LT(flag, bytes.size());
            // Patching the byte allows a value of 2, which writing a bool would not give.
            bytes[flag] = c.flagByte;
        }
        // The copied bytes already begin with the file header, so the outer writer is a raw one.
        ObjectFileWriter patched = ObjectFileWriter::Raw();
        patched.Bytes(bytes.data(), bytes.size() - 4).U32(kMarker);
        auto file = Open(patched);

        gcConfig config;
        // The default is true. Starting from false shows that a true came from the file, and that
        // versions 1 and 2 leave the flag alone.
        config.m_bMultithreaded = false;
        // A scale other than 1 makes the reset by a good read visible, and shows that a rejected
        // block leaves the scale as it was.
        gcConfig::SetUpdateTimeScale(2.0f);
        EXPECT_EQ(config.Read(*file, &pool), c.ok);
        // Checked for rejected versions too: an unknown block must still be passed over in full,
        // or whatever follows it would be read from the wrong place.
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        EXPECT_EQ(StoredOf(config), c.ok ? StoredOf(stored) : defaults);
        EXPECT_EQ(config.m_bMultithreaded, c.multithreaded);
        EXPECT_EQ(gcConfig::s_fUpdateTimeScale, c.ok ? 1.0f : 2.0f) << "a good read resets";
        if (c.ok)
        {
            EXPECT_EQ(config.m_nGameAudioBudget, 7u * 20672u) << "derived budgets worked out again";
        }
    }
}

TEST_F(gcConfigTest, ABlockThatEndsEarlyFailsAndChangesNothing)
{
    gcConfig stored;
    SetStored(stored);
    ObjectFileWriter w;
    WriteGameCoreConfigBlock(w, stored, 4);
    const std::vector<uint8_t> whole = w.Finish();
    ObjectFileWriter cut = ObjectFileWriter::Raw();
    // That is 40 bytes, with five of the fourteen fields present. Those five differ from the
    // defaults, so a reader that stored fields as it went would fail the comparison below.
    cut.Bytes(whole.data(), 8 + 12 + 5 * 4); // the headers and five fields
    auto file = Open(cut);
    gcConfig config;
    EXPECT_FALSE(config.Read(*file, &pool));
    EXPECT_EQ(StoredOf(config), StoredOf(gcConfig()));
}

TEST_F(gcConfigTest, DefaultBudgetsOfTheRegionPresetsAndTheAudioPools)
{
    const gcConfig c;
    // Audio budgets are seconds times 20672 bytes: 100 seconds give 2067200, and 30 seconds give
    // the 620160 of the loading pool.
    EXPECT_EQ(c.m_nGameAudioBudget, 2067200u);
    EXPECT_EQ(c.m_nLoadingAudioBudget, 620160u);
    // Preset 0 exceeds preset 1 by 786432, which is twice the region budget of 393216 checked
    // below.
    const uint32_t mapPool[] = {4980736, 4194304, 526864, 134218704};
    const uint32_t mapVideo[] = {12582912, 12582912, 8192, 134217728};
    const uint32_t mapAudio[] = {2067200, 2067200, 20672, 41344000};
    // The three tables hold four entries each, so a further preset needs a further entry in each
    // of them.
    for (int preset = 0; preset < gcConfig::kNumRegionPresets; ++preset)
    {
        EXPECT_EQ(c.m_nMapPoolBudget[preset], mapPool[preset]) << preset;
        EXPECT_EQ(c.m_nMapVideoBudget[preset], mapVideo[preset]) << preset;
        EXPECT_EQ(c.m_nMapAudioBudget[preset], mapAudio[preset]) << preset;
    }
    EXPECT_EQ(c.m_nRegionBudget, 393216u) << "each region slot under preset 1";
    EXPECT_TRUE(c.m_bMultithreaded);
}

TEST_F(gcConfigTest, BudgetsFromHugeStoredValuesSaturate)
{
    gcConfig c;
    // Only 255 below the 32-bit limit, so a larger addition would wrap round to a tiny pool.
    c.m_nMapPoolBaseBudget = 0xFFFFFF00;
    c.m_nGameAudioSeconds = 0x7FFFFFFF;
    // Reset keeps the stored fields and works the budgets out again from them; setting a field
    // alone changes no budget.
    c.Reset(&pool, false);
    EXPECT_EQ(c.m_nMapPoolBudget[gcConfig::kRegionPreset0], 0xFFFFFFFFu);
    EXPECT_EQ(c.m_nGameAudioBudget, 0xFFFFFFFFu);
}

TEST_F(gcConfigTest, UpdateTimeScaleRoundsHalfAwayFromZero)
{
    const struct
    {
        int step;
        float scale;
        int scaled;
    } cases[] = {
        {20, 0.5f, 10}, {20, 1.5f, 30}, {10, 0.75f, 8}, {10, -0.75f, -8},
        {10, 0.25f, 3}, {10, -0.25f, -3}, {20, 0.0f, 0}, {20, 1.0f, 20},
    };
    for (const auto& c : cases)
    {
        // The step is set first, because SetUpdateTimeScale multiplies the step in force at the
        // time of the call.
        eConfigBase::s_updateTime = cTimeValue(c.step);
        gcConfig::SetUpdateTimeScale(c.scale);
        EXPECT_EQ(gcConfig::s_fUpdateTimeScale, c.scale);
        EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), c.scaled) << c.step << " x " << c.scale;
    }
    // Reset puts the scale back to 1.
    gcConfig config;
    config.Reset(&pool, false);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 1.0f);
    // The last case left the step at 20, so a scale of 1 gives 20 again.
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 20);
}

TEST_F(gcConfigTest, TheConfigurationInUseAndItsMultithreadedFlag)
{
    EXPECT_EQ(gcConfig::Get(), nullptr);
    EXPECT_TRUE(gcConfig::IsMultithreaded()) << "without a configuration";
    gcConfig* first = new (&pool) gcConfig();
    gcConfig* second = new (&pool) gcConfig();
    // Constructing a configuration puts it in use, replacing the earlier one without deleting it.
    EXPECT_EQ(gcConfig::Get(), second);
    // False differs from the answer given without a configuration, so the next check proves that
    // the object is consulted.
    second->m_bMultithreaded = false;
    EXPECT_FALSE(gcConfig::IsMultithreaded());
    delete first;
    EXPECT_EQ(gcConfig::Get(), second) << "deleting another configuration keeps the one in use";
    gcConfig* copy = static_cast<gcConfig*>(second->Copy(&pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(StoredOf(*copy), StoredOf(*second));
    // The derived budgets must come across as well as the stored fields, which StoredOf does not
    // cover.
    EXPECT_EQ(copy->m_nMapAudioBudget[3], second->m_nMapAudioBudget[3]);
    EXPECT_FALSE(copy->m_bMultithreaded);
    delete second;
    delete copy;
    EXPECT_EQ(gcConfig::Get(), nullptr);
}
