// The profile file's hot paths. The dirty test serialises the profile part
// and checksums the profile-data size each time a script asks: measured
// whole (BM_ProfileCalcCRC), its serialising alone (BM_ProfileWritePart)
// and its checksum alone beside zlib's crc32 over the same 4,096 bytes
// (BM_ProfileChecksumPart, BM_ZlibCrc32Profile). A save and load through
// the flash stand-in and the background save thread, with the OS time
// moved by the benchmark so that the minimum durations pass at once
// (BM_ProfileSaveLoad), runs beside a plain host write, rename and read of
// the same bytes (BM_HostFileSaveLoad). The profile part fills most of the
// profile data: 800 float values, the scene's strings and tables.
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
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSTime.h"
#include "tests/support/ProfileFileScene.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

        char folder[] = "/tmp/profile-bench-XXXXXX";
        if (mkdtemp(folder))
            m_folder = folder;
    }
    ~ProfileFileBench()
    {
        if (!m_folder.empty())
        {
            const std::string command = "rm -rf '" + m_folder + "'";
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "could not remove %s\n", m_folder.c_str());
        }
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
        SetPeerRatio(state, "vs_host_file", roundTrip, [&] { host.Run(); }, 21);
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
} // namespace
