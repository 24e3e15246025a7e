#pragma once
// The base of every script node. A node takes no arguments: it reads and
// writes the current frame of the running event (gcEvent::gcStack) and
// answers a float. Actions (gcAction) do something and answer a status,
// values (gcValue) compute a number, settable values (gcLValue) also take
// one.
//
// Every node class reads its own versioned block, with the blocks of its
// base parts nested inside it (innermost last). Nodes are never written to
// object files.
#include "core/cBase.h"
#include "core/cBaseArray.h"

struct gcNodeDescription;

class gcExpression : public cBase
{
    C_REFLECTED_CLASS(gcExpression, cBase)
public:
    explicit gcExpression(cBase* owner = nullptr) : cBase(owner) {}

    // The node's work: a status number for actions, the value for values.
    virtual float Evaluate() const = 0;

    // The expression part: a block of version 1 with nothing in it. Another
    // version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // The description of the class's members (game/script/gcNodeFrame.h);
    // null for a class that is not described on the node frame.
    virtual const gcNodeDescription* GetFrame() const { return nullptr; }

    // Removes the null entries after the last non-null one (inner nulls
    // stay).
    static void TrimExpressionArray(cBaseArrayT<gcExpression>& array);
    // Appends the node's type display name to text, which holds capacity
    // characters.
    void GetTextRecursive(char* text, int capacity) const;
};
