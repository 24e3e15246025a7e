#include "engine/material/eLightEnvironment.h"

eLightEnvironment::eIBLInfo eLightEnvironment::s_pEnv[eLightEnvironment::kNumCells];
int eLightEnvironment::s_nEnv = 1;
eRenderTarget* eLightEnvironment::s_pRenderTarget = nullptr;

bool eLightEnvironment::Initialize()
{
    return true;
}

void eLightEnvironment::Uninitialize() {}

void eLightEnvironment::Flip()
{
    s_nEnv = 1;
}

bool eLightEnvironment::RequestDiffuseEnv(const mVec3&, bool, mVec4*)
{
    return true;
}

void eLightEnvironment::GetAmbientColor(const eWorld*, const mVec3&, mVec3*) {}

void eLightEnvironment::Render(eDrawContext&, const eCamera&, const eWorld*) {}
