// Template definitions of gcRenderLoop.h.
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eVideo.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"

template <class TMap>
void gcRenderLoopSteps::MapCopy(TMap& map)
{
    if (map.IsFastForwarding())
        return;
    map.CleanGeomStateChangedList();
    CopyViewsToDrawState();
}

template <class TCheck>
gcUIFullscreenRenderLoopT<TCheck>::gcUIFullscreenRenderLoopT(TCheck* check, gcUITemplate* dialogTemplate)
    : m_pCheck(check)
{
    if (dialogTemplate)
        m_pDialog = gcUI::s_fullscreenUI.OpenDialog(dialogTemplate);
}

template <class TCheck>
gcUIFullscreenRenderLoopT<TCheck>::~gcUIFullscreenRenderLoopT()
{
    if (!m_pDialog)
        return;
    gcUI* current = gcUI::s_pCurrent;
    gcUI::s_pCurrent = &gcUI::s_fullscreenUI;
    m_pDialog->OnClosed();
    gcUI::s_pCurrent = current;
}

// Each check's rule, with the check's type.
template <>
bool gcUIFullscreenRenderLoopT<gcBackgroundLoader>::ShouldContinue() const;
template <>
bool gcUIFullscreenRenderLoopT<gcRegionLoaderExitCheck>::ShouldContinue() const;
template <>
bool gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck>::ShouldContinue() const;
template <>
bool gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck>::ShouldContinue() const;
template <>
bool gcUIFullscreenRenderLoopT<eMoviePauseExitCheck>::ShouldContinue() const;

template <class T>
void gcRenderLoopT(T* subject)
{
    const cTimeValue step = gcRenderLoopSteps::Begin();
    for (bool more = true; more;)
    {
        more = cUpdateOS();
        if constexpr (gcMapLoopType<T>)
        {
            gcRenderLoopSteps::MapInput(step);
            subject->HandleStates();
            if (!subject->Update(step))
                more = false;
            subject->HandleCinematicSkip();
            gcRenderLoopSteps::MapFree();
            gcRenderLoopSteps::MapCopy(*subject);
            subject->Draw();
            eVideo::Flip();
        }
        else
        {
            gcUIDialogInstance* dialog = subject->GetDialog();
            gcRenderLoopSteps::WaitUpdate(step, dialog);
            if (!subject->HasCheck() || !subject->ShouldContinue())
                more = false;
            gcRenderLoopSteps::WaitCopyDrawFlip(dialog);
        }
    }
    gcRenderLoopSteps::End();
}

template <class TMap>
void gcThreadedRenderLoopT<TMap>::Loop(TMap* map)
{
    m_pMap = map;
    const cTimeValue step = gcRenderLoopSteps::Begin();
    eVideo::SetRenderThreadId(GetThreadId());

    // The priming frame: a draw state exists before the first draw.
    gcRenderLoopSteps::MapInput(step);
    map->HandleStates();
    map->Update(step);
    map->HandleCinematicSkip();
    gcRenderLoopSteps::MapFree();
    gcRenderLoopSteps::MapCopy(*map);

    for (bool more = true; more;)
    {
        more = cUpdateOS();
        gcRenderLoopSteps::MapInput(step);
        map->HandleStates();
        eVideo::SetAsRenderThread(false);
        Start();
        // Runs while the render thread draws the previous frame's state.
        if (!map->Update(step))
            more = false;
        cThread::WaitForFinish();
        eVideo::SetAsRenderThread(true);
        map->HandleCinematicSkip();
        gcRenderLoopSteps::MapFree();
        gcRenderLoopSteps::MapCopy(*map);
        eVideo::Flip();
    }
    gcRenderLoopSteps::End();
    m_pMap = nullptr;
    eVideo::SetRenderThreadId(cThread::s_nPrimaryThreadId);
}

template <class TMap>
void gcThreadedRenderLoopT<TMap>::Run()
{
    eVideo::SetAsRenderThread(true);
    eVideo::s_bRenderThreadRunning = true;
    m_pMap->Draw();
    eVideo::SetAsRenderThread(false);
    eVideo::s_bRenderThreadRunning = false;
}
