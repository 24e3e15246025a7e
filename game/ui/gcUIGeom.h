#pragma once
// A scene object that shows a user interface as a flat panel in the 3-D
// world. It owns an interface of its own (flag kFlagGeom) whose dialogs are
// placed by the geom's frame, scaled from UI pixels to world units, and
// culled and drawn with the scene camera. Its template (gcUIGeomTemplate)
// gives the panel's size and the event that runs, with the geom's
// interface current, each time the geom becomes active, so that dialogs
// that event opens show on the panel; deactivation closes them.
//
// Widgets, queued draw-list commands and running faders of its interface
// put the geom on its world's state-changed list, so its hand-over copies
// the interface's draw side; the render thread reads only that side.
#include "engine/geom/eDynamicGeom.h"
#include "game/ui/gcUI.h"

class gcUIGeomTemplate;

class gcUIGeom : public eDynamicGeom
{
    C_REFLECTED_CLASS(gcUIGeom, eDynamicGeom)
public:
    // Update bit: the interface has work.
    static constexpr unsigned kUpdateUI = 0x02;
    // The record every geom adds: cull mask and record flags.
    static constexpr uint32_t kRecordCullMask = 0x1;
    static constexpr uint16_t kRecordFlags = 0x1000;

    explicit gcUIGeom(cBase* owner = nullptr) : eDynamicGeom(owner), m_ui(this, gcUI::kFlagGeom) {}
    // Destroys and frees every dialog of the interface at once.
    ~gcUIGeom() override;

    // The scene-object part and the interface's values (placement,
    // rectangles, depths, flags); dialogs stay each geom's own.
    void AssignCopy(const cBase* source) override;
    // With full the base is reset. With a template the visibility sphere
    // (when it changed: the transform is marked dirty and the geom listed as
    // changed) and the interface's rectangles follow the panel's size. The
    // cull flags become 5.
    void Reset(cMemPool* pool, bool full) override;
    // A change of the active bit from clear to set runs the template's
    // activation event with the interface current and the owner as self,
    // then asks for an update; from set to clear closes the dialogs along
    // their close paths.
    void SetGeomFlagsOnOff(unsigned on, unsigned off) override;
    // Nothing without a template or while the interface is idle; else the
    // base update, then the interface's update at the scaled placement, and
    // another update is asked for while it stays busy.
    void Update(cTimeValue step, cTimeValue time) override;
    // The base's copy, then the interface's hand-over.
    void CopyUpdateToDrawState() override;
    // Once per cull pass: the drawn dialogs' textures are referenced and one
    // record is added at the camera's zoomed distance; nothing at draw
    // opacity 0 or without a template.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Draws the interface's draw side at its draw placement with the
    // record's opacity, then releases the textures Cull referenced.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;

    gcUI& GetUI() { return m_ui; }
    const gcUI& GetUI() const { return m_ui; }
    const gcUIGeomTemplate* GetUIGeomTemplate() const;
    // The interface has a top-level dialog or an active fader.
    bool IsUIBusy() const;

private:
    // Drawing advances the interface's draw depth, which only the render
    // side uses.
    mutable gcUI m_ui;
};
