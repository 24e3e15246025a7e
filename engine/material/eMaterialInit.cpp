#include "engine/material/eMaterialInit.h"

#include "engine/material/eEnvironmentMapCache.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eRenderTargetCache.h"

bool eMaterialInit::Run()
{
    static eEngine::eInitializer eEnvironmentMapCacheRegisterInitializer(
        &eEnvironmentMapCache::Initialize, &eEnvironmentMapCache::Uninitialize, &eEnvironmentMapCache::Flip);
    static eEngine::eInitializer eLightEnvironmentRegisterInitializer(
        &eLightEnvironment::Initialize, &eLightEnvironment::Uninitialize, &eLightEnvironment::Flip);
    static eEngine::eInitializer eRenderTargetCacheRegisterInitializer(
        &eRenderTargetCache::Initialize, &eRenderTargetCache::Uninitialize, &eRenderTargetCache::Flip);
    return true;
}

[[maybe_unused]] static const bool s_materialsInitialized = eMaterialInit::Run();
