#pragma once
// Sets one enumeration parameter (0 or 1) of the running event frame to the
// value an enumeration-entry reference names. An index outside 0-1, or no
// running frame, writes nothing.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSetEventEnumParam : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetEventEnumParam, gcAction)
    GC_NODE_FRAME(gcDoSetEventEnumParam)
public:
    explicit gcDoSetEventEnumParam(cBase* owner = nullptr) : gcAction(owner), m_entry(this) {}

    // Answers 1.0.
    float Evaluate() const override;

    // The value an entry reference names for these actions: the selector's
    // value, moved by the offset when there is one; a move that runs off
    // the enumeration gives the null pair, not the enumeration without an
    // entry. The relationship loop resolves its relationship the same way.
    static void Resolve(const gcDesiredEnumerationEntry& entry, cEnumerationValue* out);

    gcDesiredEnumerationEntry& GetEntry() { return m_entry; }
    void SetParameter(int32_t parameter) { m_nParameter = parameter; }
    int32_t GetParameter() const { return m_nParameter; }

private:
    gcDesiredEnumerationEntry m_entry;
    int32_t m_nParameter = 0;
};
