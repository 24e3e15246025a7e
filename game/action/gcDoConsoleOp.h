#pragma once
// The script action that reaches the console and the application: it
// performs one operation chosen by number. Its work is split in two halves:
// Evaluate, this console's half, works out the two integer operands and
// serves the operations that need the console itself (system menu, data
// manager, screen dimming, remote disconnection, HOME button); EvaluateCommon
// serves the operations every platform shares (quit, restart, video mode and
// gamma, quick start, camera pause mode, language, achievements).
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcDoConsoleOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoConsoleOp, gcAction)
    GC_NODE_FRAME(gcDoConsoleOp)
public:
    // Operation numbers.
    enum gcConsoleOp : int32_t
    {
        kOpSystemMenu = 0,
        kOpQuit = 1,
        kOpVideoMode2 = 5,
        kOpDefaultVideoMode = 6,
        kOpVideoMode0 = 8,
        kOpVideoMode1 = 9,
        kOpResolution = 11,
        kOpQuickStarted = 12,
        kOpGamma = 14,
        kOpCameraPauseMode = 15,
        kOpLanguage = 17,
        kOpRestart = 18,
        kOpScreenDimming = 19,
        kOpTextOperands = 25,
        kOpAchievement = 27,
        kOpDataMenu = 31,
        kOpDisconnectRemote = 32,
        kOpHomeButton = 33,
    };
    // Text operands: the buffer a text is fetched into, and how many of its
    // characters are read as a number.
    static constexpr int kTextCapacity = 4096;
    static constexpr int kNumberCharacters = 19;

    explicit gcDoConsoleOp(cBase* owner = nullptr);

    // Performs the operation; 1.0 whatever happened.
    float Evaluate() const override;
    // The shared half, with the operands Evaluate worked out.
    void EvaluateCommon(long a, long b) const;

    // The operands Evaluate works out: with text operands off, value A and
    // value B truncated toward zero (an empty value counts 0.0); with them
    // on and text A present, the number that begins text A's first 19
    // characters (0 when none does), and for operation 25 that of text B
    // (0 when absent), else value B truncated; with text A absent, both 0.
    void GetOperands(int32_t& a, int32_t& b) const;

    int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(int32_t operation) { m_nOperation = operation; }
    void SetTextOperands(bool on) { m_nTextOperands = on ? 1 : 0; }
    bool GetTextOperands() const { return m_nTextOperands != 0; }
    void SetValueA(gcValue* value) { m_valueA.SetValue(value); }
    void SetValueB(gcValue* value) { m_valueB.SetValue(value); }
    void SetValueC(gcValue* value) { m_valueC.SetValue(value); }
    void SetTextA(gcStringValue* text) { gcNodeFrame::Take(m_textA, text, this); }
    void SetTextB(gcStringValue* text) { gcNodeFrame::Take(m_textB, text, this); }
    const gcDesiredValue& GetValueA() const { return m_valueA; }
    const gcDesiredValue& GetValueB() const { return m_valueB; }
    const gcDesiredValue& GetValueC() const { return m_valueC; }
    gcStringValue* GetTextA() const { return m_textA.Get(); }
    gcStringValue* GetTextB() const { return m_textB.Get(); }

private:
    // A version-3 block ends for the reader after value A.
    static bool EndsAfterMembers(uint32_t version);
    // Blocks before version 6 name a screen resolution by operation: each
    // becomes operation 11 with the resolution as value A by value B.
    static void Convert(cBase& node, uint32_t version);
    static int32_t TextNumber(const gcStringValue* text);

    int32_t m_nOperation = 0;
    uint32_t m_nTextOperands = 0;
    gcDesiredValue m_valueA;
    gcDesiredValue m_valueB;
    cBasePtrT<gcStringValue> m_textA;
    cBasePtrT<gcStringValue> m_textB;
    gcDesiredValue m_valueC;
};
