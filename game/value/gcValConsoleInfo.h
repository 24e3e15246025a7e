#pragma once
// The script value of facts about the console and the application. This
// console adds no facts of its own: Evaluate answers the shared half, which
// depends on the selector alone; the other fields are read, copied, walked
// and freed like any member.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValConsoleInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValConsoleInfo, gcValue)
    GC_NODE_FRAME(gcValConsoleInfo)
public:
    explicit gcValConsoleInfo(cBase* owner = nullptr)
        : gcValue(owner), m_valueA(this), m_operand(this), m_valueB(this)
    {
    }

    float Evaluate() const override { return EvaluateCommon(); }
    // The facts every platform shares; they come with the script values
    // (0.0 until then).
    float EvaluateCommon() const;

    uint32_t GetSelector() const { return m_nSelector; }
    uint32_t GetSecond() const { return m_nSecond; }
    const gcDesiredValue& GetValueA() const { return m_valueA; }
    cBase* GetOperand() const { return m_operand.Get(); }
    const gcDesiredValue& GetValueB() const { return m_valueB; }

private:
    // Blocks older than version 3 stored three selectors where one is kept.
    static void Convert(cBase& node, uint32_t version);

    uint32_t m_nSelector = 0;
    uint32_t m_nSecond = 0;
    gcDesiredValue m_valueA;
    cBasePtrT<cBase> m_operand;
    gcDesiredValue m_valueB;
};
