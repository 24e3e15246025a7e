#include "game/camera/gcCamera.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
bool gcCamera::s_bPauseModeEnabled = false;

void gcCamera::Reset()
{
    m_updateCamera.Reset();
    m_drawCamera = m_updateCamera;
}

void gcCamera::CopyUpdateToDrawState()
{
    m_drawCamera = m_updateCamera;
}
