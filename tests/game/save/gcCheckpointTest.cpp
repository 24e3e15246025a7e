// Checkpoints: capture into a buffer and restore on the same map or across
// maps, refusals, and checkpoints that do not fit the running game; a
// restore on the same map clears the world's decals.
#include "core/cFile.h"
#include "core/cGroup.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/collision/eMeshShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/effects/eParticleBin.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/net/gcNetGame.h"
#include "game/ref/gcTableColumn.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcConfig.h"
#include "game/save/gcProfile.h"
#include "game/save/gcSaveGameHeader.h"
#include "game/script/gcExternalVariable.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSReport.h"
#include "sdk/vi/VIHost.h"
#include "tests/engine/effects/EffectsPoolFixture.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/CameraScene.h"
#include "tests/support/DecalMeshFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProfileFileScene.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestDecalSystem.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gcCheckpointTestNs
{
const cGUID kMapA(0xC4EC, 1);
const cGUID kMapB(0xC4EC, 2);

class CheckpointTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        m_savedStep = eConfigBase::s_updateTime;
        m_savedScale = gcConfig::s_fUpdateTimeScale;
        m_game = MakeGame();
        gcGameSettings& settings = m_game->GetSettings();
        settings.SetNumCaptureBuffers(2);
        m_scene = std::make_unique<ProfileFileScene>(&settings);
        // The scene's two tables are the save-game tables as well.
        const_cast<cArray<cHandleT<gcTableTemplate>>&>(settings.GetSaveGameTables()) = settings.GetProfileTables();
        ASSERT_GE(settings.GetCaptureBuffer(1)->GetSize(), static_cast<int>(settings.GetCheckpointSize()));
        cGroup* variables = m_game->FindGroup(gcExternalVariable::Type());
        ASSERT_NE(variables, nullptr);
        for (int i = 0; i < 2; ++i)
        {
            m_variables[i] = static_cast<gcExternalVariable*>(
                variables->CreateObject(gcExternalVariable::Type(), cGUID(0xE7, i + 1), &m_pool, false, false));
            ASSERT_NE(m_variables[i], nullptr);
        }
        NewMap(kMapA);
        cTestRecordAction::ClearLog();
        OSHostClearReports();
    }

    void TearDown() override
    {
        eConfigBase::s_updateTime = m_savedStep;
        gcConfig::SetUpdateTimeScale(m_savedScale);
        gcEvent::s_nEnableEvents = 1;
        m_scene.reset();
        GamePhaseFixture::TearDown();
    }

    // A running map with the GUID in place of the present one.
    void NewMap(const cGUID& guid)
    {
        delete gcMap::s_pMap;
        m_map = cPoolNew<gcMap>(&m_pool, m_game, gcConfig::kRegionPreset0);
        m_map->SetGUID(guid);
        m_map->Reset(&m_pool, false);
        m_map->SetMapFlags(gcMap::kFlagRunning);
    }

    gcGameSettings& Settings() { return m_game->GetSettings(); }
    float& SaveGameValue() { return m_scene->profile->GetSaveGameFloatVariables()[0][0]; }
    gcTableColumn& FloatCell() { return *m_scene->tables[1]->GetColumn(0); }

    // The state the tests capture; Scramble changes all of it.
    void SetState(float value)
    {
        SaveGameValue() = value;
        FloatCell().Set(1, value * 2.0f);
        m_variables[0]->SetValue(value + 0.5f);
        m_variables[1]->SetValue(-value);
    }
    void ExpectState(float value)
    {
        EXPECT_EQ(SaveGameValue(), value);
        EXPECT_EQ(FloatCell().Get(1), value * 2.0f);
        EXPECT_EQ(m_variables[0]->GetValue(), value + 0.5f);
        EXPECT_EQ(m_variables[1]->GetValue(), -value);
    }

    // A request, then the frame's call.
    void CaptureNow(int buffer)
    {
        Settings().Capture(buffer);
        Settings().Capture();
    }
    void RestoreNow(int buffer)
    {
        Settings().Restore(buffer);
        Settings().Restore();
    }
    void OnEvent(gcGame::gcGameEvent event, gcAction* action)
    {
        ScriptBuild::Append(m_game->GetEvent(event).GetActions(), {action});
    }
    static bool Reported(const std::string& line)
    {
        const std::vector<std::string> lines = OSHostGetReports();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<uint8_t> Buffer(int i)
    {
        const cArray<uint8_t>& b = *Settings().GetCaptureBuffer(i);
        return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
    }

    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    std::unique_ptr<ProfileFileScene> m_scene;
    gcExternalVariable* m_variables[2] = {};
    cTimeValue m_savedStep;
    float m_savedScale = 1.0f;
};

// The checkpoint fixture with the world's decal system: an effects pool, a
// floor in a physics world to project onto and sprites, each of which gets
// a list of its own.
class CheckpointDecalTest : public EffectsPoolFixtureT<CheckpointTest>
{
protected:
    static constexpr int kPoolDecals = 40;
    static constexpr int kPoolTris = 2000;
    static constexpr int kSprites = 3;

    void SetUp() override
    {
        EffectsPoolFixtureT<CheckpointTest>::SetUp();
        ASSERT_TRUE(Build(0, kPoolDecals, kPoolTris));
        m_physics = std::make_unique<CameraScene>();
        ASSERT_TRUE(m_physics->Ok());
        // Eight by eight cells of 1 about the origin, facing up.
        m_disc.Write("floor.obj", DecalMesh::File(DecalMesh::Dense(8, 1.0f)));
        m_floor = std::make_unique<eMeshShape>();
        cFile file;
        ASSERT_TRUE(file.Open("floor.obj"));
        ASSERT_TRUE(m_floor->Read(file, &m_pool));
        file.Close(false);
        m_physics->AddStatic(m_floor.get());
        m_decals = std::make_unique<TestDecalSystem>(&m_pool);
        uint32_t guids = 0;
        for (eSpriteSimple*& sprite : m_sprites)
        {
            sprite = MakeDecalSprite(m_objects, m_objects.Pool(), [&guids] { return cGUID(0xC4ED, ++guids); });
            ASSERT_NE(sprite, nullptr);
        }
    }
    void TearDown() override
    {
        // The decals go before the floor they lie on, the floor before the
        // effects pool.
        m_decals.reset();
        m_physics.reset();
        m_floor.reset();
        EffectsPoolFixtureT<CheckpointTest>::TearDown();
    }

    eDecalSystem& Decals() { return m_decals->Decals(); }

    // Two decals of each sprite projected down onto the floor.
    void SpawnOnTheFloor()
    {
        for (int i = 0; i < kSprites; ++i)
            for (int k = 0; k < 2; ++k)
            {
                const mOCS down(mVec3(i - 1.5f, k - 0.5f, 0.25f),
                                mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0)));
                Decals().SpawnDecal(0xFFFFFFFF, down, 0.5f, false, 0.0f, cTimeValue(0), cTimeValue(0),
                                    cHandleT<eSprite>(m_sprites[i]), false, eDecalSystem::kKindStatic);
            }
    }
    // The lists that hold decals.
    int ListsInUse()
    {
        int used = 0;
        for (int i = 0; i < eDecalSystem::kNumLists; ++i)
            used += Decals().GetList(i).m_pFirst != nullptr;
        return used;
    }
    static int FreeDecals()
    {
        return static_cast<int>(FreeRing(eParticleBin::Get()->GetFreeDecals(), kPoolDecals + 1).size());
    }
    static int FreeTris()
    {
        return static_cast<int>(FreeRing(eParticleBin::Get()->GetFreeTris(), kPoolTris + 1).size());
    }

    // The sprites and their materials.
    cTestFactory m_objects;
    std::unique_ptr<eMeshShape> m_floor;
    std::unique_ptr<CameraScene> m_physics;
    std::unique_ptr<TestDecalSystem> m_decals;
    eSpriteSimple* m_sprites[kSprites] = {};
};

TEST_F(CheckpointTest, ACaptureRestoresOnTheSameMap)
{
    struct Case
    {
        float scale;
        int step;
        int scaled;
    };
    // The scaled step is rounded half away from zero.
    const Case cases[] = {{0.5f, 20, 10}, {1.25f, 10, 13}};
    OnEvent(gcGame::kOnGameSaved, ScriptBuild::Record(&m_pool, gcGame::kOnGameSaved));
    OnEvent(gcGame::kOnGameRestored, ScriptBuild::Record(&m_pool, gcGame::kOnGameRestored));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        cTestRecordAction::ClearLog();
        OSHostClearReports();
        eConfigBase::s_updateTime = c.step;
        gcConfig::SetUpdateTimeScale(c.scale);
        SetState(3.0f);
        const std::vector<uint8_t> untouched = Buffer(0);
        CaptureNow(1);
        EXPECT_TRUE(Settings().HasCapture(1));
        EXPECT_FALSE(Settings().HasCapture(0));
        EXPECT_EQ(Buffer(0), untouched);
        EXPECT_EQ(Settings().GetRequestFlags() & gcGameSettings::kRequestCapture, 0u);
        EXPECT_EQ(cTestRecordAction::LogTags(), "14");

        gcConfig::SetUpdateTimeScale(1.0f);
        SetState(-7.0f);
        RestoreNow(1);
        EXPECT_EQ(gcConfig::s_fUpdateTimeScale, c.scale);
        EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), c.scaled);
        ExpectState(3.0f);
        EXPECT_EQ(cTestRecordAction::LogTags(), "14 15") << "each fired once";
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
        EXPECT_EQ(Settings().GetRequestFlags(), 0u);
        EXPECT_FALSE(m_map->IsExiting());
        EXPECT_TRUE(Reported("checkpoint: restored buffer 1"));
    }
}

// Restoring a checkpoint on the running map takes every decal out of the
// world, whatever its sprite, and gives its records back to the effects
// pool; a restore that is refused leaves them.
TEST_F(CheckpointDecalTest, ARestoreOnTheSameMapDestroysEveryDecal)
{
    SetState(3.0f);
    CaptureNow(1);
    ASSERT_TRUE(Settings().HasCapture(1));
    const std::vector<uint8_t> good = Buffer(1);

    SpawnOnTheFloor();
    ASSERT_EQ(ListsInUse(), kSprites);
    const int made = Decals().GetDecalCount();
    ASSERT_GE(made, 2 * kSprites);
    ASSERT_EQ(FreeDecals(), kPoolDecals - made);
    ASSERT_LT(FreeTris(), kPoolTris);

    // Cut below its header, the checkpoint is refused: nothing changes.
    cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(1);
    buffer.SetSize(static_cast<int>(gcSaveGameHeader::kStoredSize) - 1);
    SetState(-7.0f);
    RestoreNow(1);
    ExpectState(-7.0f);
    EXPECT_EQ(Decals().GetDecalCount(), made);
    EXPECT_EQ(ListsInUse(), kSprites);

    buffer.SetSize(static_cast<int>(good.size()));
    std::memcpy(buffer.GetData(), good.data(), good.size());
    RestoreNow(1);
    ExpectState(3.0f);
    EXPECT_TRUE(Reported("checkpoint: restored buffer 1"));
    EXPECT_EQ(Decals().GetDecalCount(), 0);
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
    {
        SCOPED_TRACE(i);
        const eDecalList& list = Decals().GetList(i);
        EXPECT_EQ(list.m_pFirst, nullptr);
        EXPECT_EQ(list.m_nCount, 0);
        EXPECT_TRUE(list.IsFree()) << "the sprite's list is given up";
    }
    EXPECT_EQ(FreeDecals(), kPoolDecals);
    EXPECT_EQ(FreeTris(), kPoolTris);

    // The world takes decals again after the restore.
    SpawnOnTheFloor();
    EXPECT_EQ(Decals().GetDecalCount(), made);
}

// What the screen shows while a checkpoint is restored, when the game has no
// restore dialog: a restore on the running map draws the full-screen
// interface twice (with no dialog, two cleared pictures) before it rebuilds
// the game and flushes the video output after (two empty pictures). A
// picture is shown at the flip after the one that drew it, so between the
// picture on screen when the restore begins and the one the next frame
// shows, four black pictures come; a restore that crosses to another map, or
// one that is refused, shows none.
TEST_F(CheckpointTest, ARestoreOnTheRunningMapShowsFourBlackPictures)
{
    struct Case
    {
        const char* what;
        cGUID running;
        bool valid;
        size_t black;
    };
    const Case cases[] = {
        {"the same map", kMapA, true, 4},
        {"another map", kMapB, true, 0},
        {"a checkpoint cut below its header", kMapA, false, 0},
    };
    // A frame of the game loop (it draws nothing here).
    const auto frame = [] {
        eDrawContext dc;
        ASSERT_TRUE(dc.BeginFrame());
        dc.EndFrame();
        eVideo::Flip();
    };
    SetState(3.0f);
    CaptureNow(1);
    ASSERT_TRUE(Settings().HasCapture(1));
    const std::vector<uint8_t> good = Buffer(1);
    ASSERT_FALSE(m_game->GetRestoreDialog().Get()) << "the game has no restore dialog";
    GXHostSetRasterize(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewMap(c.running);
        cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(1);
        buffer.SetSize(c.valid ? static_cast<int>(good.size()) : static_cast<int>(gcSaveGameHeader::kStoredSize) - 1);
        if (c.valid)
            std::memcpy(buffer.GetData(), good.data(), good.size());

        const std::string folder = MakeTempFolder("restore");
        ASSERT_FALSE(folder.empty());
        frame();
        ASSERT_TRUE(VIHostSetCapture(folder.c_str(), 1));
        RestoreNow(1);
        frame();
        VIHostSetCapture(nullptr, 1);

        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names.size(), 1 + c.black) << "the picture before the restore and the black ones";
        for (size_t i = 1; i < names.size(); ++i)
        {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> rgb = ReadPngRgb(names[i], &width, &height);
            ASSERT_EQ(width, 640u) << names[i];
            ASSERT_EQ(height, 480u) << names[i];
            EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 0; }))
                << "picture " << i << " is not entirely black";
        }
        std::filesystem::remove_all(folder);
    }
    GXHostSetRasterize(false);
}

TEST_F(CheckpointTest, CapturesAreRefusedOrKeepTheOldCheckpoint)
{
    // A handler of "OnGameCanSave" that leaves 0.0 refuses; one answering
    // 1.0 lets the capture go on.
    OnEvent(gcGame::kOnGameSaved, ScriptBuild::Record(&m_pool, gcGame::kOnGameSaved));
    gcAction* answer = ScriptBuild::Return(&m_pool, 0.0f);
    OnEvent(gcGame::kOnGameCanSave, answer);
    CaptureNow(1);
    EXPECT_FALSE(Settings().HasCapture(1));
    EXPECT_EQ(Settings().GetRequestFlags(), 0u) << "the refused request is dropped";
    EXPECT_EQ(cTestRecordAction::LogTags(), "");
    EXPECT_TRUE(Reported("checkpoint: buffer 1 refused: the game cannot save now"));
    static_cast<cTestReturnAction*>(answer)->value = 1.0f;
    SetState(2.0f);
    CaptureNow(1);
    ASSERT_TRUE(Settings().HasCapture(1));
    EXPECT_EQ(cTestRecordAction::LogTags(), "14");

    // A state larger than the checkpoint: the buffer keeps the old one.
    const std::vector<uint8_t> before = Buffer(1);
    gcTableColumn& bytes = *m_scene->tables[0]->GetColumn(2);
    // Every byte cell 0xAB takes 9 bits: more rows than the checkpoint has
    // bytes cannot fit.
    const int rows = static_cast<int>(Settings().GetCheckpointSize());
    bytes.SetSize(rows);
    for (int row = 0; row < rows; ++row)
        bytes.Set(row, 171.0f);
    CaptureNow(1);
    EXPECT_TRUE(Settings().HasCapture(1));
    EXPECT_EQ(Buffer(1), before);
    EXPECT_EQ(cTestRecordAction::LogTags(), "14") << "no second OnGameSaved";
    bytes.SetSize(2);
    SetState(9.0f);
    RestoreNow(1);
    ExpectState(2.0f);

    // Requests that name no buffer, or a buffer never captured, do nothing.
    for (int i : {-1, 2, 1000})
    {
        Settings().Capture(i);
        Settings().Restore(i);
        EXPECT_EQ(Settings().GetRequestFlags(), 0u) << i;
    }
    Settings().Restore(0);
    EXPECT_EQ(Settings().GetRequestFlags(), 0u);
    Settings().Restore();
    ExpectState(2.0f);
}

TEST_F(CheckpointTest, ACheckpointOfAnotherMapIsFinishedWhenThatMapStarts)
{
    SetState(4.0f);
    CaptureNow(0);
    ASSERT_TRUE(Settings().HasCapture(0));
    NewMap(kMapB);
    SetState(-1.0f);
    RestoreNow(0);
    EXPECT_TRUE(m_map->IsExiting());
    EXPECT_EQ(m_game->GetNextMap(), kMapA);
    EXPECT_EQ(m_game->GetNextMapInstanceId() & 1u, 1u) << "a random odd instance";
    EXPECT_TRUE(Settings().IsCaptureRestoreAtStart());
    EXPECT_EQ(Settings().GetRequestFlags() & gcGameSettings::kRequestRestore, 0u);
    EXPECT_EQ(SaveGameValue(), 4.0f) << "the variables come back at once";
    EXPECT_EQ(m_variables[0]->GetValue(), -0.5f) << "the game state waits for its map";

    NewMap(kMapA);
    m_map->OnMapStarted();
    EXPECT_NE(Settings().GetRequestFlags() & gcGameSettings::kRequestRestore, 0u) << "buffer 0 requested";
    EXPECT_EQ(Settings().GetSelectedCapture(), 0);
    Settings().Restore();
    ExpectState(4.0f);
    EXPECT_FALSE(Settings().IsCaptureRestoreAtStart());
    EXPECT_FALSE(m_map->IsExiting());
}

TEST_F(CheckpointTest, CorruptCheckpointsAreRefusedAndChangeNothing)
{
    SetState(5.0f);
    CaptureNow(1);
    ASSERT_TRUE(Settings().HasCapture(1));
    const std::vector<uint8_t> good = Buffer(1);
    const int stream = static_cast<int>(gcSaveGameHeader::kStoredSize);

    struct Case
    {
        const char* name;
        // Damages the checkpoint in buffer 1 (or the game it meets).
        std::function<void(cArray<uint8_t>&)> damage;
        std::function<void()> undo;
    };
    // The stream of the checkpoint rewritten from its start: the save-game
    // sections of both profiles, then what tail writes.
    auto rewrite = [stream](cArray<uint8_t>& buffer, const std::function<void(cOutStream&)>& tail,
                            const gcGameSettings& settings) {
        cOutStream out(buffer.GetData() + stream, buffer.GetSize() - stream);
        out.fullFloats = true;
        for (int p = 0; p < settings.GetNumProfiles(); ++p)
            settings.GetProfile(p)->WriteSaveGameVariables(out);
        tail(out);
    };
    const Case cases[] = {
        {"101 loaded objects",
         [&](cArray<uint8_t>& b) {
             rewrite(b, [](cOutStream& out) { out.Write(101, 32, false); }, Settings());
         },
         nullptr},
        {"a float group count of 2^31",
         [&](cArray<uint8_t>& b) {
             cOutStream out(b.GetData() + stream, b.GetSize() - stream);
             out.Write(static_cast<int>(0x80000000u), 32, true);
         },
         nullptr},
        {"a loaded-object count of 2^31",
         [&](cArray<uint8_t>& b) {
             rewrite(b, [](cOutStream& out) { out.Write(static_cast<int>(0x80000000u), 32, false); }, Settings());
         },
         nullptr},
        {"a table count that differs",
         [&](cArray<uint8_t>&) {
             auto& tables = const_cast<cArray<cHandleT<gcTableTemplate>>&>(Settings().GetSaveGameTables());
             tables.SetSize(1);
         },
         [&]() {
             const_cast<cArray<cHandleT<gcTableTemplate>>&>(Settings().GetSaveGameTables()) =
                 Settings().GetProfileTables();
         }},
        {"a column count that differs",
         [&](cArray<uint8_t>&) { m_scene->tables[1]->GetColumns().SetSize(3); },
         [&]() { m_scene->tables[1]->GetColumns().SetSize(2); }},
        {"a truncated buffer",
         [&](cArray<uint8_t>& b) { b.SetSize(stream + 40); },
         nullptr},
        {"a buffer shorter than its header",
         [&](cArray<uint8_t>& b) { b.SetSize(stream - 1); },
         nullptr},
    };
    OnEvent(gcGame::kOnGameRestored, ScriptBuild::Record(&m_pool, gcGame::kOnGameRestored));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(1);
        buffer.SetSize(static_cast<int>(good.size()));
        std::memcpy(buffer.GetData(), good.data(), good.size());
        c.damage(buffer);
        SetState(-2.0f);
        cTestRecordAction::ClearLog();
        OSHostClearReports();
        RestoreNow(1);
        ExpectState(-2.0f);
        EXPECT_EQ(cTestRecordAction::LogTags(), "");
        EXPECT_FALSE(m_map->IsExiting());
        EXPECT_EQ(Settings().GetRequestFlags(), 0u) << "the request is cleared";
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
        const std::vector<std::string> lines = OSHostGetReports();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("checkpoint: buffer 1 refused: ", 0) == 0;
        }));
        if (c.undo)
            c.undo();
    }
    // The good checkpoint still restores.
    cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(1);
    buffer.SetSize(static_cast<int>(good.size()));
    std::memcpy(buffer.GetData(), good.data(), good.size());
    RestoreNow(1);
    ExpectState(5.0f);
}

TEST_F(CheckpointTest, CaptureClearForgetsStoredRegionStates)
{
    // No region-set groups on this map: any group index does nothing, a
    // negative one forgets everything.
    Settings().CaptureClear(0, -1);
    Settings().CaptureClear(5, 1);
    Settings().CaptureClear(-1, -1);
    EXPECT_EQ(m_map->GetStateUsed(), 0);
    for (int i = 0; i < m_map->GetNumStateOffsets(); ++i)
        EXPECT_EQ(m_map->GetStateOffset(i), -1);
    delete gcMap::s_pMap;
    m_map = nullptr;
    Settings().CaptureClear(-1, -1);
}
TEST_F(CheckpointTest, EveryNetworkUpdateAdvancesTheUpdateCount)
{
    const uint16_t saved = gcReplicationGroup::s_nUpdateCount;
    gcReplicationGroup::s_nUpdateCount = 0xFFFF;
    gcNetGame::Update(20);
    EXPECT_EQ(gcReplicationGroup::s_nUpdateCount, 0);
    m_map->Update(20);
    EXPECT_EQ(gcReplicationGroup::s_nUpdateCount, 1);
    m_map->SetFlag(gcMap::kFlagPaused, true);
    m_map->Update(20);
    EXPECT_EQ(gcReplicationGroup::s_nUpdateCount, 2) << "paused, the network still updates";
    m_map->SetFlag(gcMap::kFlagPaused, false);
    gcReplicationGroup::s_nUpdateCount = saved;
}

// The seeds of the checkpoint fuzz target are this fixture's captures (the
// target builds the same game), trailing zeros dropped: one on the running
// map, one naming another map. GAME_UPDATE_CORPUS=1 rewrites them; otherwise
// the capture must give the committed bytes, whatever tests ran before in
// the process, and the committed seeds must restore here.
TEST_F(CheckpointTest, FuzzSeedsAreCaptures)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_checkpoint";
    SetState(6.0f);
    gcConfig::SetUpdateTimeScale(0.75f);
    CaptureNow(1);
    ASSERT_TRUE(Settings().HasCapture(1));
    std::vector<uint8_t> captured = Buffer(1);
    while (!captured.empty() && captured.back() == 0)
        captured.pop_back();
    gcSaveGameHeader header;
    ASSERT_TRUE(header.Load(captured.data(), captured.size()));
    header.m_map = kMapB;
    std::vector<uint8_t> otherMap = captured;
    header.Store(otherMap.data());
    if (std::getenv("GAME_UPDATE_CORPUS"))
    {
        CheckOrWriteSeed(dir / "same_map", captured);
        CheckOrWriteSeed(dir / "other_map", otherMap);
        return;
    }
    for (const char* name : {"same_map", "other_map"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(dir / name, std::ios::binary);
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(seed, std::string(name) == "same_map" ? captured : otherMap) << "the capture's bytes";
        cArray<uint8_t>& buffer = *Settings().GetCaptureBuffer(1);
        ASSERT_GT(seed.size(), gcSaveGameHeader::kStoredSize);
        ASSERT_LE(seed.size(), static_cast<size_t>(buffer.GetSize()));
        std::memset(buffer.GetData(), 0, static_cast<size_t>(buffer.GetSize()));
        std::memcpy(buffer.GetData(), seed.data(), seed.size());
        Settings().SetCapture(1, true);
        SetState(-1.0f);
        OSHostClearReports();
        RestoreNow(1);
        EXPECT_EQ(SaveGameValue(), 6.0f);
        if (std::string(name) == "same_map")
        {
            EXPECT_TRUE(Reported("checkpoint: restored buffer 1"));
            EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 0.75f);
        }
        else
        {
            EXPECT_TRUE(m_map->IsExiting());
        }
    }
}
} // namespace gcCheckpointTestNs
