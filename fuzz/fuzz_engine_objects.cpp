// Any bytes as the object file of an engine configuration, a curve, a
// material's render state, a material layer, a texture-coordinate generator,
// a render pass, a texture of any stored kind, a material type, template
// (with its properties), material or material set, a renderer, its
// descriptions and steps, a renderer light set, or a light-probe tree: the
// first byte picks the reader, the rest is the file. Whatever it holds, the
// reader answers without reading or writing out of bounds, a curve read
// evaluates and edits safely, what a render state, layer or pass read
// resolves and copies, a generator read gives matrices at any time, what a
// texture or material read resets, copies, lists and computes safely, and a
// probe tree read answers its searches.
#include "core/cFile.h"
#include "core/cFilename.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eCubeMap.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eFrameBufferTexture.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/material/eProceduralCube.h"
#include "engine/material/eProceduralTexture.h"
#include "engine/material/eReflectionTexture.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eInternalTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eCameraEffect.h"
#include "engine/render/eDrawContext.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderFixedFunction.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderQuad.h"
#include "engine/render/eRenderSurfaceMgr.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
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

// The pools of one input: the materials pool with its video pool, and the
// registered template that material states inherit from. They are made
// afresh for every input, so nothing an input leaves in them reaches the
// next.
class InputPools
{
public:
    InputPools()
    {
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
        s_pCurrent = this;
    }
    ~InputPools()
    {
        delete m_pTemplate;
        s_pCurrent = nullptr;
    }
    InputPools(const InputPools&) = delete;
    InputPools& operator=(const InputPools&) = delete;

    static InputPools& Current() { return *s_pCurrent; }
    cMemPool& Pool() { return m_pool; }
    eMaterialTemplate* Template()
    {
        if (!m_pTemplate)
        {
            m_pTemplate = new (&m_pool) eMaterialTemplate(nullptr);
            m_pTemplate->m_renderState->m_nFlags = 0x1F7;
            m_pTemplate->m_renderState->m_nCullMode = 2;
            cManager::Add(m_pTemplate);
        }
        return m_pTemplate;
    }

private:
    static inline InputPools* s_pCurrent = nullptr;
    cDynamicMemPool m_video{"fuzz video", 256 * 1024, 0};
    cDynamicMemPool m_pool{"fuzz materials", 256 * 1024, 0};
    eMaterialTemplate* m_pTemplate = nullptr;
};

cMemPool& Pool()
{
    return InputPools::Current().Pool();
}

// A registered template whose render state a material's state inherits
// from.
eMaterialTemplate* Template()
{
    return InputPools::Current().Template();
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
void ReadTextureMap(cFile& file)
{
    auto* map = new (&Pool()) eTextureMap(nullptr);
    map->Read(file, &Pool());
    map->Reset(&Pool(), false);
    cVector<cFilename> files;
    map->GetExternalDependencies(files);
    eDrawContext dc;
    int width = 0;
    map->GetSizeFormat(dc, &width, nullptr, nullptr, nullptr);
    auto* copy = new (&Pool()) eTextureMap(nullptr);
    copy->AssignCopy(map);
    delete copy;
    delete map;
}

void ReadOtherTexture(cFile& file, uint8_t kind)
{
    eDrawContext dc;
    int width = 0;
    if (kind == 0)
    {
        auto* cube = new (&Pool()) eCubeMap(nullptr);
        cube->Read(file, &Pool());
        cVector<cFilename> files;
        cube->GetExternalDependencies(files);
        cube->GetSizeFormat(dc, &width, nullptr, nullptr, nullptr);
        delete cube;
    }
    else if (kind == 1)
    {
        auto* texture = new (&Pool()) eInstanceTexture(nullptr);
        texture->Read(file, &Pool());
        texture->GetSizeFormat(dc, &width, nullptr, nullptr, nullptr);
        delete texture;
    }
    else
    {
        eInternalTexture texture;
        texture.Read(file, &Pool());
    }
}

// Every constant the properties of a list compute.
void ComputeAll(const cBaseArrayT<eMaterialProperty>& properties)
{
    eDrawContext dc;
    eCamera camera;
    const float times[] = {0.0f, 2.5f, -7.0f, 1e30f};
    for (float t : times)
    {
        dc.m_materialConstant.x = t;
        for (int i = 0; i < properties.GetSize(); ++i)
            if (const eMaterialProperty* p = properties[i])
            {
                eMaterialProperty::tConstant out[eMaterialProperty::kMaxConstants];
                for (int slots = 0; slots <= 5; ++slots)
                    (void)p->ComputeConstants(dc, camera, slots, out);
                (void)p->IsProcedural();
            }
    }
}

eMaterialTemplate* ReadTemplate(cFile& file)
{
    auto* materialTemplate = new (&Pool()) eMaterialTemplate(nullptr);
    materialTemplate->Read(file, &Pool());
    materialTemplate->Reset(&Pool(), false);
    ComputeAll(materialTemplate->m_properties);
    auto* copy = new (&Pool()) eMaterialTemplate(nullptr);
    copy->AssignCopy(materialTemplate);
    copy->VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    (void)copy->HasPrograms(0, 0, 0);
    delete copy;
    return materialTemplate;
}

// A template, then a material of that template: a read material rebuilds
// its properties from it.
void ReadMaterial(cFile& file)
{
    eMaterialTemplate* materialTemplate = ReadTemplate(file);
    materialTemplate->m_nRevisionStamp = 1;
    cManager::Add(materialTemplate);
    auto* material = new (&Pool()) eMaterial(nullptr);
    material->m_template = materialTemplate;
    material->Read(file, &Pool());
    material->m_template = materialTemplate;
    material->Reset(&Pool(), false);
    ComputeAll(material->m_properties);
    (void)material->GetCullFlags();
    (void)material->GetPixelFormat();
    (void)material->GetDiffuseMap();
    auto* copy = new (&Pool()) eMaterial(nullptr);
    copy->AssignCopy(material);
    copy->Reset(&Pool(), false);
    copy->VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    delete copy;
    delete material;
    delete materialTemplate;
}

void ReadTypeOrSet(cFile& file, bool type)
{
    if (type)
    {
        auto* materialType = new (&Pool()) eMaterialType(nullptr);
        materialType->Read(file, &Pool());
        auto* copy = new (&Pool()) eMaterialType(nullptr);
        copy->AssignCopy(materialType);
        delete copy;
        delete materialType;
        return;
    }
    auto* set = new (&Pool()) eMaterialSet(nullptr);
    set->Read(file, &Pool());
    (void)set->GetCullFlags();
    delete set;
}
void ReadSkin(cFile& file)
{
    auto* skin = new (&Pool()) eSkin(nullptr);
    skin->Read(file, &Pool());
    auto* copy = new (&Pool()) eSkin(nullptr);
    copy->AssignCopy(skin);
    copy->VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    delete copy;
    delete skin;
}

// A renderer read, copied, visited, initialised and run through a view
// with its bins and quads drawn; any kind of its parts read and copied.
// The renderer configuration, built afresh in its own pools (as video
// start-up does), read, visited and destroyed.
void ReadRendererConfig(cFile& file)
{
    if (!eRendererConfig::Initialize())
        return;
    eRendererConfig* config = eRendererConfig::Get();
    config->Read(file, &eRendererConfig::s_memPool);
    config->VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    eRendererConfig::Uninitialize();
    eDrawContext::s_hCurrentRenderer.Empty();
}

void ReadRendererObject(cFile& file, int kind)
{
    if (kind == 7)
    {
        ReadRendererConfig(file);
        return;
    }
    static const bool pools = (eRenderTargetMgr::InitializeFreeList(), true);
    (void)pools;
    cBase* object = nullptr;
    switch (kind)
    {
    case 0:
        object = new (&Pool()) eRenderBufferSurface(nullptr);
        break;
    case 1:
        object = new (&Pool()) eRenderBuffer(nullptr);
        break;
    case 2:
        object = new (&Pool()) eRenderBin(nullptr);
        break;
    case 3:
        object = new (&Pool()) eRenderQuad(nullptr);
        break;
    case 4:
        object = new (&Pool()) eRenderFixedFunction(nullptr);
        break;
    case 5:
        object = new (&Pool()) eRendererLightSet(nullptr);
        break;
    default:
        object = new (&Pool()) eRenderer(nullptr);
        break;
    }
    object->Read(file, &Pool());
    cBase* copy = object->GetType()->GetFactory()(&Pool(), nullptr);
    copy->AssignCopy(object);
    copy->VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    delete copy;
    if (object->IsA(eRenderer::Type()))
    {
        auto* renderer = static_cast<eRenderer*>(object);
        eRenderSurface::s_bHostSurfaces = true;
        renderer->Initialize(640, 480);
        eDrawContext dc;
        eCamera camera;
        const eViewport viewports[] = {{0, 0, 640, 480}, {320, 0, 320, 240}};
        for (const eViewport& viewport : viewports)
        {
            renderer->Begin(dc, nullptr, 0, viewport);
            int group = 0;
            for (int i = 0; i < renderer->m_steps.GetSize(); ++i)
            {
                const eRenderEntry* step = renderer->m_steps[i];
                eRenderTarget* target = nullptr;
                if (step && !step->IsA(eRenderFixedFunction::Type()) &&
                    renderer->FindBufferTarget(step->m_nBufferId, &target))
                    group = step->Draw(dc, true, camera, viewport, nullptr, group);
            }
            renderer->End(dc, nullptr, 0, viewport);
        }
        renderer->Uninitialize();
        eRenderSurface::s_bHostSurfaces = false;
    }
    else if (object->IsA(eRendererLightSet::Type()))
    {
        for (int i = -1; i <= eRendererLightSet::kNumSlots; ++i)
            (void)static_cast<eRendererLightSet*>(object)->GetSlot(i).Get();
    }
    delete object;
}

// A probe tree read answers both searches anywhere and copies.
void ReadProbeTree(cFile& file)
{
    auto* tree = new (&Pool()) eIBLProbeTree(nullptr);
    if (tree->Read(file, &Pool()))
    {
        const mVec3 points[] = {{0, 0, 0}, {1, -2, 3}, {-1e6f, 5, 1e6f}, {0.5f, 0.5f, 0.5f}};
        for (const mVec3& at : points)
        {
            eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
            for (float scale : {1.0f, 4.0f})
                tree->GetClosestIBLProbes(at, 0, samples, scale);
            tree->GetClosestIBLProbe(at, 1, samples);
        }
        eIBLProbeTree copy;
        copy.AssignCopy(tree);
    }
    delete tree;
}

// One object of T read from the file; it is copied and the copy walks its
// references.
template <class T>
void ReadCopyAndVisit(cFile& file)
{
    T* read = cPoolNew<T>(&Pool(), nullptr);
    T* copy = cPoolNew<T>(&Pool(), nullptr);
    read->Read(file, &Pool());
    copy->AssignCopy(read);
    copy->VisitReferences(0x40000000u, nullptr, nullptr, nullptr, 0);
    delete copy;
    delete read;
}

// Kinds 0-4: a camera effect, its layer, its quad geom, an environment, an
// environment map.
void ReadCameraEffectOrEnvironment(cFile& file, int kind)
{
    switch (kind)
    {
    case 0:
        return ReadCopyAndVisit<eCameraEffect>(file);
    case 1:
        return ReadCopyAndVisit<eCameraEffectLayer>(file);
    case 2:
        return ReadCopyAndVisit<eCameraEffectGeom>(file);
    case 3:
        return ReadCopyAndVisit<eEnvironment>(file);
    default:
        return ReadCopyAndVisit<eEnvironmentMap>(file);
    }
}

// Textures produced while drawing: offscreen, frame buffer, reflection,
// procedural (2-D or cube by the kind's next value), each read, sized and
// copied.
void ReadProducedTexture(cFile& file, uint8_t kind)
{
    eDrawContext dc;
    eTexture* texture = nullptr;
    switch (kind % 5)
    {
    case 0:
        texture = cPoolNew<eOffscreenTexture>(&Pool(), nullptr);
        break;
    case 1:
        texture = cPoolNew<eFrameBufferTexture>(&Pool(), nullptr);
        break;
    case 2:
        texture = cPoolNew<eReflectionTexture>(&Pool(), nullptr);
        break;
    case 3:
        texture = cPoolNew<eProceduralTexture>(&Pool(), nullptr);
        break;
    default:
        texture = cPoolNew<eProceduralCube>(&Pool(), nullptr);
        break;
    }
    if (!texture)
        return;
    texture->Read(file, &Pool());
    int width = 0;
    int height = 0;
    eRenderSurface::eFormat colour = eRenderSurface::kFormatNone;
    eRenderSurface::eFormat depth = eRenderSurface::kFormatNone;
    texture->GetSizeFormat(dc, &width, &height, &colour, &depth);
    cObject* copy = static_cast<cObject*>(texture->GetType()->New(&Pool(), nullptr));
    if (copy)
        copy->AssignCopy(texture);
    delete copy;
    delete texture;
}

// The first byte picks the reader; for the renderer reader it also picks
// the kind (the byte divided by the number of readers). The byte 0xFF,
// which no earlier seed uses, picks the probe-tree reader.
constexpr int kNumReaders = 19;
constexpr int kRendererReader = 18;
constexpr uint8_t kProbeTreeReader = 0xFF;
// Bytes no earlier seed uses pick the camera-effect readers (0xF4-0xF6),
// then the environment (0xF7) and the environment map (0xF8).
constexpr uint8_t kCameraEffectReader = 0xF4; // to 0xF8
// The byte 0xFA, which no earlier seed uses, picks the produced-texture
// reader; the next byte picks the kind.
constexpr uint8_t kProducedTextureReader = 0xFA;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    InputPools pools;
    cFile file;
    // The produced-texture reader's kind byte comes before its file.
    const size_t skip = data[0] == kProducedTextureReader ? 2 : 1;
    if (size < skip || !FuzzOpenDiscFile(file, data + skip, size - skip))
        return 0;
    if (data[0] == kProducedTextureReader)
    {
        ReadProducedTexture(file, data[1]);
        file.Close(false);
        return 0;
    }
    if (data[0] == kProbeTreeReader)
    {
        ReadProbeTree(file);
        return 0;
    }
    if (data[0] >= kCameraEffectReader && data[0] <= kCameraEffectReader + 4)
    {
        ReadCameraEffectOrEnvironment(file, data[0] - kCameraEffectReader);
        file.Close(false);
        return 0;
    }
    switch (data[0] % kNumReaders)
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
    case 8:
        ReadRenderPass(file);
        break;
    case 9:
        ReadTextureMap(file);
        break;
    case 10:
    case 11:
    case 12:
        ReadOtherTexture(file, static_cast<uint8_t>(data[0] % kNumReaders - 10));
        break;
    case 13:
        delete ReadTemplate(file);
        break;
    case 14:
        ReadMaterial(file);
        break;
    case 15:
    case 16:
        ReadTypeOrSet(file, data[0] % kNumReaders == 15);
        break;
    case kRendererReader:
        ReadRendererObject(file, data[0] / kNumReaders);
        break;
    default:
        ReadSkin(file);
        break;
    }
    file.Close(false);
    eConfigBase::s_updateTime = cTimeValue(20);
    eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    return 0;
}
