#pragma once
// A widget shown by a UI template instance. Widgets inside another widget are
// owned by it and sit in its circular child ring (an only child is its own
// previous and next sibling). So far the tree, the widget's sub-handle and
// the instance and dialog that show it; state, layout and drawing come with
// the widget kinds.
#include "core/cBase.h"

#include <cstdint>

class eDrawContext;
class gcUIDialogInstance;
class gcUITemplateInstance;

class gcUIWidgetInstance : public cBase
{
    C_REFLECTED_CLASS(gcUIWidgetInstance, cBase)
public:
    explicit gcUIWidgetInstance(cBase* owner = nullptr) : cBase(owner) {}

    // The owner when it is a widget instance, else null.
    gcUIWidgetInstance* GetParent() const;
    // The template instance that owns this widget; may be null.
    gcUITemplateInstance* GetTemplateInstance() const { return m_instance; }
    void SetTemplateInstance(gcUITemplateInstance* instance) { m_instance = instance; }
    // The dialog instance that shows this widget: the template instance when
    // it is a dialog, else null.
    gcUIDialogInstance* GetDialog() const;

    gcUIWidgetInstance* GetFirstChild() const { return m_firstChild; }
    gcUIWidgetInstance* GetPrevSibling() const { return m_prev; }
    gcUIWidgetInstance* GetNextSibling() const { return m_next; }
    // Makes child (not yet in a ring) the last of this widget's children and
    // its owner.
    void AddChild(gcUIWidgetInstance* child);

    // References (true) or releases (false) the textures the widget and its
    // children draw with for the frame; the widgets' own textures come with
    // their kinds.
    virtual void OnRefTextures(eDrawContext&, bool) {}

    uint32_t GetSubHandle() const { return m_subHandle; }
    void SetSubHandle(uint32_t subHandle) { m_subHandle = subHandle; }

private:
    gcUITemplateInstance* m_instance = nullptr;
    gcUIWidgetInstance* m_firstChild = nullptr;
    gcUIWidgetInstance* m_prev = nullptr;
    gcUIWidgetInstance* m_next = nullptr;
    uint32_t m_subHandle = 0;
};
