#pragma once
// The frame a UI action hands to dialog and widget handlers (opening,
// closing, a script message): cleared stack data holding the action's
// evaluated arguments, parameters that the action starts from, then whatever
// the action's parameter builder fills in. The builder's text lives in a
// buffer of the frame, so the frame lives for the call it is made for.
//
// The entity message actions build their frames the same way.
//
// The stack data holds six arguments: later elements of the argument list
// are still evaluated, in order, and their values dropped.
#include "core/cBaseArray.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"

class gcDesiredEventParams;
class gcExpression;

class gcUIHandlerFrame
{
public:
    // Characters of the text buffer, terminator included.
    static constexpr int kTextCapacity = 256;

    // The arguments evaluated into cleared stack data, params taken as the
    // start, then the builder (null: none) applied against the running
    // event.
    gcUIHandlerFrame(const cBaseArrayT<gcExpression>& arguments, const gcDesiredEventParams* builder,
                     const gcEventParams& params);
    gcUIHandlerFrame(const gcUIHandlerFrame&) = delete;
    gcUIHandlerFrame& operator=(const gcUIHandlerFrame&) = delete;

    // The running event's self object and transform (none outside an event).
    static gcEventParams RunningSelf();
    // The given self object with the running event's transform.
    static gcEventParams WithSelf(cBase* self);
    // Every field of the running event's parameters (empty outside an event).
    static gcEventParams Running();

    gcEventParams params;
    gcEventStackData data;
    // Written and read only through a builder's text (params.m_pText):
    // cleared when the frame has a builder, left as it is otherwise.
    char16_t text[kTextCapacity];
};
