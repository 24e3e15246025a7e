#pragma once
// Script nodes on the node frame for tests, fuzz targets and benchmarks:
// an action holding a member of every kind, a value that logs its
// destruction and a settable value. Their stored forms (the base blocks of
// the frame first):
//   frame action (kTestFrameActionId), class block versions 1 and 2:
//     s32 op; owned node (polymorphic entry); from version 2 a value holder;
//     a nested action list; an owned array (trailing empty elements are
//     dropped); a stored handle; a text
//   log value (kTestLogValueId), version 1: s32 tag
//   settable value (kTestFrameLValueId), version 1: f32 value
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcNodeText.h"
#include "game/script/gcValue.h"

#include <cstdint>
#include <string>

constexpr unsigned kTestFrameActionId = 0x7E5E0010;
constexpr unsigned kTestLogValueId = 0x7E5E0011;
constexpr unsigned kTestFrameLValueId = 0x7E5E0012;

class cTestFrameAction : public gcAction
{
    C_REFLECTED_CLASS(cTestFrameAction, gcAction)
    GC_NODE_FRAME(cTestFrameAction)
public:
    explicit cTestFrameAction(cBase* owner = nullptr)
        : gcAction(owner), owned(this), value(this), list(this), array(this)
    {
    }
    // Runs the nested list; answers the op.
    float Evaluate() const override;

    int32_t op = 0;
    cBasePtrT<gcExpression> owned;
    gcDesiredValue value;
    gcExpressionList list;
    cBaseArrayT<gcExpression> array;
    cHandleT<cObject> handle;
    gcNodeText text;
};

// Appends its tag to the destruction log when it is destroyed; answers the
// tag.
class cTestLogValue : public gcValue
{
    C_REFLECTED_CLASS(cTestLogValue, gcValue)
    GC_NODE_FRAME(cTestLogValue)
public:
    explicit cTestLogValue(cBase* owner = nullptr) : gcValue(owner) {}
    ~cTestLogValue() override;
    float Evaluate() const override { return static_cast<float>(tag); }

    // The tags of the destroyed log values, separated by spaces.
    static std::string s_destroyed;

    int32_t tag = 0;
};

class cTestFrameLValue : public gcLValue
{
    C_REFLECTED_CLASS(cTestFrameLValue, gcLValue)
    GC_NODE_FRAME(cTestFrameLValue)
public:
    explicit cTestFrameLValue(cBase* owner = nullptr) : gcLValue(owner) {}
    float Evaluate() const override { return stored; }
    void Set(float v) override { stored = v; }

    float stored = 0.0f;
};
