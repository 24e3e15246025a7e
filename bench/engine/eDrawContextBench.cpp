// Draw records: 5,000 materials of 16 material types filed into a view's 16
// cull groups (one sequence of a frame, Reset included), and the sort keys
// of records over layers, opacities and blend modes.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eShaderProgram.h"
#include "engine/render/eDrawContext.h"
#include "tests/engine/material/MaterialFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kRecords = 5000;
constexpr int kGroups = eDrawContext::kMaxCullGroups;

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
        for (eDrawContext::eInfoGroup* group : groups)
            group->m_pInfos = nullptr;
        dc->SetCullGroups(groups, kGroups);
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
        for (int i = 0; i < kRecords; ++i)
            sum += eDrawContext::MakeSortKey(static_cast<uint16_t>(i & 0x1803), opacities[i & 3], i % 4,
                                             (i & 8) ? nullptr : &layers[i & 7]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DrawContextSortKey);
} // namespace
