#pragma once
// The script value of facts about the console and the application: a
// selector picks the fact (command-line switches, video mode, languages,
// gamma, quick start and restart, wide screen). No selector here reads the
// parameter, the two operands or the attached object; they are read, copied,
// walked and freed like any member so that the block is parsed in full.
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
    enum eSelector : int32_t
    {
        kDemo = 0,
        kVideoMode2 = 1,
        kVideoMode1 = 2,
        kVideoMode0 = 3,
        kCanDisplayMode2 = 4,
        kCanDisplayMode1 = 5,
        kCanDisplayMode0 = 6,
        kEurope = 7,
        kTextLanguage = 8,
        kVoiceLanguage = 9,
        kReserved10 = 10,
        kQuickStarted = 12,
        kGamma = 13,
        kCanSetGamma = 14,
        kRestarting = 15,
        kRestarted = 16,
        kWidescreen = 26,
        kAlways29 = 29,
        kAlways30 = 30,
        kJapan = 32,
    };

    // The attached object: an owned object of any reflected type that is not
    // a stored object. Script data never makes a stored object outside its
    // factory: such an entry's data is passed over as an unknown type's is,
    // and the slot is left empty.
    class gcAttached : public cBasePtrT<cBase>
    {
    public:
        using cBasePtrT<cBase>::cBasePtrT;
        using cBasePtrT<cBase>::operator=;
        bool Read(cReadBlock& block);
    };

    explicit gcValConsoleInfo(cBase* owner = nullptr)
        : gcValue(owner), m_valueA(this), m_operand(this), m_valueB(this)
    {
    }

    float Evaluate() const override { return EvaluateCommon(); }
    // The selector's fact: flags are 1.0 or 0.0; selectors outside the
    // table give 0.0.
    float EvaluateCommon() const;

    int32_t GetSelector() const { return m_nSelector; }
    int32_t GetSecond() const { return m_nSecond; }
    const gcDesiredValue& GetValueA() const { return m_valueA; }
    cBase* GetOperand() const { return m_operand.Get(); }
    const gcDesiredValue& GetValueB() const { return m_valueB; }

private:
    // Blocks older than version 3 stored three selectors where one is kept.
    static void Convert(cBase& node, uint32_t version);

    int32_t m_nSelector = 0;
    int32_t m_nSecond = 0;
    gcDesiredValue m_valueA;
    gcAttached m_operand;
    gcDesiredValue m_valueB;
};

// The frame reads the attached object through its own rule.
template <>
struct gcNodeFrame::Traits<gcValConsoleInfo::gcAttached> : gcNodeFrame::Traits<cBasePtrT<cBase>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*)
    {
        return static_cast<gcValConsoleInfo::gcAttached*>(m)->Read(block);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Traits<cBasePtrT<cBase>>::Copy, &Traits<cBasePtrT<cBase>>::Visit};
};
