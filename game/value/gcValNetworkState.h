#pragma once
// The script value of the network game: this console's role, the game
// socket's state and connections, the last errors, the game mode, and per
// client slot the connection's round trip and quality, whether the slot is
// linked and whether the entities' initial replication to it has completed.
// The client operand (a connection slot of the game socket, truncated
// toward zero) is evaluated only by the per-client modes, and only once the
// game socket exists; without it they give 0.0.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValNetworkState : public gcValue
{
    C_REFLECTED_CLASS(gcValNetworkState, gcValue)
    GC_NODE_FRAME(gcValNetworkState)
public:
    enum eMode : int32_t
    {
        kNetworkGame = 0,
        kClient = 1,
        kServer = 2,
        kConnecting = 3,
        kConnected = 4,
        kServerReady = 5,
        kActiveConnections = 6,
        kActiveConnections2 = 7,
        kMaxConnections = 8,
        kLastError = 9,
        kPlatformError = 10,
        kPlatformSubError = 11,
        kAdHoc = 12,
        kLan = 13,
        kInternet = 14,
        kRoundTrip = 15,
        kQuality = 16,
        kNoGameMode = 17,
        kClientLinked = 18,
        kInitialReplication = 19,
    };

    explicit gcValNetworkState(cBase* owner = nullptr) : gcValue(owner), m_client(this) {}

    float Evaluate() const override;

    int32_t GetMode() const { return m_nMode; }

private:
    // Blocks of version 2 hold the mode only, whatever follows it.
    static bool EndsAfterMembers(uint32_t version) { return version == 2; }
    // The per-client modes.
    float EvaluateClient() const;

    int32_t m_nMode = kNetworkGame;
    gcDesiredValue m_client;
};
