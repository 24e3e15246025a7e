#pragma once
// The template widget's instance. It owns the embedded instance: a UI
// template instance of the node's template whose owner is this widget and
// whose root widget's parent is this widget (the root is not one of this
// widget's children). The embedded instance has its own script state,
// variables, timers and properties but no update of its own: every hook of
// this widget passes on to it (or its root) before doing what every widget
// does for its children.
//
// The embedded instance is made on the first reset that finds the node's
// template (and again whenever that template changes), reset with every
// reset of this widget and given the node's initializers then. It is not
// made when its template is already the template of an instance that
// encloses this widget, so a template that embeds itself, directly or
// through others, gives a widget without content.
#include "game/ui/gcUIWidgetInstance.h"

class gcUITemplate;

class gcUITemplateWidgetInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUITemplateWidgetInstance, gcUIWidgetInstance)
public:
    explicit gcUITemplateWidgetInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}
    // Deletes the embedded instance at once (see DeleteEmbedded), then the
    // widget.
    ~gcUITemplateWidgetInstance() override;

    // The widget part of another widget. The embedded instance belongs to
    // its widget alone: the copy's own goes and the copy has none until its
    // own reset makes one.
    void AssignCopy(const cBase* source) override;
    // With flag the widget's reset. Then the embedded instance follows the
    // node: deleted without a node or a template, replaced when the template
    // changed, made when missing; reset (its lock lifted for the time) and
    // given the node's initializers in order. The pointer-input-below flag
    // follows the embedded root.
    void Reset(cMemPool* pool, bool flag) override;

    gcUITemplateInstance* GetEmbeddedInstance() const { return m_pEmbedded; }
    // Takes instance (null for none) as the embedded instance: the old one
    // is given up (see DeleteEmbedded); the new one's owner and its root's
    // parent become this widget.
    void SetEmbeddedInstance(gcUITemplateInstance* instance);
    // Gives the embedded instance up without deleting it: its owner and its
    // root's parent become the instance itself, as they were before it was
    // embedded. The caller owns it.
    gcUITemplateInstance* ReleaseEmbeddedInstance();
    // Whether t is the template of the instance that holds this widget or
    // of any instance enclosing that one through template widgets.
    bool IsEnclosedBy(const gcUITemplate* t) const;

    // The embedded instance answers first, with itself as the self object;
    // only a result of 0.0 goes on to the node's own handlers with params
    // unchanged.
    float Send(const cEnumerationValue& message, const gcEventParams& params,
               const gcEventStackData& stackData) override;
    // The embedded root opens (and, while events run, the embedded instance
    // gets its created message once); then the children.
    void OnOpened() override;
    void OnClosed() override;
    // This widget's own update messages stay with its node.
    bool ShouldSendVirtualUpdateFocused() const override { return false; }
    bool ShouldSendVirtualUpdateAppearance() const override { return false; }
    // For the embedded instance: its initial update (message 12) the first
    // time, the focused root's update, message 27 when its template handles
    // it, its size pass. Then the children.
    void OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData) override;
    // The embedded instance's appearance step and state machine, also while
    // this widget is hidden; then the children (when visible).
    void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData) override;
    void OnUpdateMouse(const mOCS& world, float opacity) override;
    void OnShow(bool force) override;
    void OnEnable(bool force) override;
    void OnFocus(bool focus) override;
    // Sizes the embedded root when it carries a size mark.
    void OnPreUpdateSize() override;
    // Grows the bounds to the embedded content, centred on the origin, and
    // moves the embedded root so that its bounds are centred in this
    // widget's. Empty embedded bounds change nothing.
    void OnUpdateSize() override;
    // The children, then the embedded root on top.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // This widget's draw state, then the embedded root's when marked.
    void OnUpdateState() override;
    // The saved state of the embedded instance (nothing when there is none).
    void OnWrite(cOutStream& stream) const override;
    bool OnRead(cInStream& stream) override;

    // The object as a template widget instance; null for anything else.
    static gcUITemplateWidgetInstance* dcast(cBase* object);
    static const gcUITemplateWidgetInstance* dcast(const cBase* object);

private:
    // Drops the embedded instance: the containing dialog first drops the
    // animation states, focus and pointer records that lead into it, then
    // the root's parent is set back to the instance. With now (this
    // widget's own end) it is deleted at once; otherwise (a reset or a
    // replacement, which a script of the instance itself may have asked
    // for while it runs) it is given up to the next FreeAllDestroyed.
    void DeleteEmbedded(bool now = false);
    // The embedded root's owner and parent: this widget or the instance.
    void Adopt(gcUITemplateInstance* instance);

    gcUITemplateInstance* m_pEmbedded = nullptr;
};
