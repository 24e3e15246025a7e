#include "engine/render/eRendererConfig.h"

#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderPass.h"

#include <new>

eRendererConfig* eRendererConfig::s_pRendererConfig = nullptr;
cStaticMemPool eRendererConfig::s_memPool("RendererConfig", 0, 0);
cStaticMemPool eRendererConfig::s_videoPool("RendererConfig Video", 0, 0);

eRendererConfig::eRendererConfig(cBase* owner) : cFactory(owner)
{
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
    {
        pool->SetFactory(this);
        pool->SetValue(eVideo::GetVideoPoolId(), &s_videoPool);
    }
    s_pRendererConfig = this;
    SetGUID(cGUID(1, 1));
    SetName("RendererConfig");
}

eRendererConfig::~eRendererConfig()
{
    if (s_pRendererConfig == this)
        s_pRendererConfig = nullptr;
}

void eRendererConfig::AssignCopy(const cBase* source)
{
    cObject::AssignCopy(source);
}

int eRendererConfig::GetNumRenderPasses()
{
    return s_pRendererConfig ? s_pRendererConfig->m_renderPasses.GetSize() : 0;
}

void eRendererConfig::NumberRenderPasses()
{
    for (int i = 0; i < m_renderPasses.GetSize(); ++i)
        if (eRenderPass* pass = m_renderPasses[i].Get())
            pass->m_nIndex = i;
}

bool eRendererConfig::Initialize()
{
    Uninitialize();
    const eConfigBase* config = eConfigBase::s_pInstance;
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
    void* memory = s_memPool.GetAllocator()->Malloc(sizeof(eRendererConfig), 4, nullptr, -1);
    if (!memory)
        return false;
    new (memory) eRendererConfig(nullptr);
    return true;
}

void eRendererConfig::Uninitialize()
{
    if (s_pRendererConfig)
        delete s_pRendererConfig;
}
