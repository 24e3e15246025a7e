#pragma once
// The script value of a slot of the innermost running event's stack data:
// an argument (kind 0, index 0-5) or a return slot (kind 1, index 0-8, the
// floats after the arguments). Writes go into the data the event's starter
// passed, so the rest of the event and the starter see them. Outside an
// event, for another kind or for an index outside the slots of the kind it
// reads 0.0 and writes nothing.
#include "game/script/gcEvent.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValEventVar : public gcLValue
{
    C_REFLECTED_CLASS(gcValEventVar, gcLValue)
    GC_NODE_FRAME(gcValEventVar)
public:
    enum eKind : int32_t
    {
        kArgument = 0,
        kReturn = 1,
    };

    explicit gcValEventVar(cBase* owner = nullptr) : gcLValue(owner) {}

    float Evaluate() const override { return Read(); }
    // What Evaluate answers, without the virtual call (operators read their
    // slot operands with it).
    float Read() const
    {
        const float* slot = Slot();
        return slot ? *slot : 0.0f;
    }
    void Set(float value) override;

    int32_t GetKind() const { return m_nKind; }
    int32_t GetIndex() const { return m_nIndex; }

private:
    // The addressed slot of the running frame, or null.
    float* Slot() const
    {
        // The innermost frame read in place (no call per slot); a frame always
        // has its stack data.
        const gcEvent::gcStack* frame = gcEvent::gcStack::s_pCurStackItem;
        if (!frame)
            return nullptr;
        gcEventStackData& data = *frame->GetStackData();
        // A negative index is past either bound as unsigned.
        const uint32_t index = static_cast<uint32_t>(m_nIndex);
        if (m_nKind == kReturn)
            return index < gcEventStackData::kNumLocals ? &data.m_fLocals[index] : nullptr;
        if (m_nKind == kArgument)
            return index < gcEventStackData::kNumArguments ? &data.m_fArguments[index] : nullptr;
        return nullptr;
    }

    int32_t m_nKind = kReturn;
    int32_t m_nIndex = 0;
};
