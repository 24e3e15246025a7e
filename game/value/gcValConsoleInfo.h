#pragma once
// The script value of facts about the console and the application. This
// console adds no facts of its own: Evaluate answers the shared half.
#include "game/script/gcValue.h"

class gcValConsoleInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValConsoleInfo, gcValue)
public:
    explicit gcValConsoleInfo(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override { return EvaluateCommon(); }
    // No fields of its own.
    void AssignCopy(const cBase*) override {}
    // The facts every platform shares; they come with the script values
    // (0.0 until then).
    float EvaluateCommon() const;
};
