#pragma once
// The screen's viewports: five, each with its game camera. Viewports 0-3 take
// part in split-screen layouts; the fifth renders views that scripts ask for.
// So far the viewports, their cameras and the enabled and 3-D flags, and the
// lookups by index and by followed entity; layouts, pointers, the update and
// drawing come with the viewports.
#include "core/cBase.h"
#include "game/camera/gcCamera.h"

class gcEntity;

class gcViewport : public cBase
{
    C_REFLECTED_CLASS(gcViewport, cBase)
public:
    static constexpr int kNumViewports = 5;

    explicit gcViewport(cBase* owner = nullptr) : cBase(owner) {}

    // The camera and both flags of a viewport source.
    void AssignCopy(const cBase* source) override;

    // Builds the five viewports on the first call.
    static void Initialize();
    // The viewport of an index (0-4); null outside that range and before
    // Initialize.
    static gcViewport* Get(int index);
    // The first enabled viewport, in index order, whose camera's current
    // state has a mode of 4 or above and is about that entity; null when
    // none (or for no entity).
    static gcViewport* Get(const gcEntity* entity);

    gcCamera& GetCamera() { return m_camera; }
    const gcCamera& GetCamera() const { return m_camera; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled3D() const { return m_b3D; }

    // The five viewports; null before Initialize.
    static gcViewport* s_viewports;

private:
    gcCamera m_camera;
    bool m_bEnabled = false;
    bool m_b3D = true;
};
