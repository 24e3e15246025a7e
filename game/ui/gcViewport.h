#pragma once
// The screen's viewports: five, each with its game camera. Viewports 0-3 take
// part in split-screen layouts; the fifth renders views that scripts ask for.
// Each camera holds its viewport's interface; the full-screen interface lies
// over all viewports.
//
// Screen points (the mouse cursor, the controllers' pointers) are centred on
// the whole render buffer with Y up, in the units of the buffer's 2-D
// screen camera. A viewport covers the part of that plane that its pixel
// rectangle covers; a point on its right or bottom edge belongs to the next
// viewport. World points are taken from the point relative to the centre of
// the viewport that holds it.
#include "core/cBase.h"
#include "core/cTimeValue.h"
#include "math/mVec2.h"
#include "math/mVec3.h"
#include "game/camera/gcCamera.h"

class cFile;
class cMemPool;
class eDrawContext;
class eWorld;
class gcEntity;

class gcViewport : public cBase
{
    C_REFLECTED_CLASS(gcViewport, cBase)
public:
    static constexpr int kNumViewports = 5;
    // The viewports that take part in split-screen layouts.
    static constexpr int kNumSplitViewports = 4;

    // The split-screen layouts (W x H the render buffer, integer division):
    // one view; two stacked; two side by side; four quarters; one view on
    // the left two thirds with three stacked on the right third.
    enum gcConfig : int32_t
    {
        kConfigSingle = 0,
        kConfigTwoStacked = 1,
        kConfigTwoSideBySide = 2,
        kConfigFourQuarters = 3,
        kConfigOneAndThree = 4,
    };
    static constexpr int kNumConfigs = 5;

    // Controllers with a pointer.
    static constexpr int kNumPointers = 4;

    // The camera's interface belongs to the viewport.
    explicit gcViewport(cBase* owner = nullptr);
    // The camera (its interface's values) and both flags of a viewport
    // source.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 holds no field; another version is skipped and
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Builds the five viewports on the first call, then resets them as
    // ResetAll does.
    static void Initialize();
    // The viewport of an index (0-4); null outside that range and before
    // Initialize.
    static gcViewport* Get(int index);
    // The first enabled viewport, in index order, whose camera's current
    // state has a mode of 4 or above and is about that entity; null when
    // none (or for no entity).
    static gcViewport* Get(const gcEntity* entity);
    // The first enabled viewport, in index order, that holds the screen
    // point; null when none.
    static gcViewport* Get(const mVec2& point);
    // The point relative to the centre of this viewport.
    mVec2 ToViewport(const mVec2& point) const;

    // "Viewport%i" with the viewport's index plus 1.
    void GetName(char* out) const override;

    gcCamera& GetCamera() { return m_camera; }
    const gcCamera& GetCamera() const { return m_camera; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled3D() const { return m_b3D; }
    void SetEnabled3D(bool on) { m_b3D = on; }
    // The viewport's own user interface, drawn over its 3-D view: the one
    // its camera holds.
    gcUI& GetUI() { return m_camera.GetUI(); }
    const gcUI& GetUI() const { return m_camera.GetUI(); }

    // The world of the running map; null while no map is in the world.
    eWorld* GetWorld() const { return m_pWorld; }
    // Every viewport's world reference (null: cleared).
    static void SetWorlds(eWorld* world);

    // Maps the mouse and the controllers' pointers to viewports and world
    // points. A pointer outside every enabled viewport keeps its world
    // point; one that is gone forgets a viewport that was disabled since.
    static void UpdateMouse();
    // A pointer was usable at the last UpdateMouse.
    static bool IsMouseAvailable() { return s_bMouseAvailable; }
    // The frame's update: the pointers, then each enabled viewport's camera
    // and interface (uiOnly: the interface alone, and nothing while viewport
    // 0's camera holds the frame), then the full-screen interface below the
    // deepest viewport dialog (not while held).
    static void UpdateAll(cTimeValue step, bool uiOnly, bool paused);
    // A frame of interface alone: each enabled viewport's interface with
    // something to draw over its cleared view, then DrawFullscreen.
    static void Draw(eDrawContext& dc);
    // The full-screen interface below every viewport interface, then the
    // pointers; with neither to draw the context is not touched.
    static void DrawFullscreen(eDrawContext& dc);
    // Every camera reset, the 3-D flag on everywhere, the fifth viewport
    // disabled; the configuration in use is remembered and configuration 0
    // set.
    static void ResetAll();
    // Closes every dialog of viewports 0-4, then of the full-screen
    // interface.
    static void CloseAllDialogs(bool destroyNow);
    // Sets a layout: viewports 0-3 enabled exactly when their index is below
    // the layout's number of views, each camera given its rectangle (sized
    // from the video output), each viewport's interface the orthographic
    // rectangle of that view and its safe part, the full-screen interface
    // those of the whole buffer, and the default render flag 0x8 (cleared
    // for more than one view or in a network game). A number outside the
    // layouts (scripts pass one from data) changes nothing.
    static void SetConfiguration(gcConfig config);
    static gcConfig GetConfiguration() { return s_curConfig; }
    // true: the layout in use is remembered and configuration 0 set; false:
    // the remembered layout is set again. The full-screen flag follows.
    static void SetFullscreen(bool fullscreen);
    static bool IsFullscreen() { return s_bFullscreen; }
    // The camera of every enabled viewport copies its update state to its
    // draw state.
    static void CopyCamerasToDrawState();

    // The five viewports; null before Initialize.
    static gcViewport* s_viewports;
    static bool s_bFullscreen;
    // The layout set last, and the one full screen and the reset remember.
    static gcConfig s_curConfig;
    static gcConfig s_prevConfig;
    // The pointers at the last UpdateMouse: the viewport under each (null:
    // none) and the world point under it.
    static bool s_bMouseAvailable;
    static gcViewport* s_pMouseViewport;
    static mVec3 s_mousePosWorld;
    static gcViewport* s_pMouseViewportJoystick[kNumPointers];
    static mVec3 s_mousePosWorldJoystick[kNumPointers];

private:
    gcCamera m_camera;
    bool m_bEnabled = false;
    bool m_b3D = true;
    eWorld* m_pWorld = nullptr;
};
