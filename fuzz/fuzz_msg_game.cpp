// Any bytes as the payload of a game, player, cinematic, movie or seed
// message read on a peer of a running network game: the first byte picks
// the kind (game state, player state, player acknowledgement, play
// cinematic, cinematic ended, play movie, synchronize, check
// synchronization), the second the scene's role (see FuzzNetScene), the
// rest is the payload. Whatever the bytes hold the read ends cleanly and
// the scene comes down whole.
#include "fuzz/support/FuzzNetScene.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgCheckSynchronization.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdatePlayerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static nwMsg* (*const kFactories[])(nwMsgBuffer&) = {
        &gcMsgUpdateGameState::New, &gcMsgUpdatePlayerState::New, &gcMsgAckPlayerState::New,
        &gcMsgPlayCinematic::New,   &gcMsgCinematicEnded::New,    &gcMsgPlayMovie::New,
        &gcMsgSynchronize::New,     &gcMsgCheckSynchronization::New,
    };
    constexpr size_t kKinds = sizeof(kFactories) / sizeof(kFactories[0]);
    const size_t payload = size - 2 > 1023 ? 1023 : size - 2;
    FuzzNetScene scene(data[1]);
    scene.Deliver(kFactories[data[0] % kKinds], data + 2, payload);
    return 0;
}
