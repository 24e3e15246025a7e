/*
 * Holds the one renderer configuration, which lives in a memory pool of its own with a second pool
 * for video data. Initialize clears away the previous object, sizes both pools, constructs the new
 * one and loads it; the constructor publishes it in s_pRendererConfig and the destructor withdraws
 * it. Read replaces the stored fields in file order, and Reset then builds what is derived from
 * them: the sun lights, the decal system, the pass numbers and, if none is set, the current
 * renderer. Those built objects belong to the configuration and are deleted by Free.
 */
#include "engine/render/eRendererConfig.h"

#include "core/cEnumeration.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/font/eFont.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTexture.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"

#include <cstdio>
#include <new>

C_REFLECTED_TYPE(eRendererConfig, "Renderer Config", 0x279, &eRendererConfig::New, "RenderConfig", "rcfg", 1)
C_REFLECTED_TYPE(eRendererConfigGroup, nullptr, 0x313, &eRendererConfigGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eRendererConfig::Type()))

eRendererConfig* eRendererConfig::s_pRendererConfig = nullptr;
// Holds the result of the last Load. Initialize can return true while this is false, so it is the
// one to ask whether there is data.
bool eRendererConfig::s_bLoaded = false;
// Initialize allocates the memory of both pools, with sizes taken from the engine configuration,
// before anything is placed in them.
cStaticMemPool eRendererConfig::s_memPool("RendererConfig", 0, 0);
cStaticMemPool eRendererConfig::s_videoPool("RendererConfig Video", 0, 2);

namespace
{
// A stored handle read into a cleared one.
template <class H>
bool ReadHandles(cReadBlock& block, cMemPool* pool, H* handles, int count)
{
    // Each handle is emptied just before its own read. If the third of three fails, the first two
    // are new and the third is empty; handles further on in the block keep their earlier values.
    for (int i = 0; i < count; ++i)
    {
        handles[i].Empty();
        if (!handles[i].Read(block, pool))
            return false;
    }
    return true;
}

template <class H>
bool ReadHandle(cReadBlock& block, cMemPool* pool, H& handle)
{
    return ReadHandles(block, pool, &handle, 1);
}

// A stored count, then the handles of both triples; a count above 3 reads
// and drops the handles that do not fit.
bool ReadTriples(cReadBlock& block, cMemPool* pool, cHandle (&first)[3], cHandle (&second)[3])
{
    int n = 0;
    if (!block.Read(n))
        return false;
    // Tests the count against the block before the loops run. A count of 5 means 10 handles, 5 for
    // each triple, of 4 bytes each.
    if (n > 0 && !block.CanHold(2ull * static_cast<unsigned>(n), 4))
        return false;
    cHandle* triples[2] = {first, second};
    // All handles of the first triple are stored before those of the second. With a count of 5,
    // handles 3 and 4 of each are read into a temporary, since the reader must pass them to reach
    // what follows. With 2, the third entry of each triple keeps its value, and with 0 or less
    // nothing is read.
    for (cHandle* triple : triples)
        for (int i = 0; i < n; ++i)
        {
            cHandle dropped;
            if (!ReadHandle(block, pool, i < 3 ? triple[i] : dropped))
                return false;
        }
    return true;
}

void VisitIfSet(const cHandle& handle, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                unsigned pass)
{
    // An unset handle is passed over, so the callback is not called for a null target from here.
    if (cObject* target = handle.Get())
        cObject::VisitReference(target, mark, from, callback, user, pass);
}

template <class H>
void VisitAll(const H* handles, int count, unsigned mark, cBase* from, cVisitCallback callback, void* user,
              unsigned pass)
{
    for (int i = 0; i < count; ++i)
        VisitIfSet(handles[i], mark, from, callback, user, pass);
}

template <class T>
void VisitList(const cArray<T>& list, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    VisitAll(list.GetData(), list.GetSize(), mark, from, callback, user, pass);
}
} // namespace

eRendererConfig::eRendererConfig(cBase* owner) : cFactory(owner)
{
    // The object finds its pool by its own address. Inside one it becomes the pool's factory and
    // registers the video pool under the video pool id; an object built outside a pool skips both.
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
    {
        pool->SetFactory(this);
        pool->SetValue(eVideo::GetVideoPoolId(), &s_videoPool);
    }
    // The configuration constructed last becomes the global one. Initialize relies on this and
    // does not store the pointer itself.
    s_pRendererConfig = this;
    SetGUID(cGUID(1, 1));
    SetName("RendererConfig");
    SetFactoryReloaded(false);
    CreateGroups(false, true, false, nullptr);
}

eRendererConfig::~eRendererConfig()
{
    // Called while the current handle still names the old renderer, so the listener gets both the
    // old one and an empty new one. The handle is emptied only afterwards.
    if (eDrawContext::s_pOnRendererChanged)
        eDrawContext::s_pOnRendererChanged(eDrawContext::s_hCurrentRenderer, cHandleT<eRenderer>());
    eDrawContext::s_hCurrentRenderer.Empty();
    Free();
    DeleteGroups();
    // A configuration constructed later may have taken the global pointer, which then stays as it
    // is.
    if (s_pRendererConfig == this)
        s_pRendererConfig = nullptr;
    m_geomTemplates.RemoveAll();
    m_textureList.RemoveAll();
    m_rendererVariableDefaults.RemoveAll();
    m_renderers.RemoveAll();
    m_renderPasses.RemoveAll();
}

// The pointers are cleared as well as deleted, because Reset takes a null pointer as the sign to
// build the object again. Calling it twice does no harm.
void eRendererConfig::Free()
{
    for (int i = kNumSunTypes - 1; i >= 0; --i)
    {
        delete m_pSunLights[i];
        m_pSunLights[i] = nullptr;
    }
    delete m_pDecalSystem;
    m_pDecalSystem = nullptr;
}

// The sun lights and the decal system are not copied. They belong to one configuration each, and
// Reset makes them from the copied templates.
void eRendererConfig::AssignCopy(const cBase* source)
{
    if (!source || !source->GetType()->IsDerivedFrom(Type()))
        return;
    cFactory::AssignCopy(source);
    const auto* other = static_cast<const eRendererConfig*>(source);
    m_bOcclusionEnabled = other->m_bOcclusionEnabled;
    m_renderPasses = other->m_renderPasses;
    m_renderers = other->m_renderers;
    m_defaultRenderer = other->m_defaultRenderer;
    m_secondRenderer = other->m_secondRenderer;
    m_thirdRenderer = other->m_thirdRenderer;
    m_defaultRenderPass = other->m_defaultRenderPass;
    m_defaultEnvironment = other->m_defaultEnvironment;
    m_rendererVariableEnum = other->m_rendererVariableEnum;
    m_rendererVariableDefaults = other->m_rendererVariableDefaults;
    m_materialType = other->m_materialType;
    m_textureList = other->m_textureList;
    m_spareReference = other->m_spareReference;
    m_roomMaterial = other->m_roomMaterial;
    m_copyMaterial = other->m_copyMaterial;
    m_lightEnvMaterial = other->m_lightEnvMaterial;
    m_maskMaterial = other->m_maskMaterial;
    m_material = other->m_material;
    m_font = other->m_font;
    m_secondMaterialType = other->m_secondMaterialType;
    m_geomTemplates = other->m_geomTemplates;
    for (int i = 0; i < 3; ++i)
    {
        m_textures[i] = other->m_textures[i];
        m_lightMaterialLayers[i] = other->m_lightMaterialLayers[i];
        m_materials[i] = other->m_materials[i];
        m_sunLightTemplates[i] = other->m_sunLightTemplates[i];
        m_referenceTripleA[i] = other->m_referenceTripleA[i];
        m_referenceTripleB[i] = other->m_referenceTripleB[i];
    }
    for (int i = 0; i < 2; ++i)
    {
        m_extraMaterials[i] = other->m_extraMaterials[i];
        m_shadowMaterials[i] = other->m_shadowMaterials[i];
        m_shadowTextures[i] = other->m_shadowTextures[i];
        m_spareReferences[i] = other->m_spareReferences[i];
    }
}

bool eRendererConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Comes after the version and factory checks, so a refused block leaves the sun lights and the
    // decal system standing. From here on they are dropped, as they were built from fields about
    // to be replaced.
    Free();
    const bool ok = ReadGroups(block, pool) && ReadFields(block, pool, version);
    // Also runs when the fields ended early, so the configuration has its derived objects again,
    // built from whatever was read.
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

bool eRendererConfig::ReadFields(cReadBlock& block, cMemPool* pool, unsigned version)
{
    // The chain follows the stored order and stops at the first failure, so no two reads may
    // change places.
    bool ok = block.Read(m_bOcclusionEnabled) && block.Read(m_renderPasses) && block.Read(m_renderers) &&
              block.Read(m_rendererVariableDefaults) && ReadHandle(block, pool, m_rendererVariableEnum) &&
              ReadHandle(block, pool, m_defaultRenderer) && ReadHandle(block, pool, m_secondRenderer);
    if (ok && version >= 91)
        ok = ReadHandle(block, pool, m_thirdRenderer);
    // The sun light templates are stored in the order 1, 0, 2, which is why they are read one by
    // one and not as an array.
    ok = ok && ReadHandle(block, pool, m_defaultRenderPass) && ReadHandle(block, pool, m_materialType) &&
         ReadHandle(block, pool, m_defaultEnvironment) && ReadHandles(block, pool, m_lightMaterialLayers, 3) &&
         ReadHandles(block, pool, m_materials, 3) && ReadHandle(block, pool, m_spareReference) &&
         ReadHandle(block, pool, m_copyMaterial) && ReadHandle(block, pool, m_lightEnvMaterial) &&
         ReadHandles(block, pool, m_shadowTextures, 2) && ReadHandle(block, pool, m_sunLightTemplates[1]) &&
         ReadHandle(block, pool, m_sunLightTemplates[0]) && ReadHandle(block, pool, m_sunLightTemplates[2]) &&
         ReadHandle(block, pool, m_roomMaterial) && ReadHandle(block, pool, m_material) &&
         ReadHandle(block, pool, m_font) && ReadHandle(block, pool, m_maskMaterial) &&
         ReadHandles(block, pool, m_extraMaterials, 2) && ReadHandles(block, pool, m_shadowMaterials, 2);
    // Version 89 alone carries one more handle here, which is read and dropped to keep the
    // following fields in step.
    if (ok && version == 89)
        ok = cHandle().SkipRead(block, pool);
    ok = ok && ReadHandles(block, pool, m_textures, 3) && block.Read(m_textureList) &&
         ReadTriples(block, pool, m_referenceTripleA, m_referenceTripleB);
    // Up to version 91 a single template is stored, and it becomes a list of one; from 92 on the
    // list itself is stored. The size is tested after SetSize so that the entry is written only if
    // it exists.
    if (ok && version <= 91)
    {
        cHandleT<eGeomTemplate> single;
        ok = ReadHandle(block, pool, single);
        m_geomTemplates.SetSize(1);
        if (m_geomTemplates.GetSize() == 1)
            m_geomTemplates[0] = single;
    }
    else if (ok)
    {
        ok = block.Read(m_geomTemplates);
    }
    return ok && ReadHandles(block, pool, m_spareReferences, 2) && ReadHandle(block, pool, m_secondMaterialType);
}

void eRendererConfig::Reset(cMemPool* pool, bool)
{
    // The defaults run parallel to the enumeration, one value per variable. An enumeration of 5
    // gives 5 entries, with 0.0 as the fill value; an empty or absent one gives none.
    const cEnumeration* variables = m_rendererVariableEnum.Get();
    const int count = variables ? variables->GetSize() : 0;
    if (count <= 0)
        m_rendererVariableDefaults.RemoveAll();
    else
        m_rendererVariableDefaults.SetSize(count, 0.0f);

    for (int i = 0; i < kNumSunTypes; ++i)
    {
        const eGeomTemplate* sunTemplate = m_sunLightTemplates[i].Get();
        // An instance is kept across a Reset while its template is the same. It is deleted when
        // the template is gone or another one is set, and in the second case the next step builds
        // its successor.
        if (!sunTemplate || (m_pSunLights[i] && m_pSunLights[i]->GetTemplate() != sunTemplate))
        {
            delete m_pSunLights[i];
            m_pSunLights[i] = nullptr;
        }
        if (!m_pSunLights[i] && sunTemplate)
            eGeomTemplate::CreateAndResetInstance(pool, this, sunTemplate, &m_pSunLights[i]);
    }

    // Made once and kept over later Resets until Free. The allocation from the pool may give null,
    // so the pointer is tested again before use.
    if (!m_pDecalSystem)
        m_pDecalSystem = new (pool) eDecalSystem(this);
    if (m_pDecalSystem)
        m_pDecalSystem->Reset(pool, true);

    // Must follow every change of the pass list, since the passes carry their own position.
    NumberRenderPasses();

    // The default is chosen only when there is no current renderer, so a Reset does not undo a
    // choice made elsewhere. As in the destructor, the listener is called before the handle
    // changes.
    if (!eDrawContext::s_hCurrentRenderer.Get())
    {
        if (eDrawContext::s_pOnRendererChanged)
            eDrawContext::s_pOnRendererChanged(eDrawContext::s_hCurrentRenderer, m_defaultRenderer);
        eDrawContext::s_hCurrentRenderer = m_defaultRenderer;
    }
}

// Owned objects such as the sun lights are not visited here; only handles are, with this
// configuration as the one they are reached from.
void eRendererConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                      unsigned pass)
{
    cFactory::VisitReferences(mark, from, callback, user, pass);
    VisitIfSet(m_rendererVariableEnum, mark, this, callback, user, pass);
    VisitAll(m_lightMaterialLayers, 3, mark, this, callback, user, pass);
    VisitAll(m_materials, 3, mark, this, callback, user, pass);
    VisitAll(m_shadowTextures, 2, mark, this, callback, user, pass);
    VisitAll(m_sunLightTemplates, kNumSunTypes, mark, this, callback, user, pass);
    VisitIfSet(m_roomMaterial, mark, this, callback, user, pass);
    VisitIfSet(m_material, mark, this, callback, user, pass);
    VisitIfSet(m_font, mark, this, callback, user, pass);
    VisitAll(m_extraMaterials, 2, mark, this, callback, user, pass);
    VisitAll(m_shadowMaterials, 2, mark, this, callback, user, pass);
    VisitList(m_renderPasses, mark, this, callback, user, pass);
    VisitList(m_renderers, mark, this, callback, user, pass);
    VisitIfSet(m_defaultRenderer, mark, this, callback, user, pass);
    VisitIfSet(m_secondRenderer, mark, this, callback, user, pass);
    VisitIfSet(m_thirdRenderer, mark, this, callback, user, pass);
    VisitIfSet(m_defaultRenderPass, mark, this, callback, user, pass);
    VisitIfSet(m_materialType, mark, this, callback, user, pass);
    VisitIfSet(m_secondMaterialType, mark, this, callback, user, pass);
    VisitIfSet(m_copyMaterial, mark, this, callback, user, pass);
    VisitIfSet(m_lightEnvMaterial, mark, this, callback, user, pass);
    VisitAll(m_textures, 3, mark, this, callback, user, pass);
    VisitList(m_geomTemplates, mark, this, callback, user, pass);
    VisitList(m_textureList, mark, this, callback, user, pass);
    VisitIfSet(m_defaultEnvironment, mark, this, callback, user, pass);
}

int eRendererConfig::GetNumRenderPasses()
{
    // Can be asked before Initialize or after Uninitialize and then gives 0.
    return s_pRendererConfig ? s_pRendererConfig->m_renderPasses.GetSize() : 0;
}

void eRendererConfig::NumberRenderPasses()
{
    // The index is the place in the list, gaps included: with the second of three handles empty,
    // the others get 0 and 2. A pass listed twice keeps the later place.
    for (int i = 0; i < m_renderPasses.GetSize(); ++i)
        if (eRenderPass* pass = m_renderPasses[i].Get())
            pass->m_nIndex = i;
}

bool eRendererConfig::Initialize()
{
    // The previous object lives in the pool whose memory is released below, so it has to be
    // destroyed first.
    Uninitialize();
    s_bLoaded = false;
    const eConfigBase* config = eConfigBase::s_pInstance;
    // Without an engine configuration both pools get the same default size.
    const unsigned sizes[2] = {
        static_cast<unsigned>(config ? config->GetRendererConfigMemPoolSize() : eConfigBase::kDefaultRendererConfigMemPoolSize),
        static_cast<unsigned>(config ? config->GetRendererConfigVideoMemPoolSize()
                                     : eConfigBase::kDefaultRendererConfigMemPoolSize),
    };
    cStaticMemPool* pools[2] = {&s_memPool, &s_videoPool};
    for (int i = 0; i < 2; ++i)
    {
        cMemAllocator& a = pools[i]->GetFastAllocator();
        a.Reset();
        a.FreePoolMemory();
        a.AllocPoolMemory(sizes[i], nullptr);
    }
    // The memory comes from the pool itself, not the heap, so that the constructor finds the pool
    // from the object's address.
    void* memory = s_memPool.GetAllocator()->Malloc(sizeof(eRendererConfig), 4, nullptr, -1);
    if (!memory)
        return false;
    eRendererConfig* made = new (memory) eRendererConfig(nullptr);
    s_bLoaded = made->Load();
    // A failed load is reported but not fatal: the empty configuration stays in place and the
    // result is still true. Only a lack of memory for the object returns false.
    if (!s_bLoaded)
    {
        cStr path;
        made->GetFilename(&path);
        std::fprintf(stderr, "renderer configuration %s did not load: no render passes\n", path.Get());
    }
    return true;
}

void eRendererConfig::Uninitialize()
{
    // The destructor clears the global pointer, so a second call does nothing. The pools keep
    // their memory until the next Initialize.
    if (s_pRendererConfig)
        delete s_pRendererConfig;
}
