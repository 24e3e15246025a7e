// The engine configuration: every stored version of its block, the console
// block around it, rejected versions, the update rate's step and frame time,
// defaults and copies.
#include "engine/config/eConfigBase.h"

#include "core/cEndian.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/ObjectFileFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// Builds engine configuration blocks in memory, reads them back and compares the result with the
// values written or with the defaults. WriteConfigBlock lays out a Stored for one version, Open
// turns the bytes into a file, and a fresh configuration reads it. Junk words fill places whose
// content must not reach a field, and kMarker follows the outermost block, so reading it back
// shows where the reader stopped. A successful Read also changes static step values that outlive
// the configuration, so ConfigTest puts them back after a test.
constexpr uint32_t kJunk = 0xDEADBEEF;
constexpr uint32_t kMarker = 0x600DF00D;

// The values a test file stores, all unlike the defaults.
struct Stored
{
    // Neighbouring values differ, here and in the other groups of numbers, so a reader that swaps
    // two fields of the same type fails a comparison instead of passing by chance.
    int32_t poolSizes[3] = {0x11000, 0x12000, 0x13000};
    int32_t rate = 1;
    int32_t displayList = 0x700, skinCache = 0x800, reserved1 = 0x900, reserved2 = 0xA00;
    bool bReserved1 = true;
    int32_t resolution = 3;
    float safeX = 90.0f, safeY = 80.0f;
    int32_t imageFormat = 5;
    bool bReserved2 = true;
    bool virt[3] = {true, false, false};
    int32_t virtualW = 320, virtualH = 200;
    int32_t virtualResolution = 7; // 1280 x 720 in the older form
    float camera[5] = {6.5f, 60.0f, 0.5f, 500.0f, 2000.0f};
    int32_t maxDrawInfos = 1234, maxPrimaryCulls = 3;
    uint8_t stickDead = 30, buttonDead = 12;
    float pointerSpeed = 0.25f, lowBattery = 120.0f;
    int32_t streamers = 6, audioPool = 0x20000;
    uint32_t occlusionMask = 0x0F0F, doppler = 3;
    int32_t physicsBase = 0x90000, solver[3] = {100, 200, 300}, reserved3 = 0x50000, animPool = 0x9000;
    int32_t particles = 777, reserved4 = 513, decals = 50, decalTris = 600, trisPerDecal = 60, decalLife = 1200;
    int32_t reserved5 = 351;
    float r4 = 16.0f, r5 = 9.0f, r6 = 17.0f;
    // Two elements where the default list has three; lods has four and list2 has one. A reader
    // that keeps the default length is caught as well as one that keeps the default values.
    std::vector<float> list1 = {1.0f, 2.0f};
    float lodScale = 2.5f, lodMin = 3.5f;
    std::vector<float> lods = {10.0f, 20.0f, 30.0f, 40.0f};
    float fReserved1 = 0.5f, fReserved2 = 0.25f;
    bool bReserved3 = false;
    std::vector<float> list2 = {0.5f};
    int32_t navPool = 0x50000;
    uint32_t walkable = 0x3, collider = 0x4;
    float navProject = 3.0f, navPadding = 0.2f;
    int32_t bakeStatic = 5, bakeDynamic = 6;
    bool bReserved4 = true;
    float fReserved7 = 21.0f;
};

// An array is its element count as a 32-bit word, then the floats. An empty one is just the zero
// count, which the truncation test relies on when it patches that count.
void WriteArray(ObjectFileWriter& w, const std::vector<float>& values)
{
    w.U32(static_cast<uint32_t>(values.size()));
    for (float v : values)
        w.F32(v);
}

// The engine configuration's block of version v, as the tools store it.
void WriteConfigBlock(ObjectFileWriter& w, uint32_t v, const Stored& s)
{
    w.BeginBlock(v);
    // The tests of v follow the order of the fields in the block, not the order in which the
    // versions came, so a field added late can stand near the front. Moving a line changes the
    // layout of each version that stores it.
    if (v >= 21)
        w.S32(s.poolSizes[0]).S32(s.poolSizes[1]);
    if (v >= 36)
        w.S32(s.poolSizes[2]);
    w.S32(s.rate).S32(s.displayList).S32(s.skinCache);
    if (v >= 12)
    {
        w.S32(s.reserved1);
        if (v >= 28)
            w.S32(s.reserved2);
        // Versions 12 and 13 hold one more word here: the enclosing test has already ruled out
        // anything below 12.
        if (v <= 13)
            w.U32(kJunk);
    }
    w.Bool(s.bReserved1).S32(s.resolution).F32(s.safeX).F32(s.safeY);
    // Padding bytes of the older layouts: none below version 13, one from 13 to 19, two from 20 to
    // 26, none from 27 on. Reading one too few would shift every later field by a byte.
    if (v < 27)
    {
        if (v >= 13)
            w.U8(0xEE);
        if (v >= 20)
            w.U8(0xEE);
    }
    if (v >= 9)
        w.S32(s.imageFormat);
    if (v >= 38)
        w.Bool(s.bReserved2);
    if (v >= 6)
    {
        w.Bool(s.virt[0]).Bool(s.virt[1]).Bool(s.virt[2]);
        // From version 24 the size is stored as width and height. Versions 6 to 23 store one index
        // instead, so the field is four bytes shorter there and the reader has to turn 7 into 1280
        // x 720.
        if (v >= 24)
            w.S32(s.virtualW).S32(s.virtualH);
        else
            w.S32(s.virtualResolution);
    }
    for (float f : s.camera)
        w.F32(f);
    if (v >= 8)
        w.S32(s.maxDrawInfos).S32(s.maxPrimaryCulls);
    w.U8(s.stickDead).U8(s.buttonDead);
    if (v >= 6)
        w.F32(s.pointerSpeed);
    if (v >= 19)
        w.F32(s.lowBattery);
    // Version 1 stores nothing here and versions 2 to 6 three junk words. From 7 on the audio
    // fields start, with a junk word after the streamer count up to version 28.
    if (v >= 2 && v <= 6)
    {
        w.U32(kJunk).U32(kJunk).U32(kJunk);
    }
    else if (v >= 7)
    {
        w.S32(s.streamers);
        if (v <= 28)
            w.U32(kJunk);
        if (v >= 15)
            w.S32(s.audioPool).U32(s.occlusionMask);
        if (v >= 30)
            w.U32(s.doppler);
        // Both forms take 32 words, 128 bytes: version 8 holds junk and versions 9 to 28 hold
        // floats of -1. Version 7 has neither, and from 29 on they are gone.
        if (v == 8)
            for (int i = 0; i < 32; ++i)
                w.U32(kJunk);
        if (v >= 9 && v <= 28)
            for (int i = 0; i < 32; ++i)
                w.F32(-1.0f);
    }
    // Version 3 alone adds three words to the three that versions 2 to 6 already have, so it
    // carries six junk words in a row.
    if (v == 3)
        w.U32(kJunk).U32(kJunk).U32(kJunk);
    if (v >= 4)
        w.S32(s.physicsBase);
    if (v >= 37)
        w.S32(s.solver[0]).S32(s.solver[1]).S32(s.solver[2]);
    if (v >= 25)
        w.S32(s.reserved3);
    if (v >= 5)
        w.S32(s.animPool);
    if (v >= 10)
        w.S32(s.particles);
    if (v >= 11)
        w.S32(s.reserved4);
    if (v >= 16)
        w.S32(s.decals).S32(s.decalTris);
    if (v >= 31)
        w.S32(s.trisPerDecal).S32(s.decalLife);
    if (v >= 17)
    {
        w.S32(s.reserved5).F32(s.r4).F32(s.r5).F32(s.r6);
        WriteArray(w, s.list1);
        w.F32(s.lodScale).F32(s.lodMin);
        WriteArray(w, s.lods);
    }
    if (v >= 22)
        w.F32(s.fReserved1).F32(s.fReserved2);
    if (v >= 32)
    {
        w.Bool(s.bReserved3);
        WriteArray(w, s.list2);
    }
    if (v >= 33)
        w.S32(s.navPool).U32(s.walkable).U32(s.collider).F32(s.navProject).F32(s.navPadding);
    if (v >= 34)
        w.S32(s.bakeStatic).S32(s.bakeDynamic);
    if (v >= 35)
        w.Bool(s.bReserved4);
    if (v >= 39)
        w.F32(s.fReserved7);
    w.EndBlock();
}

// A copy in a standard vector, so that lengths and elements are compared by one EXPECT_EQ. With
// size 0 both ends are the same pointer and the result is empty.
std::vector<float> Values(const cArray<float>& a)
{
    return std::vector<float>(a.GetData(), a.GetData() + a.GetSize());
}

class ConfigTest : public ObjectFileFixture
{
protected:
    // The step and the frame time are static, so a test that reads a configuration with rate 1
    // would leave 10 ticks behind. Later tests expect 20 where Reset must not have run.
    void TearDown() override
    {
        eConfigBase::s_updateTime = cTimeValue(20);
        eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    }
};

// Every version from 1 to 39: the fields the version stores take the stored
// values, the others keep their defaults or take the values older versions
// imply, and the reader ends exactly at the end of the block.
TEST_F(ConfigTest, EveryVersionReadsItsFieldsAndFillsTheRest)
{
    const Stored s;
    for (uint32_t v = 1; v <= 39; ++v)
    {
        ObjectFileWriter w;
        WriteConfigBlock(w, v, s);
        w.U32(kMarker);
        auto file = Open(w);
        // An untouched configuration supplies the fallback where construction and an old block
        // agree. Where an old version implies a value of its own, the calls below give that value
        // as a literal.
        eConfigBase defaults;
        eConfigBase c;
        // An assertion, because after a failed Read the comparisons below would only repeat the
        // failure for dozens of fields.
        ASSERT_TRUE(c.Read(*file, nullptr)) << "version " << v;
        EXPECT_EQ(ReadMarker(*file), kMarker) << "version " << v << " read past or short of its block";

        // Field by field: value when stored (version >= first), else the
        // default.
        auto expect = [&](const char* name, uint32_t first, auto got, auto stored, auto fallback) {
            // The comparisons are not fatal, so one wrong field still lets the rest of the version
            // be checked. For example, the geom pool has first = 36: version 35 must give the
            // default, version 36 the stored 0x13000.
            if (v >= first)
                EXPECT_EQ(got, stored) << name << " in version " << v;
            else
                EXPECT_EQ(got, fallback) << name << " in version " << v;
        };
        expect("renderer pool", 21, c.m_nRendererConfigMemPoolSize, s.poolSizes[0], defaults.m_nRendererConfigMemPoolSize);
        expect("renderer video pool", 21, c.m_nRendererConfigVideoMemPoolSize, s.poolSizes[1], defaults.m_nRendererConfigVideoMemPoolSize);
        expect("geom pool", 36, c.m_nGeomMemPoolSize, s.poolSizes[2], defaults.m_nGeomMemPoolSize);
        // With first = 1 the fallback is never used, since the loop starts at version 1; the 0
        // just fills the parameter.
        expect("update rate", 1, static_cast<int32_t>(c.m_eUpdateRate), s.rate, 0);
        expect("display list", 1, c.m_nDisplayListSize, s.displayList, 0);
        expect("skin cache", 1, c.m_nSkinnedVertexCacheSize, s.skinCache, 0);
        expect("reserved 1", 12, c.m_nReserved1, s.reserved1, defaults.m_nReserved1);
        expect("reserved 2", 28, c.m_nReserved2, s.reserved2, defaults.m_nReserved2);
        expect("resolution", 1, static_cast<int32_t>(c.m_eResolution), s.resolution, 0);
        // The safe frame is in the block of every version, yet it counts from 23 on. Version 22
        // stores 90 and 80, and the reader must consume them and still end with 85 and 85.
        expect("safe x", 23, c.m_vSafeFrame.x, s.safeX, 85.0f);
        expect("safe y", 23, c.m_vSafeFrame.y, s.safeY, 85.0f);
        expect("image format", 9, static_cast<int32_t>(c.m_eImageFileFormat), s.imageFormat, 1);
        expect("bool reserved 2", 38, c.m_bReserved2, s.bReserved2, false);
        expect("virtual resolution", 6, c.m_bUseVirtualResolution, s.virt[0], defaults.m_bUseVirtualResolution);
        expect("keeps aspect", 6, c.m_bVirtualResolutionKeepsAspect, s.virt[1], defaults.m_bVirtualResolutionKeepsAspect);
        expect("screen rect", 6, c.m_bScreenRectIsVirtualResolution, s.virt[2], defaults.m_bScreenRectIsVirtualResolution);
        // Three sources for one size: the stored pair 320 x 200 from version 24, the index 7
        // looked up as 1280 x 720 from 6 to 23, and the default 640 x 480 below 6.
        if (v >= 24)
        {
            EXPECT_EQ(c.m_nVirtualWidth, s.virtualW) << v;
            EXPECT_EQ(c.m_nVirtualHeight, s.virtualH) << v;
        }
        else if (v >= 6)
        {
            EXPECT_EQ(c.m_nVirtualWidth, 1280) << v;
            EXPECT_EQ(c.m_nVirtualHeight, 720) << v;
        }
        else
        {
            EXPECT_EQ(c.m_nVirtualWidth, 640) << v;
            EXPECT_EQ(c.m_nVirtualHeight, 480) << v;
        }
        // Every version stores the five camera floats and the two dead zones, so these are
        // compared directly, without a fallback.
        EXPECT_EQ(c.m_fReserved3, s.camera[0]) << v;
        EXPECT_EQ(c.m_fCameraFOV, s.camera[1]) << v;
        EXPECT_EQ(c.m_fCameraFarAlternate, s.camera[4]) << v;
        expect("draw infos", 8, c.m_nMaxDrawInfos, s.maxDrawInfos, 5000);
        expect("primary culls", 8, c.m_nMaxPrimaryCulls, s.maxPrimaryCulls, 2);
        EXPECT_EQ(c.m_nStickDeadZone, s.stickDead) << v;
        EXPECT_EQ(c.m_nButtonDeadZone, s.buttonDead) << v;
        expect("pointer speed", 6, c.m_fSimulatedPointerSpeed, s.pointerSpeed, defaults.m_fSimulatedPointerSpeed);
        expect("low battery", 19, c.m_fLowBatteryWarningTime, s.lowBattery, defaults.m_fLowBatteryWarningTime);
        expect("streamers", 7, c.m_nAudioStreamerCount, s.streamers, 4);
        expect("audio pool", 15, c.m_nAudioMemPoolSize, s.audioPool, defaults.m_nAudioMemPoolSize);
        expect("occlusion mask", 15, static_cast<uint32_t>(c.m_nSoundOcclusionBitmask), s.occlusionMask, 0u);
        expect("doppler", 30, static_cast<uint32_t>(c.m_eAudioDopplerPref), s.doppler, 0u);
        expect("physics base", 4, c.m_nPhysicsMemPoolBaseSize, s.physicsBase, defaults.m_nPhysicsMemPoolBaseSize);
        expect("solver rows", 37, c.m_nMaxSolverRows, s.solver[0], 5000);
        expect("solver islands", 37, c.m_nMaxSolverIslands, s.solver[2], 1000);
        expect("reserved 3", 25, c.m_nReserved3, s.reserved3, defaults.m_nReserved3);
        expect("animation pool", 5, c.m_nAnimationMemPoolSize, s.animPool, defaults.m_nAnimationMemPoolSize);
        expect("particles", 10, c.m_nMaxParticles, s.particles, 10000);
        expect("reserved 4", 11, c.m_nReserved4, s.reserved4, 512);
        expect("decals", 16, c.m_nMaxDecals, s.decals, 100);
        expect("decal triangles", 16, c.m_nMaxDecalTriangles, s.decalTris, 4000);
        expect("triangles per decal", 31, c.m_nMaxTrianglesPerDecal, s.trisPerDecal, 100);
        expect("decal life", 31, static_cast<int>(c.m_maxDecalLife), s.decalLife, 18000);
        expect("reserved 5", 17, c.m_nReserved5, s.reserved5, 350);
        expect("lod min", 17, c.m_fLodMinDistance, s.lodMin, 1.0f);
        // The scale is written from version 17 but taken from 26. Versions 17 to 25 store 2.5 and
        // must still give 1.0, while the minimum distance beside it is taken from 17 on.
        expect("lod scale", 26, c.m_fLodDistanceScale, s.lodScale, 1.0f);
        // The fallback lists are spelled out as vectors because a bare braced list cannot deduce
        // an auto parameter.
        expect("list 1", 17, Values(c.m_reservedList1), s.list1, (std::vector<float>{75.0f, 50.0f, 25.0f}));
        // These three distances come from Read, not from construction: a new configuration has an
        // empty array, as the defaults test shows.
        expect("lod distances", 17, Values(c.m_lodDistances), s.lods, (std::vector<float>{2.0f, 4.0f, 9.0f}));
        expect("float reserved 1", 22, c.m_fReserved1, s.fReserved1, 0.1f);
        expect("bool reserved 3", 32, c.m_bReserved3, s.bReserved3, true);
        expect("list 2", 32, Values(c.m_reservedList2), s.list2, (std::vector<float>{0.01f, 0.018f, 0.035f}));
        expect("nav pool", 33, c.m_nNavMeshMemPoolSize, s.navPool, 0x40000);
        expect("nav collider", 33, static_cast<uint32_t>(c.m_nNavMeshColliderMask), s.collider, 0u);
        expect("nav padding", 33, c.m_fNavMeshPadding, s.navPadding, 0.1f);
        expect("static bake", 34, c.m_eStaticMeshBakeMode, s.bakeStatic, 2);
        expect("dynamic bake", 34, c.m_eDynamicMeshBakeMode, s.bakeDynamic, 1);
        expect("bool reserved 4", 35, c.m_bReserved4, s.bReserved4, false);
        expect("float reserved 7", 39, c.m_fReserved7, s.fReserved7, 15.0f);
        // Read ends with Reset: the stored rate 1 set the step.
        EXPECT_EQ(static_cast<int>(eConfigBase::GetUpdateTime()), 10) << v;
        // Back to 20 before the next version. Otherwise the 10 left by this pass would satisfy the
        // check even if the next Read never called Reset.
        eConfigBase::s_updateTime = cTimeValue(20);
    }
}

TEST_F(ConfigTest, UnknownVersionsAreSkippedWholeAndChangeNothing)
{
    Stored s;
    for (uint32_t v : {0u, 40u, 1000u})
    {
        ObjectFileWriter w;
        // Version 0 would make the writer leave out most fields, so version 39 is written and
        // patched afterwards. Versions 40 and 1000 pass the same tests of v as 39, so their blocks
        // differ from it in the version number alone.
        WriteConfigBlock(w, v == 0 ? 39 : v, s);
        std::vector<uint8_t> bytes = w.Bytes();
        if (v == 0)
        {
            // The same block with version 0.
            bytes[8 + 8 + 3] = 0;
        }
        // The finished bytes are copied as they are and the marker is put right behind them. A
        // reader that gives up at the version must still move to the end of the block to find it.
        ObjectFileWriter patched = ObjectFileWriter::Raw();
        patched.Bytes(bytes.data(), bytes.size()).U32(kMarker);
        auto file = Open(patched);
        eConfigBase c;
        EXPECT_FALSE(c.Read(*file, nullptr)) << v;
        EXPECT_EQ(ReadMarker(*file), kMarker) << v;
        // The block holds rate 1 and display list 0x700, so the default rate and 0x6000 show that
        // nothing was taken from it.
        EXPECT_EQ(c.m_eUpdateRate, eConfigBase::kUpdateRate30) << v;
        EXPECT_EQ(c.m_nDisplayListSize, 0x6000) << v;
        EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 20) << "Reset is not called";
    }
}

TEST_F(ConfigTest, ConsoleBlockWrapsTheEngineBlock)
{
    const Stored s;
    struct Case
    {
        uint32_t version;
        bool ok;
    };
    // Version 1 of the outer block is accepted and version 2 refused. The inner block is a good
    // version 39 both times, so the outer version alone decides the result.
    for (const Case& c : {Case{1, true}, Case{2, false}})
    {
        ObjectFileWriter w;
        w.BeginBlock(c.version);
        WriteConfigBlock(w, 39, s);
        w.Bool(true).S32(4).Bool(true);
        w.EndBlock();
        w.U32(kMarker);
        auto file = Open(w);
        eConfigWii config;
        EXPECT_EQ(eConfigWii::Get(), &config);
        EXPECT_EQ(config.Read(*file, nullptr), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.version;
        EXPECT_EQ(config.m_bClassicControllerSupport, c.ok);
        EXPECT_EQ(config.m_nMaxControllers, c.ok ? 4 : 1);
        EXPECT_EQ(config.m_bCropWideMovies, c.ok);
        // With the outer block refused, even the engine fields inside it stay at their defaults:
        // 0x6000, not the stored 0x700.
        EXPECT_EQ(config.m_nDisplayListSize, c.ok ? s.displayList : 0x6000);
    }
    // A broken engine block inside fails the console block too.
    ObjectFileWriter w;
    // The outer version is good and the inner one unknown. The fields after the inner block are
    // well formed, but the 4 must not be taken, and the reader still has to leave the outer block
    // at its end.
    w.BeginBlock(1);
    w.BeginBlock(40).U32(1).EndBlock();
    w.Bool(true).S32(4).Bool(true);
    w.EndBlock();
    w.U32(kMarker);
    auto file = Open(w);
    eConfigWii config;
    EXPECT_FALSE(config.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(config.m_nMaxControllers, 1);
}

TEST_F(ConfigTest, TruncatedBlockFailsWithoutReadingPastIt)
{
    // A float array whose count is far beyond what the block holds.
    ObjectFileWriter w;
    Stored s;
    // An empty array makes the writer store a count of zero with no floats behind it, so the
    // patched count promises data that is not there.
    s.lods.clear();
    WriteConfigBlock(w, 39, s);
    std::vector<uint8_t> bytes = w.Bytes();
    // The lod array's count follows lodScale and lodMin; find its zero count
    // after the first array (count 2, 1.0, 2.0).
    const uint8_t list1[] = {0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(list1), std::end(list1));
    ASSERT_NE(at, bytes.end());
    // Offset of the count's first byte: the match, plus 12 bytes of the first array, plus 8 for
    // the two floats between the arrays.
    const size_t count = static_cast<size_t>(at - bytes.begin()) + sizeof list1 + 8;
    // The first byte is the highest, so the count becomes 268,435,456, or 1 GiB of floats. The
    // reader has to refuse it against what is left in the block.
    bytes[count] = 0x10; // 0x10000000 floats
    ObjectFileWriter patched = ObjectFileWriter::Raw();
    patched.Bytes(bytes.data(), bytes.size()).U32(kMarker);
    auto file = Open(patched);
    eConfigBase c;
    EXPECT_FALSE(c.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    // The array stays empty, and the step stays at 20 although the block stores rate 1: a Read
    // that fails midway does not reach Reset.
    EXPECT_EQ(c.m_lodDistances.GetSize(), 0);
    EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 20);
}

TEST_F(ConfigTest, UpdateRateSetsStepAndFrameTime)
{
    struct Case
    {
        int rate;
        int ticks;
        double frameTime;
    };
    // Rate 1 stands between two rates of 20 ticks, so both the change and the way back are seen.
    // The last row shows that -1, which is no valid rate, gives the same step as 0 and 2.
    const Case cases[] = {{0, 20, 0.033366700033366704}, {1, 10, 0.016683350016683352}, {2, 20, 0.033366700033366704},
                          {-1, 20, 0.033366700033366704}};
    eConfigBase c;
    for (const Case& k : cases)
    {
        c.m_eUpdateRate = static_cast<eConfigBase::eUpdateRate>(k.rate);
        c.Reset(nullptr, false);
        EXPECT_EQ(static_cast<int>(eConfigBase::GetUpdateTime()), k.ticks) << k.rate;
        // Compared exactly, so a change in how the frame time is computed fails here even if it
        // moves the last bit.
        EXPECT_EQ(eConfigBase::s_fMaxFrameTime, k.frameTime) << k.rate;
    }
}

TEST_F(ConfigTest, DefaultsAndDerivedValues)
{
    // Holds only while no configuration is alive. Construction sets the instance and destruction
    // clears it, which the inner scope and the checks after it show.
    EXPECT_EQ(eConfigBase::s_pInstance, nullptr);
    {
        eConfigWii c;
        EXPECT_EQ(eConfigBase::s_pInstance, &c);
        EXPECT_EQ(c.m_eResolution, eConfigBase::kRes640x480);
        EXPECT_EQ(c.m_nVirtualWidth, 640);
        EXPECT_EQ(c.m_nVirtualHeight, 480);
        EXPECT_EQ(c.m_vSafeFrame, mVec2(85.0f, 85.0f));
        EXPECT_EQ(c.m_lodDistances.GetSize(), 0);
        EXPECT_EQ(c.GetPhysicsMemPoolSize(), 2012288);
        EXPECT_EQ(c.GetAudioFrequency(true), 32000);
        EXPECT_STREQ(eConfigBase::GetImageFileFormatName(), "???");
        EXPECT_EQ(c.m_nMaxControllers, 1);
        // Pairs of code and bytes per second. Codes 1 to 5 have values of their own; 0 and 9 lie
        // outside them and share 88200.
        const int rates[][2] = {{1, 12000}, {2, 19000}, {3, 20672}, {4, 25296}, {5, 25200}, {0, 88200}, {9, 88200}};
        for (const auto& r : rates)
            EXPECT_EQ(c.GetAudioBytesPerSecond(static_cast<unsigned>(r[0])), r[1]) << r[0];
    }
    EXPECT_EQ(eConfigBase::s_pInstance, nullptr);
    EXPECT_EQ(eConfigWii::Get(), nullptr);
    {
        // A plain engine configuration is alive here, but the console getter must not hand it out
        // as the derived type, whose fields it lacks.
        eConfigBase plain;
        EXPECT_EQ(eConfigWii::Get(), nullptr) << "no console fields to give";
    }
    EXPECT_EQ(eGetPlatformDefaultSafeFrame(5), mVec2(99.0f, 99.0f));
    EXPECT_EQ(eGetPlatformDefaultSafeFrame(3), mVec2(85.0f, 85.0f));
    int32_t w = 0;
    int32_t h = 0;
    eConfigBase::GetResolution(eConfigBase::kRes1280x720, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The width still holds 1280 from the call before, so this check depends on that order: an
    // index outside the table must leave the outputs alone.
    eConfigBase::GetResolution(static_cast<eConfigBase::eResolution>(11), &w, &h);
    EXPECT_EQ(w, 1280) << "outside the table: unchanged";

    // Types are looked up by number, so these two ids have to stay as registered. The null checks
    // come first because the lines below go through the pointers.
    const cType* base = cType::GetTypeFromId(0x28B);
    const cType* wii = cType::GetTypeFromId(6);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(wii, nullptr);
    EXPECT_STREQ(base->GetDisplayName(), "Engine Config");
    EXPECT_STREQ(wii->GetDisplayName(), "Engine Config (wii)");
    EXPECT_EQ(wii->GetParent(), base);
    EXPECT_EQ(base->GetParent(), cBase::Type());
}

TEST_F(ConfigTest, CopyTakesEveryFieldAndDeepArrays)
{
    eConfigWii source;
    source.m_nMaxDrawInfos = 99;
    // Two different components, so a copy that used one for both would be seen.
    source.m_vSafeFrame = mVec2(70.0f, 71.0f);
    source.m_lodDistances.SetSize(2, 5.0f);
    source.m_nMaxControllers = 4;
    eConfigWii copy;
    copy.AssignCopy(&source);
    EXPECT_EQ(copy.m_nMaxDrawInfos, 99);
    EXPECT_EQ(copy.m_vSafeFrame, mVec2(70.0f, 71.0f));
    EXPECT_EQ(copy.m_nMaxControllers, 4);
    ASSERT_EQ(copy.m_lodDistances.GetSize(), 2);
    // The buffers must differ: a shared one would let a change in one configuration show up in the
    // other.
    EXPECT_NE(copy.m_lodDistances.GetData(), source.m_lodDistances.GetData());
    EXPECT_EQ(copy.m_lodDistances[1], 5.0f);
    // A plain engine configuration takes the engine fields only.
    eConfigBase plain;
    // The source is the derived type and the target the base, so the copy has to work on the
    // fields the two have in common.
    plain.AssignCopy(&source);
    EXPECT_EQ(plain.m_nMaxDrawInfos, 99);
}
} // namespace
