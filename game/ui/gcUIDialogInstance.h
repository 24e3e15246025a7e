#pragma once
// A dialog: a UI template instance shown on screen on its own, which may be
// attached to another dialog. So far the attachment and what the wait loops
// and the game's error handling call; its widgets, state, drawing and
// closing handlers come with the user interface.
#include "core/cTimeValue.h"

#include <cstdint>
#include "game/ui/gcUITemplateInstance.h"

class eCamera;
class eDrawContext;
class gcUI;
class gcUIWidgetInstance;
struct mOCS;

class gcUIDialogInstance : public gcUITemplateInstance
{
    C_REFLECTED_CLASS(gcUIDialogInstance, gcUITemplateInstance)
public:
    explicit gcUIDialogInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}

    // The dialog this one is attached to; null when it is not attached.
    gcUIDialogInstance* GetParentDialog() const { return m_parent; }
    void AttachTo(gcUIDialogInstance* parent) { m_parent = parent; }
    void Detach() { m_parent = nullptr; }

    void Update(cTimeValue) {}
    void Draw(eDrawContext&) {}
    // Draws the dialog into a viewport's overlay with the camera, the
    // placement and the opacity; the drawing comes with the widgets.
    virtual void Draw(eDrawContext&, const eCamera&, const mOCS&, float) {}

    // State word bits: bit 0 the dialog is shown, kStateNoTextures keeps it
    // out of the frame's texture references.
    static constexpr uint32_t kStateShown = 0x1;
    static constexpr uint32_t kStateNoTextures = 0x80000;
    bool IsDrawVisible() const { return m_bDrawVisible; }
    void SetDrawVisible(bool visible) { m_bDrawVisible = visible; }
    uint32_t GetStateWord() const { return m_nState; }
    void SetStateWord(uint32_t state) { m_nState = state; }
    // Whether the frame references the textures of its root widget: drawn,
    // shown and not kept out.
    bool RefsTextures() const
    {
        return m_bDrawVisible && (m_nState & kStateShown) != 0 && (m_nState & kStateNoTextures) == 0;
    }
    // The next dialog of its interface's draw ring (the ring's head again
    // after the last).
    gcUIDialogInstance* GetDrawNext() const { return m_pDrawNext; }
    // The closing path: the dialog closes itself and runs its closing
    // handlers (none are given by the runtime).
    void OnClosed() {}

    // The user interface the dialog is open in; null when none.
    gcUI* GetUI() const { return m_pUI; }
    void SetUI(gcUI* ui) { m_pUI = ui; }
    // A widget of the dialog left its tree (taken out or deleted): nothing
    // the dialog keeps (focus, pointer records) may name it afterwards.
    // The records come with focus and pointer handling.
    virtual void OnWidgetRemoved(gcUIWidgetInstance*) {}

private:
    friend class gcUI;
    gcUI* m_pUI = nullptr;
    gcUIDialogInstance* m_parent = nullptr;
    gcUIDialogInstance* m_pDrawNext = nullptr;
    bool m_bDrawVisible = false;
    uint32_t m_nState = 0;
};
