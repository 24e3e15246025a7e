// The loader's object batch: 100 small object files, listed in an order
// that is not their GUIDs', loaded into an empty map (and then found in it).
#include "core/cMemPool.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcMap.h"
#include "sdk/dvd/DVD.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Times gcBackgroundLoader::LoadObjects on one full batch, first with files to read and then with
// the objects already in the map. cBenchDisc writes the files to a temporary folder and makes it
// the DVD root while it lives, so it is built before any load. The file paths and the load lists
// both take their GUIDs from cBenchDisc::Guid and have to agree.
constexpr int kObjects = gcMap::kMaxObjectLoads;

// A disc of 100 sound files in a temporary folder, the disc while it lives.
class cBenchDisc
{
public:
    cBenchDisc()
    {
        char name[] = "/tmp/loaderbench-XXXXXX";
        // mkdtemp replaces the X's in name itself, so name holds the real path once the call
        // succeeds.
        m_root = mkdtemp(name) ? name : "";
        m_previous = DVDHostGetRoot();
        DVDHostSetRoot(m_root.c_str());
        for (int i = 0; i < kObjects; ++i)
        {
            // With 100 objects, i = 0, 1, 2, 3 give first words 1, 38, 75 and 12; 37 shares no
            // factor with 100, so none repeats.
            const cGUID guid = Guid(i);
            const std::vector<uint8_t> bytes = StoredWriter::File(guid, kTestSoundId, [&](ObjectFileWriter& w) {
                w.BeginBlock(1);
                StoredWriter::ObjectPart(w, "sound");
                w.S32(i);
                w.EndBlock();
            });
            WriteFileBytes(std::filesystem::path(m_root) / StoredWriter::PathOf(cTestSound::Type(), guid), bytes);
        }
    }
    ~cBenchDisc()
    {
        DVDHostSetRoot(m_previous.c_str());
        // With an error_code a failed removal is reported there instead of as a filesystem
        // exception, which would end the program if it left a destructor.
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    // Scattered GUIDs, so the batch has sorting to do.
    static cGUID Guid(int i) { return cGUID(static_cast<uint32_t>((i * 37) % kObjects) + 1, 0x100u + i); }

private:
    std::string m_root;
    std::string m_previous;
};

void BM_LoadObjects100(benchmark::State& state)
{
    cBenchDisc disc;
    gcMap::cObjectLoad list[kObjects];
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new pool and map in each pass, set up off the clock, so that the load does not find
        // the objects of the pass before.
        cDynamicMemPool pool("bench map", 4 * 1024 * 1024, 0);
        gcMap* map = cPoolNew<gcMap>(&pool);
        pool.SetFactory(map);
        map->CreateGroups(false, true, false);
        for (int i = 0; i < kObjects; ++i)
            list[i] = {cTestSound::Type(), nullptr, cBenchDisc::Guid(i), 0x40000};
        state.ResumeTiming();

        benchmark::DoNotOptimize(gcBackgroundLoader::Get().LoadObjects(kObjects, list));

        state.PauseTiming();
        map->DeleteGroups();
        delete map;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadObjects100)->Unit(benchmark::kMillisecond);

void BM_LoadObjects100Present(benchmark::State& state)
{
    cBenchDisc disc;
    cDynamicMemPool pool("bench map", 4 * 1024 * 1024, 0);
    gcMap* map = cPoolNew<gcMap>(&pool);
    pool.SetFactory(map);
    map->CreateGroups(false, true, false);
    gcMap::cObjectLoad list[kObjects];
    for (int i = 0; i < kObjects; ++i)
        list[i] = {cTestSound::Type(), nullptr, cBenchDisc::Guid(i), 0x40000};
    // This untimed load puts the objects in the map, so the timed calls measure finding them, not
    // reading files.
    gcBackgroundLoader::Get().LoadObjects(kObjects, list);
    for (auto _ : state)
        benchmark::DoNotOptimize(gcBackgroundLoader::Get().LoadObjects(kObjects, list));
    map->DeleteGroups();
    delete map;
}
BENCHMARK(BM_LoadObjects100Present);
} // namespace
