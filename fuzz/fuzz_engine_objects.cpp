// Any bytes as the object file of an engine configuration, a curve, a
// material's render state, a material layer, a texture-coordinate generator
// or a render pass: the first byte picks the reader, the rest is the file.
// Whatever it holds, the reader answers without reading or writing out of
// bounds, a curve read evaluates and edits safely, what a render state,
// layer or pass read resolves and copies, and a generator read gives
// matrices at any time.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eRenderPass.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>

namespace
{
template <class Graph>
void Exercise(Graph& graph)
{
    const float xs[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.5f, 100.0f, 1e30f};
    for (float x : xs)
        (void)graph.Evaluate(x);
    graph.AddPoint(0.75f);
    graph.RemovePoint(0);
    graph.RemovePoint(graph.GetNumKeys() - 1);
    for (float x : xs)
        (void)graph.Evaluate(x);
}

cMemPool& Pool()
{
    static cDynamicMemPool pool("fuzz materials", 256 * 1024, 0);
    return pool;
}

// A registered template whose render state a material's state inherits
// from.
eMaterialTemplate* Template()
{
    static eMaterialTemplate* materialTemplate = [] {
        auto* t = new (&Pool()) eMaterialTemplate(nullptr);
        t->m_renderState->m_nFlags = 0x1F7;
        t->m_renderState->m_nCullMode = 2;
        cManager::Add(t);
        return t;
    }();
    return materialTemplate;
}

void ReadMaterialState(cFile& file)
{
    eMaterialTemplate* materialTemplate = Template();
    auto* material = new (&Pool()) eMaterial(nullptr);
    material->m_template = materialTemplate;
    auto* state = new (&Pool()) eMaterialRenderState(material);
    material->m_renderState.Set(state);
    state->Read(file, &Pool());
    eMaterialRenderState effective;
    eMaterialRenderState::GetEffective(state, state, *materialTemplate->m_renderState.Get(), &effective);
    delete material;
}

void ReadLayer(cFile& file)
{
    auto* layer = new (&Pool()) eMaterialLayer(nullptr);
    layer->Read(file, &Pool());
    layer->Reset(&Pool(), false);
    (void)layer->IsAlphaBlendForced();
    auto* copy = new (&Pool()) eMaterialLayer(nullptr);
    copy->AssignCopy(layer);
    eMaterialRenderState effective;
    eMaterialRenderState::GetEffective(copy->m_renderState, nullptr, *Template()->m_renderState.Get(), &effective);
    delete copy;
    delete layer;
}

void ReadTexCoordGen(cFile& file)
{
    eTexCoordGen generator;
    generator.Read(file, &Pool());
    eTexCoordGen copy;
    copy.AssignCopy(&generator);
    const float times[] = {-3.5f, 0.0f, 0.35f, 2.0f, 1e9f, -1e30f};
    for (float t : times)
    {
        mMatrix4 m;
        m.MakeIdentity();
        copy.GetTextureMatrix(t, &m);
    }
    generator.VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
}

void ReadRenderPass(cFile& file)
{
    auto* pass = new (&Pool()) eRenderPass(nullptr);
    pass->Read(file, &Pool());
    auto* copy = new (&Pool()) eRenderPass(nullptr);
    copy->AssignCopy(pass);
    copy->Reset(&Pool(), false);
    delete copy;
    delete pass;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    switch (data[0] % 9)
    {
    case 0:
    {
        eConfigWii config;
        config.Read(file, nullptr);
        break;
    }
    case 1:
    {
        eDataGraphObject object;
        object.Read(file, nullptr);
        Exercise(object.m_graph);
        (void)object.m_graph.EvaluateDeriv(0.5f);
        break;
    }
    case 2:
    {
        eColorGraphObject object;
        object.Read(file, nullptr);
        Exercise(object.m_graph);
        break;
    }
    case 3:
    {
        eDataGraph graph;
        graph.Read(file, nullptr);
        Exercise(graph);
        break;
    }
    case 4:
    {
        eColorGraph graph;
        graph.Read(file, nullptr);
        Exercise(graph);
        break;
    }
    case 5:
        ReadMaterialState(file);
        break;
    case 6:
        ReadLayer(file);
        break;
    case 7:
        ReadTexCoordGen(file);
        break;
    default:
        ReadRenderPass(file);
        break;
    }
    file.Close(false);
    eConfigBase::s_updateTime = cTimeValue(20);
    eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    return 0;
}
