#pragma once
// The settable script value of a template instance's float variables and of
// a few facts of its dialog, by mode:
//
//   mode  reads                                   a write
//   0     the variable the name names             stores v when it differs
//   1     the dialog's time open, seconds         nothing
//   2     1.0 once the instance had its first     nothing
//         update, else 0.0
//   3     1.0 while the dialog is its             0: the dialog gives the focus
//         interface's focused dialog              up (only when it has it);
//                                                 else the dialog is focused
//   4     the dialog's controller id              the id becomes v truncated
//                                                 toward zero when below 4; any
//                                                 negative result is stored as
//                                                 -1 (any controller)
//   5     the dialog's active time, seconds       nothing
//   other modes: 0.0, nothing.
//
// Modes 1, 3, 4 and 5 need the dialog that holds the instance; mode 0 and 2
// only the instance. Without what a mode needs, or for a variable the
// instance's template does not declare: 0.0, and a write does nothing.
//
// The controller id is clamped because only -1 means "any controller": the
// interface indexes its four-controller arrays with any other id.
//
// Stored form: class-block version 3: the instance reference, the mode, the
// name (an enumeration entry).
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValUIVar : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIVar, gcLValue)
    GC_NODE_FRAME(gcValUIVar)
public:
    enum eMode : int32_t
    {
        kVariable = 0,
        kTimeOpen = 1,
        kUpdated = 2,
        kFocused = 3,
        kControllerId = 4,
        kTimeActive = 5,
    };

    explicit gcValUIVar(cBase* owner = nullptr) : gcLValue(owner), m_instance(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUITemplateInstance& GetReference() { return m_instance; }
    const gcDesiredUITemplateInstance& GetReference() const { return m_instance; }
    gcDesiredEnumerationEntry& GetNameEntry() { return m_name; }
    const gcDesiredEnumerationEntry& GetNameEntry() const { return m_name; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }

private:
    // The instance's storage of the named variable; null when none.
    float* FindVariable(gcUITemplateInstance& instance) const;

    gcDesiredUITemplateInstance m_instance;
    int32_t m_nMode = kVariable;
    gcDesiredEnumerationEntry m_name;
};
