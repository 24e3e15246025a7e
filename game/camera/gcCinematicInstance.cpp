#include "game/camera/gcCinematicInstance.h"

gcCinematicInstance* gcCinematicInstance::s_pFirstActive = nullptr;
gcCinematicInstance* gcCinematicInstance::s_pFirstDestroy = nullptr;

void gcCinematicInstance::Play(cHandle object, float time)
{
    m_object = object;
    m_fTime = time;
    m_elapsed = cTimeValue(0);
    m_bRunning = true;
}

void gcCinematicInstance::Stop(bool)
{
    m_bRunning = false;
}
