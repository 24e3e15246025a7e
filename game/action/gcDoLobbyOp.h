#pragma once
// Connects to and leaves the lobby of a game mode, lists its sessions,
// starts a server, joins a listed session, and stops the network game.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoLobbyOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoLobbyOp, gcAction)
    GC_NODE_FRAME(gcDoLobbyOp)
public:
    enum eOperation : int32_t
    {
        kConnect = 0,      // the lobby of the game mode
        kDisconnect = 1,
        kListSessions = 2, // operand 2 as the count; list type 0
        kEndListing = 3,
        kStartServer = 4,  // operand 2 as the most connections
        kJoinSession = 5,  // operands 2 and 1 (operand 1 evaluated first)
        kStopGame = 6,
        kListSessions1 = 7, // as op 2 with list type 1
        kListSessions2 = 8, // as op 2 with list type 2
    };

    explicit gcDoLobbyOp(cBase* owner = nullptr) : gcAction(owner), m_operand1(this), m_operand2(this) {}

    // Connect and disconnect answer the network manager's result. Every
    // other op needs a lobby (0.0 without one); every op but stopping the
    // game is refused with 0.0 during a network game. Starting a server
    // answers whether it started; the rest 1.0.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    void SetGameMode(int32_t mode) { m_nGameMode = mode; }
    int32_t GetGameMode() const { return m_nGameMode; }
    gcDesiredValue& GetOperand1() { return m_operand1; }
    gcDesiredValue& GetOperand2() { return m_operand2; }

private:
    // A version-5 block ends after operand 1.
    static bool EndsAfterMembers(uint32_t version) { return version == 5; }

    int32_t m_nOperation = kConnect;
    gcDesiredValue m_operand1;
    // A network game mode: 1 internet, 2 LAN, 3 ad hoc.
    int32_t m_nGameMode = 2;
    gcDesiredValue m_operand2;
};
