// The game's streamed cinematics and movies: finding streamed-cinematic
// configurations, loading a streamed cinematic into the loading pool or one
// of its halves, the cinematic named on the command line, and full-screen
// movies in a frame loop of their own.
#include "game/runtime/gcGame.h"

#include "core/cCommandLine.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/ui/gcUI.h"
#include "game/value/gcValControllerState.h"
#include "sdk/os/OSTime.h"

#include <cctype>
#include <cstring>

// The wait loop of a paused movie.
template void gcRenderLoopT(gcUIFullscreenRenderLoopT<eMoviePauseExitCheck>*);

namespace
{
// The movie player's path buffer: "Movies/<name>.thp" and its terminator.
constexpr size_t kMoviePathSize = 256;
// Comes to 7 + 4 = 11 characters. A name of 244 characters makes a path of 255 and leaves one byte
// for the terminator; 245 is refused by IsMovieNameSafe.
constexpr size_t kMoviePathExtra = sizeof("Movies/") - 1 + sizeof(".thp") - 1;

// The skip input: controller state 0 (pressed) of the A-or-plus button, and
// the keyboard key and mouse button that skip too.
constexpr auto kStatePressed = gcValControllerState::kPressed;
constexpr auto kButtonSkip = eInputJoystick::kAccept;
constexpr auto kSkipKey = static_cast<eInputKeyboard::eKey>(106);
constexpr auto kSkipMouseButton = eInputMouse::kButtonPrimary;

constexpr unsigned kClearAll = 7; // colour, depth and stencil
constexpr unsigned kMovieBlack = 0xFF000000;

// 1.5 s of the time base (a quarter of the bus clock), in 64 bits.
OSTime SkipDelayTicks()
{
    // Multiplying by 3 before dividing by 2 matters, since 3 / 2 alone is 1 in integers. A bus
    // clock of 243 MHz gives 60,750,000 ticks a second and a delay of 91,125,000.
    return static_cast<OSTime>(OSGetBusClock() / 4) * 3 / 2;
}

// One source is enough, and the button counts on whichever controller it is pressed.
bool SkipPressed()
{
    using State = gcValControllerState;
    return State::Evaluate(kStatePressed, kButtonSkip, State::kAllControllers) != 0.0f ||
           eInputKeyboard::GetKeyState(kSkipKey)->pressed || eInputMouse::GetButtonState(kSkipMouseButton)->pressed;
}

// Pauses or resumes every sound, with two audio updates so it takes effect.
void SetSoundsPaused(bool paused)
{
    if (paused)
        eAudio::PauseAllSounds();
    else
        eAudio::ResumeAllSounds();
    const cTimeValue step = eConfigBase::s_updateTime;
    eAudio::Update(step, 0, nullptr, nullptr);
    eAudio::Update(step, 0, nullptr, nullptr);
}

// The end of every movie: input idle time from now, sounds back on.
void EndMovie()
{
    eInput::ResetIdleTime();
    SetSoundsPaused(false);
}

// The first active instance playing for object whose cinematic is not part
// of a streamed cinematic; null when none.
gcCinematicInstance* FindActiveInstance(cHandle object)
{
    gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
    // The active list is circular: the walk ends on coming back to the first instance, and the
    // null test covers an empty list.
    for (gcCinematicInstance* instance = first; instance;)
    {
        const gcCinematic* cinematic = instance->GetCinematic();
        // An instance without a cinematic still matches, because only streamed ones are ruled out.
        if (instance->GetInitiator() == object && !(cinematic && cinematic->IsStreamed()))
            return instance;
        instance = instance->GetNextActive();
        if (instance == first)
            break;
    }
    return nullptr;
}

} // namespace

// Searches the groups in order and returns the first match. Both outputs start at -1 and are
// written only on a match, so -1 means not found; either pointer may be null. The pair it reports
// is what the overload taking group and entry turns back into a configuration, provided the same
// set of groups is used.
gcStreamedCinematicConfig* gcGame::FindStreamedCinematic(const cGUID& cinematic, const gcConfigGroups* groups,
                                                         int* group, int* entry)
{
    if (group)
        *group = -1;
    if (entry)
        *entry = -1;
    if (!groups)
        return nullptr;
    for (int g = 0; g < groups->GetSize(); ++g)
    {
        const gcStreamedCinematicConfigGroup* configGroup = (*groups)[g];
        if (!configGroup)
            continue;
        const cBaseArrayT<gcStreamedCinematicConfig>& configs = configGroup->GetConfigs();
        for (int e = 0; e < configs.GetSize(); ++e)
        {
            gcStreamedCinematicConfig* config = configs[e];
            if (config && config->GetCinematic() == cinematic)
            {
                if (group)
                    *group = g;
                if (entry)
                    *entry = e;
                return config;
            }
        }
    }
    return nullptr;
}

// Searches the game, then the map, then each loaded region, and the first hit wins: a cinematic
// configured in both the game and a region yields the game's entry.
gcStreamedCinematicConfig* gcGame::FindStreamedCinematicAll(const cGUID& cinematic)
{
    const gcGame* game = s_pGame;
    if (!game)
        return nullptr;
    if (gcStreamedCinematicConfig* config = FindStreamedCinematic(cinematic, &game->m_configGroups, nullptr, nullptr))
        return config;
    const gcMap* map = gcMap::s_pMap;
    if (!map)
        return nullptr;
    if (gcStreamedCinematicConfig* config =
            FindStreamedCinematic(cinematic, &map->GetStreamedCinematicGroups(), nullptr, nullptr))
        return config;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const gcRegion* region = map->GetLoadedRegion(slot);
        if (!region)
            continue;
        if (gcStreamedCinematicConfig* config =
                FindStreamedCinematic(cinematic, &region->GetStreamedCinematicGroups(), nullptr, nullptr))
            return config;
    }
    return nullptr;
}

const gcGame::gcConfigGroups* gcGame::FindStreamedCinematicConfigGroups(const cBase* object)
{
    if (!object)
        return nullptr;
    // The climb starts at the owner, so a factory passed in is not matched against itself. It
    // stops at the nearest factory above; if that is neither the game, the map nor a loaded
    // region, the result is null even when one of those lies further up.
    const cBase* factory = object->GetOwner();
    while (factory && !factory->IsA(cFactory::Type()))
        factory = factory->GetOwner();
    if (!factory)
        return nullptr;
    if (factory == s_pGame)
        return &s_pGame->m_configGroups;
    const gcMap* map = gcMap::s_pMap;
    if (!map)
        return nullptr;
    if (factory == map)
        return &map->GetStreamedCinematicGroups();
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
    {
        const gcRegion* region = map->GetLoadedRegion(slot);
        if (region && factory == region)
            return &region->GetStreamedCinematicGroups();
    }
    return nullptr;
}

const gcGame::gcConfigGroups* gcGame::FindStreamedCinematicConfigGroups(gcFindStreamedCinematicContext context,
                                                                          const cBase* object)
{
    // An object is required in every context, although only kFindInOwner looks at it further.
    if (!object)
        return nullptr;
    switch (context)
    {
    case kFindInGame:
        return s_pGame ? &s_pGame->m_configGroups : nullptr;
    case kFindInMap:
        return gcMap::s_pMap ? &gcMap::s_pMap->GetStreamedCinematicGroups() : nullptr;
    case kFindInOwner:
        return FindStreamedCinematicConfigGroups(object);
    }
    return nullptr;
}

// Turns a position back into its configuration. Numbers out of range give null, as do empty group
// slots: with two entries in a group, entry 2 is already past the end.
gcStreamedCinematicConfig* gcGame::FindStreamedCinematic(int group, int entry, gcFindStreamedCinematicContext context,
                                                         const cBase* object)
{
    const gcConfigGroups* groups = FindStreamedCinematicConfigGroups(context, object);
    if (!groups || group < 0 || group >= groups->GetSize())
        return nullptr;
    const gcStreamedCinematicConfigGroup* configGroup = (*groups)[group];
    if (!configGroup)
        return nullptr;
    const cBaseArrayT<gcStreamedCinematicConfig>& configs = configGroup->GetConfigs();
    return entry >= 0 && entry < configs.GetSize() ? configs[entry] : nullptr;
}

// Makes the requested cinematic the loaded one, in the whole loading pool or in one half of it.
// Null means the configuration was unusable, or creation or loading failed; in the latter cases
// the memory has already been cleared, so what lay there before is gone.
gcStreamedCinematic* gcGame::LoadStreamedCinematic(const gcStreamedCinematicConfig* config)
{
    if (!config || !config->GetCinematic().IsValid())
        return nullptr;
    gcStreamedCinematic* current = gcStreamedCinematic::Get();
    // Asking again for the current cinematic costs nothing and must not clear the pools it lives
    // in.
    if (current && current->GetGUID() == config->GetCinematic())
        return current;

    cMemPool* pool = nullptr;
    if (config->IsHalfPool())
    {
        // A loading screen or a whole-pool cinematic holds the whole loading
        // pool: it goes first.
        if (gcLoadingScreen::s_pLoadingScreen || (current && !current->IsHalfPool()))
            ResetLoadingCinematicPools();
        // The halves are used in place of the whole loading pools, so all three of those
        // allocators are marked before anything is put into a half.
        m_loadingPool.GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_loadingVideoPool.GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_loadingAudioPool.GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        // What waits in the free slot lives in the memory about to be reset.
        const int slot = gcStreamedCinematic::GetFreeSlot();
        // An empty slot holds null, for which delete does nothing. The resets have to follow,
        // since the destructor still works in that memory.
        delete gcStreamedCinematic::s_pStreamedCinematics[slot];
        m_cinematicPools[slot].GetAllocator()->Reset();
        m_cinematicVideoPools[slot].GetAllocator()->Reset();
        m_cinematicAudioPools[slot].GetAllocator()->Reset();
        pool = &m_cinematicPools[slot];
    }
    else
    {
        pool = ResetLoadingCinematicPools();
    }

    gcStreamedCinematic* cinematic =
        cPoolNew<gcStreamedCinematic>(pool, const_cast<gcStreamedCinematicConfig*>(config), config->IsHalfPool());
    if (!cinematic)
        return nullptr;
    // Shifting by the slot number gives each slot a mark of its own: slot 0 gets kSlotMark, slot 1
    // twice that value.
    cinematic->SetCleanMark(gcStreamedCinematic::kSlotMark << cinematic->GetSlot());
    cinematic->SetGUID(config->GetCinematic());
    // A cinematic that fails to load is deleted here, so callers get either a loaded one or null.
    if (!cinematic->Load())
    {
        delete cinematic;
        return nullptr;
    }
    return cinematic;
}

// Works once: the flag is cleared before the cinematic is queued, so later calls return false.
// True says that the flag was set, whether or not a map was there to take the request.
bool gcGame::PlayInitialCinematic()
{
    if (!(m_nFlags & kFlagInitialCinematic))
        return false;
    cStr value;
    cGetCommandLineValue("cinematic", &value);
    m_nFlags &= ~kFlagInitialCinematic;
    cGUID cinematic;
    cinematic.Set(value.Get());
    if (gcMap* map = gcMap::s_pMap)
        map->QueueStreamedCinematic(cinematic);
    return true;
}

// Accepts only relative names that stay below the movie folder and fit the path buffer.
// "intro/part1" passes; "/intro", "c:intro", "a\b" and "a/../b" are refused.
bool gcGame::IsMovieNameSafe(const char* name)
{
    // The second character is read only after the first proved to be a letter, so the test does
    // not run past the terminator.
    if (!name || !*name || name[0] == '/' || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':'))
        return false;
    const size_t length = std::strlen(name);
    if (length + kMoviePathExtra >= kMoviePathSize || std::strchr(name, '\\'))
        return false;
    for (const char* part = name; part;)
    {
        const char* slash = std::strchr(part, '/');
        const size_t partLength = slash ? static_cast<size_t>(slash - part) : std::strlen(part);
        // Whole parts between slashes are compared, so "a..b" and "..." pass while a part of
        // exactly two dots does not.
        if (partLength == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part = slash ? slash + 1 : nullptr;
    }
    return true;
}

// Plays one movie to its end and blocks the caller meanwhile. Returns 0 when the movie could not
// be opened, 1 when it ran until the loop ended, 2 when it was skipped and 3, with nothing
// touched, while another movie is paused.
int gcGame::PlayMovie(const char* name, bool skippable, gcCinematic* cinematic, const cGUID& streamed, cHandle object,
                      float time, void (*started)(void* user), void* user)
{
    if (eMovie::s_nPauseCount > 0)
        return 3;
    // From here on each way out passes through EndMovie, which resumes the sounds.
    SetSoundsPaused(true);

    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcMap* map = gcMap::s_pMap;
    if (streamed.IsValid() && map)
    {
        map->QueueStreamedCinematic(streamed);
        // Lets loads already under way finish before the map acts on the queued request. The wait
        // after this block covers what that starts, and runs for movies without a streamed
        // cinematic too.
        loader.WaitForFinish();
        map->HandleStreamedCinematicLoading();
    }
    loader.WaitForFinish();

    // Nothing else may draw while the movie does: a map running its frames
    // with the render thread has that thread finish its frame, which is
    // shown. Without the render thread no frame is pending here, and a flip
    // would wait for one forever.
    const bool tookRendering = map && map->GetFlag(gcMap::kFlagRunning) && gcConfig::IsMultithreaded() &&
                               gcMap::GetRenderLoop().GetMap() == map;
    if (tookRendering)
    {
        // The order counts: the render thread must be done with its frame before this thread takes
        // over rendering and flips.
        gcMap::GetRenderLoop().WaitForFinish();
        eVideo::SetAsRenderThread(true);
        eVideo::Flip();
    }

    eMovie movie;
    if (!IsMovieNameSafe(name) || !movie.Open(name))
    {
        movie.Close();
        EndMovie();
        if (tookRendering)
            eVideo::SetAsRenderThread(false);
        return 0;
    }
    // Called only once the movie is open and before its first frame, so a failed start does not
    // reach the caller's hook.
    if (started)
        started(user);

    gcCinematicInstance* instance = nullptr;
    // A valid streamed GUID takes precedence: cinematic is then ignored, even if no streamed
    // cinematic is current.
    if (streamed.IsValid())
    {
        const gcStreamedCinematic* current = gcStreamedCinematic::Get();
        instance = current ? current->GetInstance() : nullptr;
    }
    else if (cinematic)
    {
        instance = FindActiveInstance(object);
        if (instance)
        {
            // An object that already has an active instance gets the cinematic chained onto it
            // instead of a second instance.
            instance->SetChain(cinematic, object, time);
        }
        else if (s_pGame)
        {
            cMemPool* pool = &s_pGame->m_dynamicInstancePool;
            instance = cPoolNew<gcCinematicInstance>(pool, cinematic);
            if (instance)
            {
                instance->Reset(pool, true);
                instance->Play(object, time);
            }
        }
    }

    // Lives on the stack for this call only, so the instance has to be moved off it, or be gone,
    // before the function returns.
    gcUI ui;
    if (instance)
    {
        instance->SetUI(&ui);
        eCamera ortho;
        ortho.MakeOrtho(nullptr);
        eRect rect;
        ortho.GetOrthoRect(&rect);
        ui.SetRect(rect);
        eRect safe = rect;
        // A full-frame interface keeps the whole rectangle as its safe area; otherwise the video
        // system narrows it.
        if (!ui.IsFullFrame())
            eVideo::GetSafeFrame(rect, &safe);
        ui.SetSafeRect(safe);
    }
    eMovie::SetDrawCallback(&gcGame::OnMovieDraw, instance);

    const OSTime start = OSGetTime();
    // Dialogs already open are the baseline and do not pause the movie. With one open at the
    // start, it takes a second to pause it.
    const int pausingDialogs = gcUI::s_fullscreenUI.GetModalCount();
    const OSTime skipDelay = SkipDelayTicks();
    bool skip = false;
    cTimeValue step;
    // The loop also ends when cUpdateOS returns false; that counts as played, not skipped.
    while (cUpdateOS() && movie.Update(&step))
    {
        eInput::Update(step, true, true);
        if (gcGame* game = s_pGame)
            game->Update(step);
        // Acts on a skip noted at the end of the previous pass, so movie, input and game get one
        // more update first.
        if (skip)
            break;

        if (instance)
        {
            // A false result means the instance has finished; the movie then plays on without it.
            if (instance->Update(step))
            {
                ui.Update(step, mOCS::Identity(), false);
                ui.FreeDestroyed();
                ui.CopyUpdateToDrawState();
            }
            else
            {
                // Stopped into the destroy ring: it goes now, with the
                // interface it was given.
                if (instance->IsDestroyQueued())
                    delete instance;
                else
                    instance->SetUI(&gcUI::s_fullscreenUI);
                instance = nullptr;
                eMovie::SetDrawCallback(&gcGame::OnMovieDraw, nullptr);
            }
        }

        // Pauses only when no pause is in force, so a dialog that stays open does not raise the
        // count again on each pass.
        if (eMovie::s_nPauseCount <= 0 && gcUI::s_fullscreenUI.GetModalCount() > pausingDialogs)
            eMovie::Pause();
        if (eMovie::s_nPauseCount > 0)
        {
            // The inner loop takes over until its exit check is met, so the movie is not advanced
            // in the meantime. The check gets the same dialog baseline as the test above.
            eMoviePauseExitCheck check{pausingDialogs};
            gcUIFullscreenRenderLoopT<eMoviePauseExitCheck> pauseLoop(&check, nullptr);
            gcRenderLoopT(&pauseLoop);
        }

        // Presses in the first 1.5 seconds are ignored, so the one that led to the movie does not
        // skip it at once. The clock keeps running during a pause.
        if (skippable && OSGetTime() - start > skipDelay && SkipPressed())
            skip = true;
    }

    // The instance and the player must not keep the local interface.
    eMovie::SetDrawCallback(nullptr, nullptr);
    // A stop that chained keeps the instance playing, on the full-screen
    // interface; otherwise it is gone.
    if (instance && instance->Stop(true))
        instance->SetUI(&gcUI::s_fullscreenUI);
    // The local interface goes with this call: its dialogs go first.
    ui.CloseAllDialogs(true);
    // Closed only after the draw callback is cleared and the local dialogs are gone.
    movie.Close();
    EndMovie();

    if (tookRendering)
    {
        // One black frame goes out while this thread still owns rendering; ownership is handed
        // back only afterwards.
        eDrawContext dc;
        if (dc.BeginFrame())
        {
            dc.Clear(kClearAll, kMovieBlack, 1.0f, 0, nullptr);
            dc.EndFrame();
        }
        eVideo::SetAsRenderThread(false);
    }
    return skip ? 2 : 1;
}

// Draws the instance's interface over the movie picture. The user pointer is the instance
// PlayMovie registered, or null; PlayMovie registers null once the instance has ended, and the
// movie then shows without an interface.
void gcGame::OnMovieDraw(eDrawContext& dc, void* user)
{
    const auto* instance = static_cast<const gcCinematicInstance*>(user);
    gcUI* ui = instance ? instance->GetUI() : nullptr;
    // Leaves before the dialog textures are referenced, so the true and false calls below stay
    // paired.
    if (!ui || !ui->HasDrawContent())
        return;
    ui->RefDrawDialogTextures(dc, true);
    int width = 0, height = 0;
    eVideo::GetBufferWidthHeight(&width, &height);
    const eViewport buffer(0, 0, width, height);
    eCamera ortho;
    ortho.SetViewport(&buffer, false);
    ortho.MakeOrtho(nullptr);
    // Viewport and scissor both cover the whole buffer, whatever the movie's own drawing had set.
    dc.SetViewport(&ortho.GetViewport(), true);
    dc.SetScissor(&ortho.GetViewport(), true);
    ui->DrawContent(dc, ortho, ui->GetPlacement());
    ui->RefDrawDialogTextures(dc, false);
}
