// Materials: the shader constants of 10,000 properties of mixed kinds (what
// a frame's material binding computes), and 1,000 materials read with their
// template from one object file, each rebuilding its property list from the
// template.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyColor.h"
#include "engine/material/eMaterialPropertyGraph.h"
#include "engine/material/eMaterialPropertyTexGen.h"
#include "engine/material/eMaterialPropertyVec.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "tests/engine/material/MaterialFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two stages of a material's life: computing shader constants from properties that are
// already built, and loading materials from a file with the template they depend on. The first
// case keeps its objects in a shared static pool and moves a time value on each pass. The second
// writes its object file once, then on each pass reads the template, reads and resets 1,000
// materials against it, and deletes everything again. In both, objects that others point at are
// deleted last.
constexpr int kProperties = 10000;
constexpr int kMaterials = 1000;

// Built on first use and kept until the program ends. The harness may call a benchmark function
// several times, so whatever is taken from this pool has to be given back before returning.
cDynamicMemPool& Pool()
{
    static cDynamicMemPool pool("material bench", 4 * 1024 * 1024, 0);
    return pool;
}

void BM_MaterialPropertyConstants(benchmark::State& state)
{
    cMemPool* pool = &Pool();
    auto* data = new (pool) eDataGraphObject(nullptr);
    for (float x : {0.0f, 1.0f, 2.0f, 4.0f})
        data->m_graph.AddPoint(x);
    // The four values match the four points at 0, 1, 2 and 4, one value to a point.
    data->m_graph.m_values.SetSize(4, 1.0f);
    cManager::Add(data);
    auto* colours = new (pool) eColorGraphObject(nullptr);
    colours->m_graph.AddPoint(0.0f);
    colours->m_graph.AddPoint(3.0f);
    colours->m_graph.m_colors.SetSize(2, eColor(0x80402010u));
    cManager::Add(colours);

    std::vector<eMaterialProperty*> properties;
    properties.reserve(kProperties);
    for (int i = 0; i < kProperties; ++i)
    {
        // Six kinds in rotation. 10,000 is 6 * 1,666 + 4, so the first four kinds get 1,667
        // properties each and the last two 1,666. Mixing them makes the virtual call change its
        // target from one property to the next.
        switch (i % 6)
        {
        case 0:
            properties.push_back(new (pool) eMaterialPropertyColor(nullptr));
            break;
        case 1:
            properties.push_back(new (pool) eMaterialPropertyVec3(nullptr));
            break;
        case 2:
            properties.push_back(new (pool) eMaterialPropertyVec4(nullptr));
            break;
        case 3:
        {
            auto* p = new (pool) eMaterialPropertyDataGraph(nullptr);
            // All data graph properties share this one graph, as the colour graph ones share
            // theirs, so the graphs must outlive them.
            p->m_graph = data;
            properties.push_back(p);
            break;
        }
        case 4:
        {
            auto* p = new (pool) eMaterialPropertyColorGraph(nullptr);
            p->m_graph = colours;
            properties.push_back(p);
            break;
        }
        default:
        {
            auto* p = new (pool) eMaterialPropertyTexGen(nullptr);
            // The generator is built with its property as owner and then handed over through Set;
            // the clean-up at the end deletes just the property.
            auto* generator = new (pool) eTexCoordGen(p);
            generator->m_channels[eTexCoordGen::kRotation].m_eWave = eTexCoordGen::kWaveSawtooth;
            generator->m_channels[eTexCoordGen::kRotation].m_fValue = 0.1f;
            p->m_generator.Set(generator);
            properties.push_back(p);
            break;
        }
        }
    }
    eDrawContext dc;
    eCamera camera;
    float t = 0.0f;
    for (auto _ : state)
    {
        // Time moves 1/60 a pass, so it reaches about 4, the data graph's last point, after 240
        // passes.
        dc.m_materialConstant.x = t;
        t += 1.0f / 60.0f;
        float sum = 0.0f;
        for (const eMaterialProperty* p : properties)
        {
            // The array starts uninitialised, so its first value is read only when
            // ComputeConstants reports at least one constant. Summing keeps the results in use.
            eMaterialProperty::tConstant out[eMaterialProperty::kMaxConstants];
            if (p->ComputeConstants(dc, camera, 4, out) > 0)
                sum += out[0][0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProperties);
    for (eMaterialProperty* p : properties)
        delete p;
    delete colours;
    delete data;
}
BENCHMARK(BM_MaterialPropertyConstants)->Unit(benchmark::kMicrosecond);

// A template of eight properties, then 1,000 materials holding four of
// them in another order and one the template does not define.
std::vector<uint8_t> MaterialFile()
{
    // These write the payload of each property kind, and have to match what that kind reads: one
    // float, three floats or one packed colour.
    auto vec1 = [](ObjectFileWriter& o) { o.F32(2); };
    auto vec3 = [](ObjectFileWriter& o) { o.F32(1).F32(2).F32(3); };
    auto colour = [](ObjectFileWriter& o) { o.U32(0x80FF8040u); };
    ObjectFileWriter w;
    WriteTemplateBlock(w, 2, nullptr, 8, 1, [&](ObjectFileWriter& o) {
        // The count comes first and must equal the number of properties that follow. By id modulo
        // 3, ids 0, 3 and 6 are single floats, 1, 4 and 7 vectors, and 2 and 5 colours.
        o.U32(8);
        for (uint16_t id = 0; id < 8; ++id)
        {
            if (id % 3 == 0)
                WriteProperty(o, eMaterialPropertyVec1::Type()->GetTypeId(), id, 0, vec1);
            else if (id % 3 == 1)
                WriteProperty(o, eMaterialPropertyVec3::Type()->GetTypeId(), id, 0, vec3);
            else
                WriteProperty(o, eMaterialPropertyColor::Type()->GetTypeId(), id, 0, colour);
        }
    });
    for (int i = 0; i < kMaterials; ++i)
        WriteMaterialBlock(w, 16, [&](ObjectFileWriter& o) {
            // Ids 5, 0, 4 and 3 carry the same kinds as in the template, in a different order; id
            // 40 lies outside its range of 0 to 7. Reset therefore has to match by id, not by
            // position.
            o.U32(5);
            WriteProperty(o, eMaterialPropertyColor::Type()->GetTypeId(), 5, 0, colour);
            WriteProperty(o, eMaterialPropertyVec1::Type()->GetTypeId(), 0, 0, vec1);
            WriteProperty(o, eMaterialPropertyVec3::Type()->GetTypeId(), 4, 0, vec3);
            WriteProperty(o, eMaterialPropertyVec1::Type()->GetTypeId(), 3, 0, vec1);
            WriteProperty(o, eMaterialPropertyVec1::Type()->GetTypeId(), 40, 0, vec1);
        });
    return w.Finish();
}

void BM_MaterialLoadWithTemplate(benchmark::State& state)
{
    // Static, so the file is generated once even when the harness calls this function again with
    // more iterations.
    static BenchDisc disc("bench-materials", "materials.obj", MaterialFile());
    cDynamicMemPool pool("material load", 4 * 1024 * 1024, 0);
    std::vector<eMaterial*> materials(kMaterials, nullptr);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("materials.obj"))
        {
            state.SkipWithError("cannot open the material file");
            return;
        }
        auto* materialTemplate = new (&pool) eMaterialTemplate(nullptr);
        // The template block stands first in the file and the materials follow it, so the reads
        // must keep this order on the one open file.
        materialTemplate->Read(file, &pool);
        cManager::Add(materialTemplate);
        for (eMaterial*& material : materials)
        {
            material = new (&pool) eMaterial(nullptr);
            material->Read(file, &pool);
            // The template is attached by hand between Read and Reset, because Reset rebuilds the
            // property list from it.
            material->m_template = materialTemplate;
            material->Reset(&pool, false);
        }
        benchmark::DoNotOptimize(materials.back()->m_properties.GetSize());
        file.Close(false);
        // Materials point at the template, so they go first. Deleting inside the timed loop
        // empties the pool for the next pass, and its cost is part of the result.
        for (eMaterial* material : materials)
            delete material;
        delete materialTemplate;
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_MaterialLoadWithTemplate)->Unit(benchmark::kMillisecond);
} // namespace
