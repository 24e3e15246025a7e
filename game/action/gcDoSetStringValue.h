#pragma once
// Assigns a text to a settable string: the source's text (fetched into a
// wide buffer of the string l-value's size), or the empty text when there is
// no source.
#include "core/cBasePtr.h"
#include "game/ref/gcStringLValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoSetStringValue : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetStringValue, gcAction)
    GC_NODE_FRAME(gcDoSetStringValue)
public:
    explicit gcDoSetStringValue(cBase* owner = nullptr) : gcAction(owner), m_target(this), m_source(this) {}

    // 1.0; 0.0 when there is no target.
    float Evaluate() const override;

    // Take the node (null: none), owned by this action.
    void SetTarget(gcStringLValue* target) { gcNodeFrame::Take(m_target, target, this); }
    void SetSource(gcStringValue* source) { gcNodeFrame::Take(m_source, source, this); }

    gcStringLValue* GetTarget() const { return m_target.Get(); }
    gcStringValue* GetSource() const { return m_source.Get(); }

private:
    cBasePtrT<gcStringLValue> m_target;
    cBasePtrT<gcStringValue> m_source;
};
