#pragma once
// A widget instance that shows a UI template instance of its own (the shown
// instance is owned by it). Messages sent to it go to the shown instance.
#include "game/ui/gcUIWidgetInstance.h"

class gcUITemplateWidgetInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUITemplateWidgetInstance, gcUIWidgetInstance)
public:
    explicit gcUITemplateWidgetInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // A widget's state is copied with the widget kinds; the shown instance
    // belongs to this widget and is never copied.
    void AssignCopy(const cBase*) override {}

    gcUITemplateInstance* GetShownInstance() const { return m_shown; }
    // Shows instance (null for none) and becomes its owner.
    void SetShownInstance(gcUITemplateInstance* instance);

    // Passes the message to the shown instance with that instance as self
    // object; 0.0 without one.
    float Send(const cEnumerationValue& message, const gcEventParams& params,
               const gcEventStackData& stackData) override;

private:
    gcUITemplateInstance* m_shown = nullptr;
};
