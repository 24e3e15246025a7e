#pragma once
// A reference to a widget instance: the widget selection, and the template
// instance selection a named widget is looked up in. The owned object
// relationship is read, copied, visited and destroyed with the reference but
// never resolves a widget.
//
// Stored form: a block of version 1 or 2 holding the base block, the widget
// selection's block and, in version 2 only, the instance selection's block.
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredUITemplateInstanceHelper.h"
#include "game/ref/gcDesiredUIWidgetHelper.h"

class gcDesiredUIWidget : public gcDesiredObject
{
    C_REFLECTED_CLASS(gcDesiredUIWidget, gcDesiredObject)
public:
    explicit gcDesiredUIWidget(cBase* owner = nullptr) : gcDesiredObject(owner) {}
    // The base part and both selections.
    gcDesiredUIWidget& operator=(const gcDesiredUIWidget& other);
    void AssignCopy(const cBase* source) override;

    // Another block version, or a rejected base block, skips the block and
    // fails with the reference unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the owned relationship and the named
    // template.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The widget of class type (or derived), or null. A named widget is
    // looked up in the instance selection's instance.
    gcUIWidgetInstance* Get(const cType* type, bool flag) const;
    cBase* GetObject(bool flag) const override;
    const cType* GetDesiredType() const override;
    // The instance selection's instance; failing that, the template instance
    // of the widget the widget selection finds without an instance.
    gcUITemplateInstance* GetTemplate(bool flag) const;
    // Appends the reference's script text to out, which holds capacity
    // characters; longer text is cut.
    void GetText(char* out, int capacity) const;

    gcDesiredUIWidgetHelper& GetWidgetSelector() { return m_widget; }
    const gcDesiredUIWidgetHelper& GetWidgetSelector() const { return m_widget; }
    gcDesiredUITemplateInstanceHelper& GetInstanceSelector() { return m_instance; }
    const gcDesiredUITemplateInstanceHelper& GetInstanceSelector() const { return m_instance; }

private:
    gcDesiredUIWidgetHelper m_widget;
    gcDesiredUITemplateInstanceHelper m_instance;
};
