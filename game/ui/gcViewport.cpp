#include "game/ui/gcViewport.h"

#include "core/cObject.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcViewport, "Viewport", 0xEE, &gcViewport::New, nullptr, nullptr, 0)

gcViewport* gcViewport::s_viewports = nullptr;
bool gcViewport::s_bFullscreen = false;

void gcViewport::CopyCamerasToDrawState()
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
        if (s_viewports[i].m_bEnabled)
            s_viewports[i].m_camera.CopyUpdateToDrawState();
}

void gcViewport::ClearScenesOnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    if (!s_viewports)
        return;
    for (int i = 0; i < kNumViewports; ++i)
        if (s_viewports[i].m_pScene && cObject::WillBeDeleted(s_viewports[i].m_pScene, pool, mark))
            s_viewports[i].m_pScene = nullptr;
}

void gcViewport::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcViewport::Type()))
        return;
    const gcViewport* other = static_cast<const gcViewport*>(source);
    m_camera = other->m_camera;
    m_bEnabled = other->m_bEnabled;
    m_b3D = other->m_b3D;
}

void gcViewport::Initialize()
{
    static gcViewport s_viewportList[kNumViewports];
    s_viewports = s_viewportList;
}

gcViewport* gcViewport::Get(int index)
{
    return s_viewports && index >= 0 && index < kNumViewports ? &s_viewports[index] : nullptr;
}

gcViewport* gcViewport::Get(const gcEntity* entity)
{
    if (!s_viewports || !entity)
        return nullptr;
    for (int i = 0; i < kNumViewports; ++i)
    {
        const gcCamera::gcState* state = s_viewports[i].m_camera.GetCurrentState();
        if (s_viewports[i].m_bEnabled && state->m_eMode >= gcCamera::kModeFollowFixedDirection &&
            state->m_followState.m_hEntity.cHandle::Get() == entity)
            return &s_viewports[i];
    }
    return nullptr;
}
