/*
 * Sets up the loading screen as the factory of its pool and of that pool's video and audio pools,
 * then fills it from a block whose content grew with the version. The constructor creates the
 * groups before a read can fill them, and a failed read passes over the rest of the block.
 */
#include "game/runtime/gcLoadingScreen.h"

#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"

C_REFLECTED_TYPE(gcLoadingScreen, "Loading Screen", 0x18F, &gcLoadingScreen::New, "LoadingScreens", "ls", 1)

gcLoadingScreen* gcLoadingScreen::s_pLoadingScreen = nullptr;

gcLoadingScreen::gcLoadingScreen(cBase* owner) : cFactory(owner), m_started(this, "OnLoadingScreenStarted")
{
    s_pLoadingScreen = this;
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
    {
        pool->SetFactory(this);
        // The two pools are looked up as values of this one; an id without a value leaves that
        // pool's factory alone.
        void* video = nullptr;
        if (pool->GetValue(eVideo::GetVideoPoolId(), &video) && video)
            static_cast<cMemPool*>(video)->SetFactory(this);
        void* audio = nullptr;
        if (pool->GetValue(eAudio::GetAudioPoolId(), &audio) && audio)
            static_cast<cMemPool*>(audio)->SetFactory(this);
    }
    CreateGroups(false, true, false, nullptr);
}

gcLoadingScreen::~gcLoadingScreen()
{
    DeleteGroups();
    // A newer screen may have taken the place already; it must stay current.
    if (s_pLoadingScreen == this)
        s_pLoadingScreen = nullptr;
}

bool gcLoadingScreen::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const unsigned version = block.GetVersion();
    if (version >= 2 && !ReadGroups(block, pool))
    {
        block.Skip();
        return false;
    }
    const bool ok = version >= 3 ? m_started.Read(file, pool) : cHandle().SkipRead(block, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void gcLoadingScreen::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cFactory::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_started, mark, this, callback, user, pass);
}
