#pragma once
// Frame loops. Every loop reads the fixed update step once and advances each
// frame by it, however long the frame took; the pace comes from the flip.
//
// Two families share one template, gcRenderLoopT:
// - over a map type, the single-threaded map loop: update, copy the update
//   state to the draw state, draw and flip, frame after frame, until the
//   map's update answers false or the program is asked to quit or restart;
//   gcThreadedRenderLoopT runs the same frame with the draw on its own
//   thread, one frame behind the update;
// - over a loop object (gcUIFullscreenRenderLoopT over an exit check, or
//   fileSystemErrorLoop), a full-screen wait loop: the main thread keeps the
//   user interfaces alive while it waits for something (a background load,
//   the end of a disc error, the front-end dialogs, the network server);
//   only input, the game, the network, the user interfaces and audio are
//   updated, and only the user interfaces are drawn.
//
// A map type offers the loops these members:
//   void HandleStates();                 state handlers, checkpoint request
//   bool Update(cTimeValue step);        false ends the loop
//   void HandleCinematicSkip();
//   bool IsFastForwarding() const;       skips the copy to the draw state
//   void CleanGeomStateChangedList();    the world's changed scene objects
//   void Draw();                         the whole frame's drawing
#include "core/cThread.h"
#include "core/cTimeValue.h"

#include <concepts>

class gcBackgroundLoader;
class gcUIDialogInstance;
class gcUITemplate;

template <class T>
concept gcMapLoopType = requires(T& map, const T& constMap, cTimeValue step) {
    map.HandleStates();
    { map.Update(step) } -> std::convertible_to<bool>;
    map.HandleCinematicSkip();
    { constMap.IsFastForwarding() } -> std::convertible_to<bool>;
    map.CleanGeomStateChangedList();
    map.Draw();
};

// The steps the loops share, each the same in every instantiation.
namespace gcRenderLoopSteps
{
// The loop's fixed step, and the input devices checked for presence.
cTimeValue Begin();
// After the last frame: finish the video work.
void End();
// Map frame: queued entity messages, input, the game and the game core.
void MapInput(cTimeValue step);
// Map frame, after the cinematic skip: destroyed entities and dialogs go.
void MapFree();
// Map frame: the changed scene objects, the enabled viewports' cameras and
// the full-screen user interface copy their update state to the draw
// state, unless the map is fast-forwarding.
template <class TMap>
void MapCopy(TMap& map);
// Wait frame up to its exit test: input, the game, the network, the
// dialog or the viewports, audio.
void WaitUpdate(cTimeValue step, gcUIDialogInstance* dialog);
// Wait frame after its exit test: the dialog's state or the viewports' and
// interfaces' draw state; then a user-interface frame and the flip.
void WaitCopyDrawFlip(gcUIDialogInstance* dialog);
void CopyViewsToDrawState();
// A user-interface frame on a cleared screen: the dialog, or without one
// the viewports' interfaces, then the overlays. Nothing is drawn when the
// frame cannot begin; the caller flips either way.
void DrawUIFrame(gcUIDialogInstance* dialog);
} // namespace gcRenderLoopSteps

// The loop object of a full-screen wait loop: an exit check (may be null,
// and then the loop runs one frame) and the dialog it shows (null: the
// normal user interfaces).
template <class TCheck>
class gcUIFullscreenRenderLoopT
{
public:
    // Opens the template's dialog on the full-screen user interface when a
    // template is given.
    gcUIFullscreenRenderLoopT(TCheck* check, gcUITemplate* dialogTemplate);
    // Closes the dialog it opened, with the full-screen user interface as
    // the current one for the call.
    ~gcUIFullscreenRenderLoopT();
    gcUIFullscreenRenderLoopT(const gcUIFullscreenRenderLoopT&) = delete;
    gcUIFullscreenRenderLoopT& operator=(const gcUIFullscreenRenderLoopT&) = delete;

    bool HasCheck() const { return m_pCheck != nullptr; }
    gcUIDialogInstance* GetDialog() const { return m_pDialog; }
    // Whether the loop goes on after this frame (the check's rule).
    bool ShouldContinue() const;

private:
    TCheck* m_pCheck;
    gcUIDialogInstance* m_pDialog = nullptr;
};

// The checks that only need to exist: the front end's (a focused dialog on
// the full-screen user interface), a network map start's, and the
// multi-region load's. The loader itself is the check of its own wait.
struct gcUIOpenDialogExitCheck
{
};
struct gcMapServerReadyExitCheck
{
};
struct gcRegionLoaderExitCheck
{
};
// A paused movie's: the full-screen user interface's pausing-dialog count
// when the pause began.
struct eMoviePauseExitCheck
{
    int m_nPausingDialogs = 0;
};

// The disc-error loop's object: goes on while the drive reports an error.
class fileSystemErrorLoop
{
public:
    explicit fileSystemErrorLoop(gcUIDialogInstance* dialog) : m_pMarker(this), m_pDialog(dialog) {}
    bool HasCheck() const { return m_pMarker != nullptr; }
    gcUIDialogInstance* GetDialog() const { return m_pDialog; }
    bool ShouldContinue() const;

private:
    const void* m_pMarker;
    gcUIDialogInstance* m_pDialog;
};

// The map loop (over a map type) or a full-screen wait loop (over a loop
// object); returns when it ends.
template <class T>
void gcRenderLoopT(T* subject);

// The map loop with the draw on a thread of its own: while the render
// thread draws the state copied at the end of one frame, the main thread
// updates the next.
template <class TMap>
class gcThreadedRenderLoopT : public cThread
{
public:
    // Draws on an OS thread of priority class 1 (a stack of stackSize bytes,
    // 0 for 64 KB).
    explicit gcThreadedRenderLoopT(unsigned stackSize = 0) : cThread(0, kPriorityWorker, stackSize, nullptr, 0) {}

    // The main thread's side; returns once the map's update answered false
    // or the program is leaving, with the last draw finished.
    void Loop(TMap* map);
    // The render thread's side of one frame.
    void Run() override;

    TMap* GetMap() const { return m_pMap; }

private:
    TMap* m_pMap = nullptr;
};

#include "game/runtime/gcRenderLoop.inl"
