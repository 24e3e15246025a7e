#pragma once
// Network-game control: the most connections, lock-step synchronisation
// (which reseeds the random generator on the server and offline) and its
// check.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoNetworkOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoNetworkOp, gcAction)
    GC_NODE_FRAME(gcDoNetworkOp)
public:
    enum eOperation : int32_t
    {
        kSetMaxConnections = 1, // the operand, truncated
        kSynchronize = 6,
        kCheckSynchronization = 7,
    };

    explicit gcDoNetworkOp(cBase* owner = nullptr) : gcAction(owner), m_operand(this) {}

    // 0.0 for every op code: the result tells nothing.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredValue& GetOperand() { return m_operand; }

private:
    // A version-3 block ends after the operand.
    static bool EndsAfterMembers(uint32_t version) { return version == 3; }

    int32_t m_nOperation = kSetMaxConnections;
    gcDesiredValue m_operand;
};
