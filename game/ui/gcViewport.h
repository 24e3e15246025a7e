#pragma once
// The screen's viewports: five, each with its game camera. Viewports 0-3 take
// part in split-screen layouts; the fifth renders views that scripts ask for.
// So far the viewports, their cameras and the enabled and 3-D flags, the
// lookups by index and by followed entity, the split-screen configurations
// with the rectangles of the viewports' cameras and interfaces, full screen
// and the reset; pointers, the update and drawing come with the viewports.
#include "core/cBase.h"
#include "core/cTimeValue.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcUI.h"

class cMemPool;
class cObject;
class eDrawContext;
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

    explicit gcViewport(cBase* owner = nullptr) : cBase(owner) {}

    // The camera and both flags of a viewport source.
    void AssignCopy(const cBase* source) override;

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

    // "Viewport%i" with the viewport's index plus 1.
    void GetName(char* out) const override;

    gcCamera& GetCamera() { return m_camera; }
    const gcCamera& GetCamera() const { return m_camera; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled3D() const { return m_b3D; }
    void SetEnabled3D(bool on) { m_b3D = on; }
    // The viewport's own user interface, drawn over its 3-D view.
    gcUI& GetUI() { return m_ui; }
    const gcUI& GetUI() const { return m_ui; }

    // The scene the running map entered into the world for this viewport;
    // null when none. Cleared when a pool reset deletes it.
    cObject* GetScene() const { return m_pScene; }
    void SetScene(cObject* scene) { m_pScene = scene; }

    // The frame's work on every viewport and its user interface. Without
    // interface content there is nothing to update, draw or close yet.
    static void UpdateMouse() {}
    // Whether a pointer may be used; pointers come with pointer input.
    static bool IsMouseAvailable() { return false; }
    static void UpdateAll(cTimeValue, bool, bool) {}
    static void Draw(eDrawContext&) {}
    // The full-screen interface: its dialogs and faders inside the safe
    // frame and the pointer cursors; nothing to draw before the dialogs
    // draw.
    static void DrawFullscreen(eDrawContext&) {}
    // Every camera reset, the 3-D flag on everywhere, the fifth viewport
    // disabled; the configuration in use is remembered and configuration 0
    // set.
    static void ResetAll();
    static void CloseAllDialogs(bool) {}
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
    // Clears the scene of every viewport that a reset of pool under mark
    // deletes.
    static void ClearScenesOnMemPoolReset(const cMemPool* pool, unsigned mark);

    // The five viewports; null before Initialize.
    static gcViewport* s_viewports;
    static bool s_bFullscreen;
    // The layout set last, and the one full screen and the reset remember.
    static gcConfig s_curConfig;
    static gcConfig s_prevConfig;

private:
    gcCamera m_camera;
    bool m_bEnabled = false;
    bool m_b3D = true;
    cObject* m_pScene = nullptr;
    gcUI m_ui;
};
