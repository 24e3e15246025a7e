#pragma once
// One case of a switch: the values it matches (numbers compared exactly, or
// ranges) and the body the switch runs for it. A case does nothing when it
// is run by itself.
#include "core/cBaseArray.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

class gcDoSwitchCase : public gcAction
{
    C_REFLECTED_CLASS(gcDoSwitchCase, gcAction)
    GC_NODE_FRAME(gcDoSwitchCase)
public:
    explicit gcDoSwitchCase(cBase* owner = nullptr) : gcAction(owner), m_body(this), m_values(this) {}

    // Only its switch examines a case: 0.0.
    float Evaluate() const override { return 0.0f; }

    // Whether one of the values matches x: a range when x lies in it, any
    // other value when it equals x exactly (a NaN matches nothing). Values
    // are tried in order up to the first match; empty ones are passed over.
    bool Matches(float x) const;

    gcExpressionList& GetBody() { return m_body; }
    const gcExpressionList& GetBody() const { return m_body; }
    cBaseArrayT<gcExpression>& GetValues() { return m_values; }

private:
    // Version-1 blocks hold exactly three values without a count.
    static bool ReadOldValues(void* values, cReadBlock& block, cMemPool* pool);
    static void NoCopy(void*, const void*) {}
    static constexpr gcNodeMemberOps kOldValuesOps = {&ReadOldValues, &NoCopy, nullptr};
    static void* OldValuesAt(cBase& node) { return &static_cast<gcDoSwitchCase&>(node).m_values; }

    gcExpressionList m_body;
    cBaseArrayT<gcExpression> m_values;
};
