#pragma once
// The template widget kind: a node that embeds another UI template. Its
// instances (gcUITemplateWidgetInstance) own an instance of that template,
// whose root widget hangs below them, and give it the node's initializers
// on every reset.
//
// Stored form: a block of version 1 holding the node block, the template
// (a stored reference) and the initializer list (polymorphic elements). A
// block of another version, or whose node block fails, is skipped to its
// end and the read fails with the template and the initializers unchanged.
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUIWidget.h"

class gcUITemplate;

class gcUITemplateWidget : public gcUIWidget
{
    C_REFLECTED_CLASS(gcUITemplateWidget, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 1;

    // No template, no initializers.
    explicit gcUITemplateWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    // The initializers go first, then the node.
    ~gcUITemplateWidget() override;

    // On success the node's own Reset runs with false.
    bool Read(cFile& file, cMemPool* pool) override;
    // With flag the node's reset (anchors, children). Then the initializers
    // that are empty or name no property of the template are dropped (all
    // of them when the template does not resolve).
    void Reset(cMemPool* pool, bool flag) override;
    // The node's references, the template when it resolves, the
    // initializers.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The node copy, the template and copies of the initializers.
    void AssignCopy(const cBase* source) override;

    // gcUITemplateWidgetInstance.
    const cType* GetInstanceType() const override;
    // A live handler of the node itself, or the template's answer.
    bool HasUpdateFocused() const override;
    bool HasUpdateAppearance() const override;

    const cHandleT<gcUITemplate>& GetTemplateHandle() const { return m_template; }
    void SetTemplateHandle(const cHandleT<gcUITemplate>& t) { m_template = t; }
    cBaseArrayT<gcUIPropertyInitializer>& GetInitializers() { return m_initializers; }
    const cBaseArrayT<gcUIPropertyInitializer>& GetInitializers() const { return m_initializers; }

private:
    cHandleT<gcUITemplate> m_template;
    cBaseArrayT<gcUIPropertyInitializer> m_initializers{this};
};
