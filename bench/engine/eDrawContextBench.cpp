// Draw records: 5,000 materials of 16 material types filed into a view's 16
// cull groups (one sequence of a frame, Reset included), the sort keys of
// records over layers, opacities and blend modes, and 5,000 mixed-key
// records sorted in place (beside std::stable_sort with the same
// comparison, which must give the same order) and sorted and drawn.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eShaderProgram.h"
#include "core/cSinglyLinkListSort.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "bench/engine/GXBenchRecording.h"
#include "bench/PeerRatio.h"
#include "tests/engine/material/MaterialFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Builds its input ahead of the timed loop and then files, sorts or draws it over and over. The
// filing and drawing cases make material types, templates and materials in one shared pool and tie
// them to cull groups by GUID, since AddInfo is given a material and not a group. The sorting
// cases need no materials and fill records straight from a seeded generator. A sort rewrites the
// links between records, so a vector of pointers keeps the input order and restores the same
// unsorted chain before a run.
constexpr int kRecords = 5000;
constexpr int kGroups = eDrawContext::kMaxCullGroups;

// Created on the first call and kept until the process ends. Google Benchmark may call a function
// several times to settle its iteration count, and the benchmarks allocate new materials in each
// call without deleting them, so the 2 MB must cover those repeats.
cDynamicMemPool& Pool()
{
    static cDynamicMemPool pool("draw context bench", 2 * 1024 * 1024, 0);
    return pool;
}

void BM_DrawContextAddInfo(benchmark::State& state)
{
    cMemPool* pool = &Pool();
    eDrawContext::Initialize();
    std::vector<eMaterial*> materials;
    for (int t = 0; t < kGroups; ++t)
    {
        auto* type = new (pool) eMaterialType(nullptr);
        type->SetGUID(cGUID(0xBE4C0000u, static_cast<uint32_t>(t + 1)));
        cManager::Add(type);
        auto* materialTemplate = new (pool) eMaterialTemplate(nullptr);
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, MakeFullPassRecord(pool));
        cManager::Add(materialTemplate);
        for (int m = 0; m < 4; ++m)
        {
            auto* material = new (pool) eMaterial(nullptr);
            material->m_template = materialTemplate;
            materials.push_back(material);
        }
    }
    auto dc = std::make_unique<eDrawContext>();
    eDrawContext::eInfoGroup* groups[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        groups[g] = dc->GetInfoGroup(g);
        groups[g]->m_materialTypeGUID = cGUID(0xBE4C0000u, static_cast<uint32_t>(g + 1));
    }
    const int count = static_cast<int>(materials.size());
    for (auto _ : state)
    {
        dc->Reset(0x1, 0);
        // The list heads are cleared by hand so that an iteration starts with empty groups,
        // without a chain left from the previous one.
        for (eDrawContext::eInfoGroup* group : groups)
            group->m_pInfos = nullptr;
        dc->SetCullGroups(groups, kGroups);
        // The step of 7 shares no factor with the 64 materials, so all of them come up before one
        // repeats. Materials sit four to a type: i = 0, 1, 2, 3 picks materials 0, 7, 14, 21 of
        // types 0, 1, 3, 5, so neighbouring records belong to different groups.
        for (int i = 0; i < kRecords; ++i)
            dc->AddInfo(materials[static_cast<size_t>(i * 7 % count)], 1, 0, 0x1, 0, nullptr,
                        static_cast<uint32_t>(i), nullptr, static_cast<float>(i), 1.0f);
        benchmark::DoNotOptimize(dc->GetNumInfos());
    }
    if (dc->GetNumInfos() != kRecords)
        state.SkipWithError("records were refused");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DrawContextAddInfo);

void BM_DrawContextSortKey(benchmark::State& state)
{
    eMaterialLayer layers[8];
    for (int i = 0; i < 8; ++i)
        layers[i].m_nDrawOrder = i * 3 - 5;
    const float opacities[] = {1.0f, 0.5f, 1.0f, 0.25f};
    uint32_t sum = 0;
    for (auto _ : state)
    {
        // The arguments are cut from the bits of i. For i = 4099 the flags are 0x1003, the opacity
        // is 0.25, the third argument is 3 and the layer is number 3 with draw order 4. Bit 3 of i
        // swaps the layer for null in alternate runs of eight.
        for (int i = 0; i < kRecords; ++i)
            sum += eDrawContext::MakeSortKey(static_cast<uint16_t>(i & 0x1803), opacities[i & 3], i % 4,
                                             (i & 8) ? nullptr : &layers[i & 7]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DrawContextSortKey);

// 5,000 records of every key class (plain, translucent, blended and
// depth-sorted, over layers) in a shuffled order.
std::vector<eDrawContext::eInfo> MixedRecords()
{
    std::mt19937 rng(5000);
    std::vector<eDrawContext::eInfo> records(kRecords);
    for (eDrawContext::eInfo& r : records)
    {
        r = eDrawContext::eInfo{};
        const uint32_t classes[] = {0, eDrawContext::kSortTranslucent, eDrawContext::kSortBlended,
                                    eDrawContext::kSortByDepth};
        // A key joins one of four classes, a layer from 0 to 15 and a low part from 0 to 3, at
        // most 256 values for 5,000 records, so equal keys are common.
        r.m_nSortKey = classes[rng() % 4] | ((rng() % 16) << eDrawContext::kSortLayerShift) | (rng() % 4);
        r.m_fDepth = static_cast<float>(rng() % 1000);
        r.m_nVertexFormat = static_cast<uint8_t>(rng() % 3);
        r.m_nTieBreak = rng();
    }
    return records;
}

// Chains the records in vector order and returns the first. The vector itself is left unchanged,
// so another call undoes what a sort did to the links. It must not be empty, because front() and
// back() need an element.
eDrawContext::eInfo* Relink(std::vector<eDrawContext::eInfo*>& order)
{
    for (size_t i = 0; i + 1 < order.size(); ++i)
        order[i]->m_pNext = order[i + 1];
    order.back()->m_pNext = nullptr;
    return order.front();
}

// The peer's order: the same records by pointer through std::stable_sort
// with the same comparison.
void StableSortRecords(const std::vector<eDrawContext::eInfo*>& input, std::vector<eDrawContext::eInfo*>& sorted)
{
    const eDrawContextInfoCompare before;
    std::copy(input.begin(), input.end(), sorted.begin());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const eDrawContext::eInfo* a, const eDrawContext::eInfo* b) { return before(*a, *b); });
    benchmark::DoNotOptimize(sorted.data());
}

eDrawContext::eInfo* SortRecordList(std::vector<eDrawContext::eInfo*>& order)
{
    // Without relinking, a second call would be given a list already in order. The cost of it is
    // part of the measured time, as the copy is on the peer's side. Sort moves `head` to the new
    // first record.
    eDrawContext::eInfo* head = Relink(order);
    cSinglyLinkListSort<eDrawContext::eInfo, eDrawContextInfoCompare>::Sort(head);
    benchmark::DoNotOptimize(head);
    return head;
}

// Our list sort beside std::stable_sort (counter vs_stable_sort): both must
// give the same order first.
void BM_DrawContextSortRecords(benchmark::State& state)
{
    std::vector<eDrawContext::eInfo> records = MixedRecords();
    std::vector<eDrawContext::eInfo*> order;
    for (eDrawContext::eInfo& r : records)
        order.push_back(&r);
    std::vector<eDrawContext::eInfo*> sorted(order.size());
    StableSortRecords(order, sorted);
    size_t at = 0;
    // Pointers are compared, not keys, so two equal records that changed places count as a
    // difference. The length test comes first: it keeps the index in range and ends the walk if
    // the list is longer than the input.
    for (const eDrawContext::eInfo* r = SortRecordList(order); r; r = r->m_pNext, ++at)
        if (at >= sorted.size() || sorted[at] != r)
        {
            state.SkipWithError("the list sort's order differs from std::stable_sort's");
            return;
        }
    // A list cut short can pass the walk above with its remaining records in place, so the count
    // is needed too.
    if (at != sorted.size())
    {
        state.SkipWithError("the list sort lost records");
        return;
    }
    for (auto _ : state)
        SortRecordList(order);
    state.SetItemsProcessed(state.iterations() * kRecords);
    SetPeerRatio(state, "vs_stable_sort", [&] {
        for (int i = 0; i < 20; ++i)
            SortRecordList(order);
    }, [&] {
        for (int i = 0; i < 20; ++i)
            StableSortRecords(order, sorted);
    }, 15);
}
BENCHMARK(BM_DrawContextSortRecords);

// The peer alone.
void BM_DrawContextSortRecordsStableSortPeer(benchmark::State& state)
{
    std::vector<eDrawContext::eInfo> records = MixedRecords();
    std::vector<eDrawContext::eInfo*> input;
    for (eDrawContext::eInfo& r : records)
        input.push_back(&r);
    std::vector<eDrawContext::eInfo*> sorted(input.size());
    for (auto _ : state)
        StableSortRecords(input, sorted);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DrawContextSortRecordsStableSortPeer);

// 5,000 records of 64 materials filed into one group, sorted and drawn
// (material states through the cache, the scissor per record) into a
// recorded FIFO.
void BM_DrawContextSortAndDrawRecords(benchmark::State& state)
{
    cMemPool* pool = &Pool();
    eDrawContext::Initialize();
    auto* type = new (pool) eMaterialType(nullptr);
    type->SetGUID(cGUID(0xBE4C1000u, 1));
    cManager::Add(type);
    std::vector<eMaterial*> materials;
    for (int t = 0; t < 8; ++t)
    {
        auto* materialTemplate = new (pool) eMaterialTemplate(nullptr);
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, MakeFullPassRecord(pool));
        cManager::Add(materialTemplate);
        for (int m = 0; m < 8; ++m)
        {
            auto* material = new (pool) eMaterial(nullptr);
            material->m_template = materialTemplate;
            materials.push_back(material);
        }
    }
    GXBenchRecording gx(8 * 1024 * 1024);
    auto dc = std::make_unique<eDrawContext>();
    dc->Reset(0x1, 0);
    eDrawContext::eInfoGroup* group = dc->GetInfoGroup(0);
    group->m_materialTypeGUID = type->GetGUID();
    dc->SetCullGroups(&group, 1);
    std::mt19937 rng(64);
    const uint16_t sortFlags[] = {0, 0, 0x1000, 0x1000};
    for (int i = 0; i < kRecords; ++i)
        dc->AddInfo(materials[rng() % materials.size()], static_cast<int>(rng() % 2), 0, 0x1, sortFlags[rng() % 4],
                    nullptr, rng(), nullptr, static_cast<float>(rng() % 1000), (rng() % 4) ? 1.0f : 0.5f);
    // Taking down the pointers in the order AddInfo chained them lets Relink bring that chain back
    // before a draw, whatever the last sort did to the links.
    std::vector<eDrawContext::eInfo*> order;
    for (eDrawContext::eInfo* r = group->m_pInfos; r; r = r->m_pNext)
        order.push_back(r);
    // No return is needed: after SkipWithError the loop over `state` does not run.
    if (order.size() != static_cast<size_t>(kRecords))
        state.SkipWithError("records were refused");
    eCamera camera;
    for (auto _ : state)
    {
        gx.Rewind();
        benchmark::DoNotOptimize(dc->DrawInfoList(Relink(order), camera, true, true));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The context is destroyed before the static state is shut down; left to the end of the scope,
    // its destructor would run after Uninitialize.
    dc.reset();
    eDrawContext::Uninitialize();
}
BENCHMARK(BM_DrawContextSortAndDrawRecords);
} // namespace
