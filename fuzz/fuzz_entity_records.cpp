// Any bytes as the bit-stream records of the entity unit: the first byte
// picks the record kind (0 a player's record), the second the visitor that
// reads it (0 a network update on a client, 1 a full lock-step update on a
// client, 2 save data), the rest is the stream. Whatever the bytes hold the
// read ends cleanly; the slot is cleared again afterwards.
#include "core/cInStream.h"
#include "game/entity/gcPlayer.h"
#include "network/gcNetGame.h"
#include "network/gcReplicationVisitor.h"

#include <cstdint>

namespace
{
constexpr int kRecordKinds = 1;

void ReadPlayer(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    struct Mode
    {
        uint32_t visitor;
        uint32_t netFlags;
        bool full;
    };
    constexpr uint32_t kClient = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    constexpr Mode kModes[] = {
        {gcReplicationVisitor::kUpdateRead, kClient, false},
        {gcReplicationVisitor::kUpdateRead, kClient | gcNetGame::kFlagLockStep, true},
        {gcReplicationVisitor::kMemCardRead, 0, true},
    };
    const Mode& mode = kModes[visitorKind % (sizeof(kModes) / sizeof(kModes[0]))];
    const uint32_t savedFlags = gcNetGame::s_nFlags;
    gcNetGame::s_nFlags = mode.netFlags;
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor visitor(mode.visitor, &in);
    visitor.SetNetConnection(0);
    visitor.SetFullReplication(mode.full);
    gcPlayer::s_players[0].Replicate(&visitor);
    gcNetGame::s_nFlags = savedFlags;
    gcPlayer::Reset();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    switch (data[0] % kRecordKinds)
    {
    default:
        ReadPlayer(data[1], data + 2, size - 2);
        break;
    }
    return 0;
}
