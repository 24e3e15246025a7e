/*
 * Supplies the steps that the frame loops are built from and the rules by which the full-screen
 * wait loops end. A wait frame runs WaitUpdate, then the loop object's ShouldContinue, then
 * WaitCopyDrawFlip, and a null dialog switches both steps to the normal user interfaces. Map
 * frames use MapInput, MapFree and CopyViewsToDrawState instead. The steps hold no state of their
 * own and work on the program's global game, interface, video and network objects.
 */
#include "game/runtime/gcRenderLoop.h"

#include "core/cFileSystem.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInput.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/render/eDrawContext.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameCore.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

namespace
{
constexpr unsigned kClearAll = 7; // colour, depth and stencil
constexpr unsigned kBlack = 0xFF000000;
} // namespace

cTimeValue gcRenderLoopSteps::Begin()
{
    const cTimeValue step = eConfigBase::s_updateTime;
    eInput::RecheckPresent();
    return step;
}

void gcRenderLoopSteps::End()
{
    eVideo::Flush();
    eVideo::InvalidateTextureCache();
}

void gcRenderLoopSteps::MapInput(cTimeValue step)
{
    // Read once before the messages and the game run, so that input and the game core get the same
    // answer for the whole frame even if one of them starts or ends a cinematic.
    const bool fullscreenCinematic = gcStreamedCinematic::IsFullscreenPlaying();
    gcEntity::ProcessQueuedMessages();
    eInput::Update(step, true, !fullscreenCinematic);
    if (gcGame* game = gcGame::s_pGame)
        game->Update(step);
    gcGameCore::Update(step, !fullscreenCinematic);
}

void gcRenderLoopSteps::MapFree()
{
    gcEntity::FreeAllDestroyed();
    gcUI::FreeAllDestroyed();
}

void gcRenderLoopSteps::CopyViewsToDrawState()
{
    gcViewport::CopyCamerasToDrawState();
    gcUI::s_fullscreenUI.CopyUpdateToDrawState();
}

void gcRenderLoopSteps::WaitUpdate(cTimeValue step, gcUIDialogInstance* dialog)
{
    eInput::Update(step, true, true);
    if (gcGame* game = gcGame::s_pGame)
        game->Update(step);
    // What the wait's callers sent leaves before the network update.
    if (nwSocket* socket = nwNetworkManager::GetGameSocket())
        socket->FlushAll();
    nwNetworkManager::Update(step);
    if (dialog)
    {
        gcViewport::UpdateMouse();
        dialog->Update(step);
    }
    else
    {
        gcViewport::UpdateAll(step, true, false);
    }
    eAudio::Update(step, 0, nullptr, nullptr);
}

void gcRenderLoopSteps::WaitCopyDrawFlip(gcUIDialogInstance* dialog)
{
    if (dialog)
    {
        dialog->UpdateState();
    }
    else
    {
        // Destroyed dialogs go before the copy, so the draw state is taken from the interfaces
        // that remain.
        gcUI::FreeAllDestroyed();
        CopyViewsToDrawState();
    }
    DrawUIFrame(dialog);
    eVideo::Flip();
}

void gcRenderLoopSteps::DrawUIFrame(gcUIDialogInstance* dialog)
{
    eDrawContext context;
    // The early return also passes over EndFrame, so only a frame that has begun is ended.
    if (!context.BeginFrame())
        return;
    context.SetViewport(nullptr, false);
    context.Clear(kClearAll, kBlack, 1.0f, 0, nullptr);
    if (dialog)
        dialog->Draw(context);
    else
        gcViewport::Draw(context);
    eVideo::Draw(context);
    nwNetworkManager::Draw(context);
    context.EndFrame();
}

template <>
bool gcUIFullscreenRenderLoopT<gcBackgroundLoader>::ShouldContinue() const
{
    // This rule reads through m_pCheck, so HasCheck must be tested before it is called.
    return m_pCheck->IsBusy() || gcUI::IsPausingUIUp();
}

template <>
bool gcUIFullscreenRenderLoopT<gcRegionLoaderExitCheck>::ShouldContinue() const
{
    return gcUI::IsPausingUIUp() || gcBackgroundLoader::Get().IsBusy();
}

template <>
bool gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck>::ShouldContinue() const
{
    if (gcUI::IsPausingUIUp())
        return true;
    // A map that is being left ends the wait even if the server never becomes ready. Otherwise a
    // client waits until IsServerReady, while the server itself does not wait at all.
    const bool exiting = gcMap::s_pMap && (gcMap::s_pMap->GetMapFlags() & gcMap::kFlagExiting) != 0;
    return !(exiting || gcNetGame::IsServer() || gcNetGame::IsServerReady());
}

template <>
bool gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck>::ShouldContinue() const
{
    return gcUI::s_fullscreenUI.HasFocusedDialog();
}

template <>
bool gcUIFullscreenRenderLoopT<eMoviePauseExitCheck>::ShouldContinue() const
{
    // The test also acts: once the dialogs opened since the pause are gone, it resumes the movie.
    // With 1 dialog counted at the start, a count of 2 leaves the movie paused and a count of 1
    // resumes it. The pause count is read afterwards, so the answer takes in what Resume changed.
    if (gcUI::s_fullscreenUI.GetModalCount() <= m_pCheck->m_nPausingDialogs)
        eMovie::Resume();
    return eMovie::s_nPauseCount > 0;
}

bool fileSystemErrorLoop::ShouldContinue() const
{
    return cFileSystem::GetFileStatus() != cFileSystem::kFileStatusOk;
}
