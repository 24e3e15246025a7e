// Any bytes as the payload of an entity message read on a peer of a running
// network game with a few live entities: the first byte picks the kind
// (spawn, destroy, state update, acknowledgement, attach, move-to,
// send-message, initial replication complete), the second the scene's role
// (see FuzzNetScene), the rest is the payload. Whatever the bytes hold the
// read ends cleanly and the scene comes down whole.
#include "fuzz/support/FuzzNetScene.h"
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgUpdateEntityState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static nwMsg* (*const kFactories[])(nwMsgBuffer&) = {
        &gcMsgEntitySpawn::New,       &gcMsgEntityDestroy::New,     &gcMsgUpdateEntityState::New,
        &gcMsgAckEntityState::New,    &gcMsgAttachEntity::New,      &gcMsgEntityMoveTo::New,
        &gcMsgEntitySendMessage::New, &gcMsgInitialEntityReplicationComplete::New,
    };
    constexpr size_t kKinds = sizeof(kFactories) / sizeof(kFactories[0]);
    // A frame holds at most 1023 payload bytes.
    const size_t payload = size - 2 > 1023 ? 1023 : size - 2;
    FuzzNetScene scene(data[1]);
    scene.Deliver(kFactories[data[0] % kKinds], data + 2, payload);
    return 0;
}
