// DSP buses (their chains, levels and platform calls) and the stored reverb
// and filter effects.
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eVol_dB.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "tests/engine/audio/MixerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class DSPBusTest : public MixerFixture
{
protected:
    // The handles of the DSPs, a null entry giving a dead handle.
    static std::vector<cHandleT<eSoundDSP>> Handles(std::initializer_list<eSoundDSP*> dsps)
    {
        std::vector<cHandleT<eSoundDSP>> out;
        for (eSoundDSP* d : dsps)
            out.push_back(d ? cHandleT<eSoundDSP>(d) : cHandleT<eSoundDSP>(cHandle::FromValue(0x00010001)));
        return out;
    }
    // Attaches and answers how many platform calls it made.
    static uint32_t Attach(eAudioDSPBus& bus, const std::vector<cHandleT<eSoundDSP>>& handles)
    {
        const uint32_t before = eAudio::GetDSPHookCalls();
        bus.AttachDSPs(static_cast<int>(handles.size()), handles.data());
        return eAudio::GetDSPHookCalls() - before;
    }
};

TEST_F(DSPBusTest, ChainsKeepTheLiveDSPsInOrderAndCostNothingWhenUnchanged)
{
    eSoundDSP* a = Make<eSoundDSPReverb>(1);
    eSoundDSP* b = Make<eSoundDSPFilter>(2);
    eSoundDSP* c = Make<eSoundDSPReverb>(3);
    eAudioDSPBus& bus = eAudio::s_dspBusses[4];
    EXPECT_EQ(bus.GetIndex(), 4);

    // Attach, then platform calls: level only (none before), or reset,
    // attach and level.
    EXPECT_EQ(Attach(bus, Handles({a, b})), 2u);
    EXPECT_EQ(bus.m_nDSPCount, 2);
    EXPECT_EQ(Attach(bus, Handles({a, b})), 0u) << "the same chain again reaches no platform call";
    EXPECT_EQ(Attach(bus, Handles({a, nullptr, c})), 3u);
    EXPECT_EQ(bus.m_nDSPCount, 2);
    EXPECT_EQ(bus.m_dsps[0].Get(), a);
    EXPECT_EQ(bus.m_dsps[1].Get(), c);
    EXPECT_EQ(Attach(bus, {}), 2u) << "an empty list resets the bus and sends an empty level list";
    EXPECT_EQ(bus.m_nDSPCount, 0);

    // More than eight live handles: the first eight join.
    std::vector<eSoundDSP*> nine;
    for (uint32_t i = 0; i < 9; ++i)
        nine.push_back(Make<eSoundDSPFilter>(10 + i));
    std::vector<cHandleT<eSoundDSP>> handles;
    for (eSoundDSP* d : nine)
        handles.push_back(d);
    Attach(bus, handles);
    EXPECT_EQ(bus.m_nDSPCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bus.m_dsps[i].Get(), nine[static_cast<size_t>(i)]);
}

// A level takes its first slew-limited step at once, and every audio frame
// steps it on by at most 0.15 dB a tick until it arrives; each step reaches
// the platform, and a bus at its level costs nothing.
TEST_F(DSPBusTest, ALevelIsSteppedEveryAudioFrameUntilItArrives)
{
    struct Case
    {
        float from, to;  // linear levels
        int frames;      // 20-tick updates to arrive after the first step
    };
    const Case cases[] = {
        {1.0f, 0.0f, 32},    // -0.15, then 3 dB a frame down to -96
        {0.0f, 1.0f, 32},
        {1.0f, 0.5f, 1},     // -3.01 dB: one frame past the first step
        {0.5f, 0.5f, 0},     // already there: not fading
    };
    for (const Case& c : cases)
    {
        eAudioDSPBus& bus = eAudio::s_dspBusses[0];
        bus.m_levelFader.Set(c.from, 0, false);
        bus.m_levelFader.m_bFading = false;
        bus.SetDSPLevel(c.to);
        int frames = 0;
        while (bus.m_levelFader.m_bFading && frames < 1000)
        {
            const float before = bus.m_levelFader.m_fCurrent;
            const uint32_t calls = eAudio::GetDSPHookCalls();
            eAudio::Update(20, 0, nullptr, nullptr);
            ++frames;
            EXPECT_LE(std::fabs(bus.m_levelFader.m_fCurrent - before), 0.15f * 20 + 1e-4f) << c.to;
            EXPECT_EQ(eAudio::GetDSPHookCalls(), calls + 1) << c.to << ": the step reaches the platform";
        }
        EXPECT_EQ(frames, c.frames) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(bus.m_levelFader.m_fCurrent, eVol_dB::FromLinear(c.to)) << c.to;
        const uint32_t calls = eAudio::GetDSPHookCalls();
        eAudio::Update(20, 0, nullptr, nullptr);
        EXPECT_EQ(eAudio::GetDSPHookCalls(), calls) << "a bus at its level costs nothing";
    }
}

class DSPReadTest : public MixerFixture
{
protected:
    template <class T, class Stored, class Write>
    bool ReadDSP(T* dsp, const Stored& stored, Write write)
    {
        ObjectFileWriter w;
        write(w, stored);
        w.U32(kMarker);
        std::unique_ptr<cFile> file = Open(w);
        const bool ok = dsp->Read(*file, &m_factory->Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker) << "both blocks are passed";
        return ok;
    }
};

TEST_F(DSPReadTest, ReverbsTakeOnlyTheirVersions)
{
    struct Row
    {
        uint32_t version;
        uint32_t dspVersion;
        bool ok;
    };
    const Row rows[] = {{2, 1, true}, {1, 1, false}, {3, 1, false}, {2, 2, false}, {2, 0, false}};
    for (const Row& r : rows)
    {
        eSoundDSPReverb* reverb = Make<eSoundDSPReverb>(r.version * 10 + r.dspVersion);
        AudioFiles::Reverb stored;
        stored.version = r.version;
        stored.dspVersion = r.dspVersion;
        for (size_t i = 0; i < stored.params.size(); ++i)
            stored.params[i] = static_cast<float>(i) + 0.5f;
        EXPECT_EQ(ReadDSP(reverb, stored, AudioFiles::ReverbBlock), r.ok) << r.version << "/" << r.dspVersion;
        EXPECT_FLOAT_EQ(reverb->m_params[eSoundDSPReverb::kHFReference], r.ok ? 11.5f : 5000.0f);
        EXPECT_FLOAT_EQ(reverb->m_params[eSoundDSPReverb::kRoom], r.ok ? 0.5f : 0.0f);
    }
}

TEST_F(DSPReadTest, FiltersReadTheirFourFields)
{
    eSoundDSPFilter* filter = Make<eSoundDSPFilter>(1);
    AudioFiles::Filter stored;
    stored.param1 = 0.25f;
    stored.kind = 2;
    stored.param3 = 1200.0f;
    stored.param4 = 0.5f;
    ASSERT_TRUE(ReadDSP(filter, stored, AudioFiles::FilterBlock));
    EXPECT_FLOAT_EQ(filter->m_fParam1, 0.25f);
    EXPECT_EQ(filter->m_nParam2, 2);
    EXPECT_FLOAT_EQ(filter->m_fParam3, 1200.0f);
    EXPECT_FLOAT_EQ(filter->m_fParam4, 0.5f);

    stored.version = 2;
    stored.param1 = 9.0f;
    EXPECT_FALSE(ReadDSP(filter, stored, AudioFiles::FilterBlock));
    stored.version = 1;
    stored.dspVersion = 3;
    EXPECT_FALSE(ReadDSP(filter, stored, AudioFiles::FilterBlock));
    EXPECT_FLOAT_EQ(filter->m_fParam1, 0.25f);
}
} // namespace
