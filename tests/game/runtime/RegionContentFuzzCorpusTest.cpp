// Builds the seed inputs of fuzz_region_content and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them. The selector byte: 0 trigger, 1 timer, 2 variable (then an object
// file); 3 a region state, with the mode in bits 2-3 (save data, update,
// acknowledgement), check bytes in bit 4 and the connection plus one in
// bits 5-7.
#include "tests/game/runtime/ContentFiles.h"
#include "tests/game/runtime/ContentScene.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ScriptFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace RegionContentFuzzCorpusTestNs
{
// The state of the fuzz target's region (three triggers, two timers, two
// portals) as a writer of the mode writes it.
std::vector<uint8_t> StateSeed(uint8_t selector, uint32_t mode, bool checkBytes)
{
    cDynamicMemPool pool("content seeds", 1024 * 1024, 0);
    eWorld world;
    ContentScene scene(&pool, &world, 3, 2, 2);
    scene.region->AddToWorld();
    scene.GetPortal(1)->Activate(true);
    gcTimer* timer = static_cast<gcTimer*>(scene.region->FindGroup(gcTimer::Type())->GetHead());
    timer->SetDuration(1200);
    timer->Activate(true, true);
    gcTimer::UpdateAll(30);
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    out.checkBytes = checkBytes;
    gcReplicationVisitor writer(mode, &out);
    writer.SetNetConnection(0);
    scene.region->Replicate(&writer);
    EXPECT_FALSE(out.HasBufferOverflowed());
    std::vector<uint8_t> seed{selector};
    AppendBytes(seed, bytes, static_cast<size_t>(out.NumBytesWritten()));
    return seed;
}

TEST(RegionContentFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_region_content";
    for (uint32_t version : {3u, 4u, 5u})
    {
        ContentFiles::Trigger t;
        t.version = version;
        t.tagged = version == 5;
        t.categories = {{cGUID(), 0x10001}};
        CheckOrWriteSeed(dir / ("trigger_v" + std::to_string(version)),
                         SelectorSeed(0, [&](ObjectFileWriter& w) { ContentFiles::TriggerBlock(w, t); }));
    }
    CheckOrWriteSeed(dir / "timer", SelectorSeed(1, [](ObjectFileWriter& w) { ContentFiles::TimerBlock(w, 0xF, 600); }));
    CheckOrWriteSeed(dir / "variable",
                     SelectorSeed(2, [](ObjectFileWriter& w) { ScriptWriter::NumberBlock(w, "Lives", 3.0f); }));
    CheckOrWriteSeed(dir / "state_save", StateSeed(3, gcReplicationVisitor::kMemCardWrite, false));
    CheckOrWriteSeed(dir / "state_save_checked", StateSeed(3 | 0x10, gcReplicationVisitor::kMemCardWrite, true));
    CheckOrWriteSeed(dir / "state_update", StateSeed(3 | 4 | 0x20, gcReplicationVisitor::kUpdateWrite, false));
}
} // namespace RegionContentFuzzCorpusTestNs
