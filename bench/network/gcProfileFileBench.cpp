// The profile file's hot paths. The dirty test serialises the profile part
// and checksums the profile-data size each time a script asks: measured
// whole (BM_ProfileCalcCRC), its serialising alone (BM_ProfileWritePart)
// and its checksum alone beside zlib's crc32 over the same 4,096 bytes
// (BM_ProfileChecksumPart, BM_ZlibCrc32Profile). A save and load through
// the flash stand-in and the background save thread, with the OS time
// moved by the benchmark so that the minimum durations pass at once
// (BM_ProfileSaveLoad), runs beside a plain host write, rename and read of
// the same bytes (BM_HostFileSaveLoad). Each pair's counter "vs_host_file"
// is ours over the peer by wall time, the two timed in turns; its " cpu"
// counter counts both threads of ours (the file work runs on the save
// thread) against the peer's one. The profile part fills most of the
// profile data: 800 float values, the scene's strings and tables. Save
// games of the same profile: a checkpoint saved and loaded back
// (BM_SaveGameSaveLoad, beside BM_HostFileSaveLoadCheckpoint on the same
// bytes) and a listing of 20 save games (BM_SaveGameList).
#include "bench/PeerRatio.h"
#include "bench/network/SaveThreadBench.h"
#include "core/cCRC.h"
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/save/gcSaveGameHeader.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSTime.h"
#include "tests/support/ProfileFileScene.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kBenchValues = 800;

// A game whose settings hold the scene and a large float set, and a flash
// folder of its own. The background save thread finds the profile it loads
// through the game's settings.
class ProfileFileBench
{
public:
    ProfileFileBench() : m_game(new (&m_gamePool) gcGame()), scene(&m_game->GetSettings())
    {
        m_enumeration = static_cast<cEnumeration*>(cEnumeration::Type()->New(&m_pool, nullptr));
        m_enumeration->SetGUID(cGUID(0xBE7F11E, 1));
        cManager::Add(m_enumeration);
        m_enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < kBenchValues; ++i)
        {
            cEnumerationValue value;
            m_enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        gcGameSettings* settings = scene.settings;
        auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(&m_pool, settings));
        set->SetEnumeration(m_enumeration);
        set->Reset(&m_pool, false);
        for (int i = 0; i < kBenchValues; ++i)
            set->Set(i, 0.37f * static_cast<float>(i) + 0.01f);
        settings->GetProfileFloatSets().InsertAt(settings->GetProfileFloatSets().GetSize(), set);
        scene.Restore();
        scene.profile->SetString(scene.names->Get(0), u"A player's name");

        // In the host's temporary folder (TMPDIR, /tmp when unset), so that
        // the files can be measured on another file system.
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/profile-bench-XXXXXX";
        if (mkdtemp(folder.data()))
            m_folder = folder;
    }
    ~ProfileFileBench()
    {
        std::error_code error;
        if (!m_folder.empty() && std::filesystem::remove_all(m_folder, error) == static_cast<std::uintmax_t>(-1))
            std::fprintf(stderr, "could not remove %s\n", m_folder.c_str());
    }
    const std::string& Folder() const { return m_folder; }

private:
    cDynamicMemPool m_gamePool{"profile file bench game", 2 * 1024 * 1024, 0};
    gcGame* m_game;

public:
    ProfileFileScene scene;

private:
    cDynamicMemPool m_pool{"profile file bench", 256 * 1024, 0};
    cEnumeration* m_enumeration = nullptr;
    std::string m_folder;
};

ProfileFileBench& Bench()
{
    static ProfileFileBench s_bench;
    return s_bench;
}

// The profile part written into the checksum area as CalcCRC writes it.
const std::vector<uint8_t>& PartBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        gcGameSettings* settings = Bench().scene.settings;
        std::vector<uint8_t> b(settings->GetProfileDataSize(), 0);
        cOutStream out(b.data(), static_cast<int>(b.size()));
        Bench().scene.profile->WriteProfilePart(out);
        return b;
    }();
    return bytes;
}

void BM_ProfileCalcCRC(benchmark::State& state)
{
    gcProfile* profile = Bench().scene.profile;
    for (auto _ : state)
        benchmark::DoNotOptimize(profile->CalcCRC());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(PartBytes().size()));
    uint8_t probe[8192];
    cOutStream out(probe, sizeof probe);
    profile->WriteProfilePart(out);
    state.counters["part_bytes"] = out.NumBytesWritten();
    const std::vector<uint8_t>& bytes = PartBytes();
    SetPeerRatio(state, "checksum_vs_zlib",
                 [&] { benchmark::DoNotOptimize(~cCRC::Update(0xFFFFFFFFu, bytes.data(), bytes.size())); },
                 [&] { benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))); }, 101);
}
BENCHMARK(BM_ProfileCalcCRC);

void BM_ProfileWritePart(benchmark::State& state)
{
    gcProfile* profile = Bench().scene.profile;
    std::vector<uint8_t> area(Bench().scene.settings->GetProfileDataSize(), 0);
    for (auto _ : state)
    {
        cOutStream out(area.data(), static_cast<int>(area.size()));
        profile->WriteProfilePart(out);
        benchmark::DoNotOptimize(out.bitPos);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileWritePart);

void BM_ProfileChecksumPart(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PartBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(~cCRC::Update(0xFFFFFFFFu, bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProfileChecksumPart);

void BM_ZlibCrc32Profile(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PartBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ZlibCrc32Profile);

// A plain host write, rename and read of the bytes a profile file holds.
HostFileRoundTrip ProfileHostFile()
{
    ProfileFileBench& bench = Bench();
    std::vector<uint8_t> bytes(eMemCardPlatform::kHeaderSize + bench.scene.settings->GetProfileDataSize(), 0);
    std::memcpy(bytes.data() + eMemCardPlatform::kHeaderSize, PartBytes().data(), PartBytes().size());
    return HostFileRoundTrip(bench.Folder(), std::move(bytes));
}

void BM_ProfileSaveLoad(benchmark::State& state)
{
    ProfileFileBench& bench = Bench();
    if (bench.Folder().empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string previousRoot = NANDHostGetRoot();
    NANDHostSetRoot(bench.Folder().c_str());
    OSSetManualTime(true);
    gcBackgroundSave* save = gcBackgroundSave::Get();
    gcProfile* profile = bench.scene.profile;
    const char* failed = eMemCard::Initialize() ? nullptr : "the flash did not start";
    auto roundTrip = [&] {
        if (!profile->Save(0, 1, true, nullptr, nullptr))
            failed = "the save was refused";
        DriveSaveThread(save);
        if (!failed && save->GetOperation() != gcBackgroundSave::kProfileSave + gcBackgroundSave::kCompleted)
            failed = "the save failed";
        save->Update();
        if (!failed && !profile->Load(0, 1))
            failed = "the load was refused";
        DriveSaveThread(save);
        if (!failed && save->GetOperation() != gcBackgroundSave::kProfileLoad + gcBackgroundSave::kCompleted)
            failed = "the load failed";
        save->Update();
    };
    for (auto _ : state)
    {
        if (failed)
            break;
        roundTrip();
    }
    HostFileRoundTrip host = ProfileHostFile();
    if (!failed && host.ok)
        SetSavePeerRatio(state, "vs_host_file", roundTrip, [&] { host.Run(); }, 101);
    OSSetManualTime(false);
    NANDHostSetRoot(previousRoot.c_str());
    if (failed)
    {
        state.SkipWithError(failed);
        std::fprintf(stderr, "flash status %d\n", static_cast<int>(eMemCard::s_status));
    }
}
BENCHMARK(BM_ProfileSaveLoad)->UseRealTime();

// The same bytes the profile file holds (its 32-byte header and the data),
// written to a new host file, moved over the old one and read back.
void BM_HostFileSaveLoad(benchmark::State& state)
{
    HostFileRoundTrip host = ProfileHostFile();
    if (!host.ok)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state)
        host.Run();
    if (!host.ok)
        state.SkipWithError("host file operations failed");
}
BENCHMARK(BM_HostFileSaveLoad)->UseRealTime();

// Save games of the same game: capture buffer 0 holds a checkpoint of the
// work buffer's size (114,688 bytes by default: its header, then a byte
// pattern), the profile has 20 save-game slots.
gcProfile* SaveGameProfile()
{
    static gcProfile* s_profile = [] {
        gcGameSettings* settings = Bench().scene.settings;
        settings->SetNumSaveGames(20);
        settings->SetNumCaptureBuffers(2);
        for (int i = 0; i < 2; ++i)
            settings->GetCaptureBuffer(i)->SetSize(static_cast<int>(settings->GetCheckpointSize()), 0);
        cArray<uint8_t>& buffer = *settings->GetCaptureBuffer(0);
        for (int i = 0; i < buffer.GetSize(); ++i)
            buffer[i] = static_cast<uint8_t>(i * 7 + 3);
        gcSaveGameHeader header;
        header.m_bCheckpoint = true;
        header.m_nSlot = -1;
        header.Store(buffer.GetData());
        settings->SetCapture(0, true);
        return Bench().scene.profile;
    }();
    return s_profile;
}

// Points the flash at the benchmark's folder and the OS time base at the
// benchmark for the life of the object.
class BenchFlash
{
public:
    BenchFlash() : m_previousRoot(NANDHostGetRoot())
    {
        NANDHostSetRoot(Bench().Folder().c_str());
        OSSetManualTime(true);
        ok = !Bench().Folder().empty() && eMemCard::Initialize();
    }
    ~BenchFlash()
    {
        OSSetManualTime(false);
        NANDHostSetRoot(m_previousRoot.c_str());
    }
    bool ok = false;

private:
    std::string m_previousRoot;
};

// Runs the operation started (when started) to its end and its completion;
// false when it was refused or failed.
bool CompleteSaveOperation(bool started, gcBackgroundSave::gcOperation operation)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (!started)
        return false;
    DriveSaveThread(save);
    const bool ok = save->GetOperation() == operation + gcBackgroundSave::kCompleted;
    save->Update();
    return ok;
}

// A checkpoint saved into slot 0 from capture buffer 0 and loaded back into
// capture buffer 1 through the background save thread and the flash
// stand-in, with the OS time moved by the benchmark; beside the same bytes
// (the save layer's header and the work buffer) written to a new host file,
// moved and read back. Bytes: the checkpoint once per round trip.
void BM_SaveGameSaveLoad(benchmark::State& state)
{
    gcProfile* profile = SaveGameProfile();
    gcGameSettings* settings = Bench().scene.settings;
    BenchFlash flash;
    const char* failed = flash.ok ? nullptr : "the flash did not start";
    auto roundTrip = [&] {
        if (!CompleteSaveOperation(profile->SaveGameSave(0, 0, 0, true, nullptr, nullptr),
                                   gcBackgroundSave::kSaveGameSave))
            failed = "the save failed";
        if (!CompleteSaveOperation(profile->SaveGameLoad(0, 0, 1), gcBackgroundSave::kSaveGameLoad))
            failed = "the load failed";
    };
    for (auto _ : state)
    {
        if (failed)
            break;
        roundTrip();
    }
    const uint32_t bytes = settings->GetWorkBufferSize();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["bytes"] = bytes;
    std::vector<uint8_t> file(eMemCardPlatform::kHeaderSize + bytes, 0);
    std::memcpy(file.data() + eMemCardPlatform::kHeaderSize, settings->GetCaptureBuffer(0)->GetData(),
                std::min<size_t>(bytes, static_cast<size_t>(settings->GetCaptureBuffer(0)->GetSize())));
    HostFileRoundTrip host(Bench().Folder(), std::move(file));
    if (!failed && host.ok)
        SetSavePeerRatio(state, "vs_host_file", roundTrip, [&] { host.Run(); }, 101);
    if (failed)
        state.SkipWithError(failed);
}
BENCHMARK(BM_SaveGameSaveLoad)->UseRealTime();

// The host peer of BM_SaveGameSaveLoad on its own.
void BM_HostFileSaveLoadCheckpoint(benchmark::State& state)
{
    const uint32_t bytes = Bench().scene.settings->GetWorkBufferSize();
    HostFileRoundTrip host(Bench().Folder(), std::vector<uint8_t>(eMemCardPlatform::kHeaderSize + bytes, 0x5A));
    for (auto _ : state)
        host.Run();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    if (!host.ok)
        state.SkipWithError("host file operations failed");
}
BENCHMARK(BM_HostFileSaveLoadCheckpoint)->UseRealTime();

// A listing of 20 save games of the profile: each file is loaded whole.
void BM_SaveGameList(benchmark::State& state)
{
    gcProfile* profile = SaveGameProfile();
    BenchFlash flash;
    bool ok = flash.ok;
    for (int slot = 0; ok && slot < 20; ++slot)
        ok = CompleteSaveOperation(profile->SaveGameSave(0, slot, 0, true, nullptr, nullptr),
                                   gcBackgroundSave::kSaveGameSave);
    for (auto _ : state)
    {
        if (!ok)
            break;
        ok = CompleteSaveOperation(profile->SaveGameList(0), gcBackgroundSave::kSaveGameList) &&
             profile->GetNumListedSaveGames() == 20;
    }
    state.counters["files"] = 20;
    if (!ok)
        state.SkipWithError("the listing failed");
}
BENCHMARK(BM_SaveGameList)->UseRealTime();
} // namespace
