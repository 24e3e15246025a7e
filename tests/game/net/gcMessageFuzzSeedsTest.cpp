// The seeds of fuzz_msg_entity and fuzz_msg_game: payloads of every kind as
// the round trips write them, naming the objects of the targets' scene (the
// template (0xF8, 1) and the entities (0xF9, 1-3)), each behind the kind
// and role bytes the targets read. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "core/cManager.h"
#include "core/cRandom.h"
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgCheckSynchronization.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdatePlayerState.h"
#include "tests/game/net/NetMessageFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <algorithm>
#include <string>

namespace
{
// Rebuilds the targets' scene on a host, encodes messages about its objects and passes each
// payload to CheckOrWriteSeed as one corpus file. The scene's objects first get fixed GUIDs, so
// that payloads name the same objects on every run. Seed then puts the kind and role bytes in
// front of each payload and picks the file by target and name. Order matters: renaming comes
// before anything is encoded, and the random generators are set just ahead of the messages that
// draw from them.
class MessageFuzzSeedsTest : public NetMessageFixture
{
protected:
    // Gives an object the GUID the targets' scene uses.
    static void Rename(cObject* object, const cGUID& guid)
    {
        // Removal comes first, while the object still carries the GUID it was added under. A
        // refused Add ends only this helper, because ASSERT_TRUE returns from the function it
        // stands in; the test body goes on with the failure recorded.
        cManager::Remove(object);
        object->SetGUID(guid);
        ASSERT_TRUE(cManager::Add(object));
    }
    static void Seed(const char* target, const std::string& name, uint8_t kind, uint8_t role, const Wire& wire)
    {
        // The payload starts at index 2, so a 10-byte payload gives a 12-byte seed and an empty
        // one still gives the two leading bytes.
        std::vector<uint8_t> bytes(2 + wire.bytes.size());
        bytes[0] = kind;
        bytes[1] = role;
        std::copy(wire.bytes.begin(), wire.bytes.end(), bytes.begin() + 2);
        CheckOrWriteSeed(FuzzCorpusRoot() / target / (name + ".bin"), bytes);
    }
    // Roles: the host hearing client 1, and client 1 hearing its host.
    static constexpr uint8_t kHostFromClient = 1 << 1;
    static constexpr uint8_t kClientFromHost = 1;
};

// Kind bytes count from 0 separately for each target: 0 is a spawn for fuzz_msg_entity but a game
// state for fuzz_msg_game.
TEST_F(MessageFuzzSeedsTest, TheRoundTripPayloadsAreTheMessageFuzzSeeds)
{
    if (FuzzCorpusRoot().empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    BeHost();
    // Done before the Spawn below uses the template, so it already has the scene's GUID when the
    // first message is encoded.
    Rename(entityTemplate, cGUID(0xF8, 1));
    LoggingEntity* entities[3];
    for (int i = 0; i < 3; ++i)
    {
        entities[i] = Placed(i);
        // Indexes run from 0 and GUIDs from 1, so entities[1] is (0xF9, 2).
        Rename(entities[i], cGUID(0xF9, static_cast<uint32_t>(i + 1)));
    }
    // A spawned entity the scene does not have.
    gcEntity* spawned = Spawn(entityTemplate, cGUID(0xFA, 0x33), 1);
    ASSERT_NE(spawned, nullptr);

    // The acknowledgements draw their checksum byte from the local generator.
    cSetIRandSeed(0x5EED, 0);
    const char* entityTarget = "fuzz_msg_entity";
    Seed(entityTarget, "spawn", 0, kHostFromClient, Encode(gcMsgEntitySpawn(cHandleT<gcEntity>(spawned))));
    Seed(entityTarget, "destroy", 1, kHostFromClient, Encode(gcMsgEntityDestroy(entities[1]->GetKey().GetKey())));
    // The entity exists here, so a handle to it can be made, but the targets' scene lacks it and
    // the reader meets a key it cannot find.
    Seed(entityTarget, "update_unknown", 2, kHostFromClient,
         Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(spawned), true)));
    Seed(entityTarget, "update_owned", 2, kHostFromClient,
         Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(entities[1]), false)));
    Seed(entityTarget, "ack_unknown", 3, kHostFromClient, Encode(gcMsgAckEntityState(cHandleT<gcEntity>(spawned))));
    gcMsgAttachEntity attach;
    attach.m_child = cHandleT<gcEntity>(entities[1]);
    attach.m_parent = cHandleT<gcEntity>(entities[0]);
    attach.m_nNode = 2;
    // False to agree with the translation (1, 2, 3) set next, which is not an identity pose.
    attach.m_bIdentity = false;
    attach.m_localToParent.position.Set(1.0f, 2.0f, 3.0f);
    Seed(entityTarget, "attach_pose", 4, kClientFromHost, Encode(attach));
    for (uint8_t kind : {gcMsgEntityMoveTo::kSnap, gcMsgEntityMoveTo::kLerpToNode, gcMsgEntityMoveTo::kSmoothLerpToNode})
    {
        gcMsgEntityMoveTo move;
        move.m_nKind = kind;
        move.m_entity = cHandleT<gcEntity>(entities[1]);
        move.m_pose.position.Set(10.0f, 0.5f, -7.0f);
        move.m_target = cHandleT<gcEntity>(entities[0]);
        move.m_nNode = -1;
        move.m_duration = 30;
        move.m_fSpeed = 4.0f;
        move.m_fAcceleration = 2.0f;
        move.m_fDeceleration = 1.0f;
        // to_string takes the uint8_t as an int, so the file name ends in digits and not in a raw
        // character.
        Seed(entityTarget, "move_" + std::to_string(kind), 5, kClientFromHost, Encode(move));
    }
    // The pose and the text are named locals because params is handed their addresses, and both
    // must still exist when Encode runs.
    mOCS pose = mOCS::Identity();
    char16_t text[] = u"open";
    gcEventParams params(entities[0], nullptr, &pose);
    params.m_pText = text;
    Seed(entityTarget, "send_message", 6, kClientFromHost,
         Encode(gcMsgEntitySendMessage(cHandleT<gcEntity>(entities[1]), cEnumerationValue(), gcEventStackData(0.5f),
                                       params)));
    Seed(entityTarget, "initial_complete", 7, kClientFromHost, Encode(gcMsgInitialEntityReplicationComplete()));

    const char* gameTarget = "fuzz_msg_game";
    Seed(gameTarget, "game_state", 0, kClientFromHost, Encode(gcMsgUpdateGameState(true)));
    Seed(gameTarget, "player_state", 1, kClientFromHost, Encode(gcMsgUpdatePlayerState(2, true)));
    // Back to the state used for the entity acknowledgement, so these bytes do not depend on how
    // much was drawn in between.
    cSetIRandSeed(0x5EED, 0);
    Seed(gameTarget, "player_ack", 2, kClientFromHost, Encode(gcMsgAckPlayerState(2)));
    gcMsgPlayCinematic starting;
    starting.m_nStage = 0;
    Seed(gameTarget, "cinematic_starting", 3, kClientFromHost, Encode(starting));
    gcMsgPlayCinematic play;
    play.m_streamedCinematic = cGUID(0xC1, 2);
    play.m_hInitiator = cHandle(entities[0]);
    play.m_bFullscreen = true;
    play.m_bStreamed = true;
    Seed(gameTarget, "cinematic_streamed", 3, kClientFromHost, Encode(play));
    // The same object is reused: the GUID and initiator of the streamed case stay set, and only
    // the two flags and the parameter change.
    play.m_bStreamed = false;
    play.m_bFullscreen = false;
    play.m_fParameter = 0.5f;
    Seed(gameTarget, "cinematic_map", 3, kClientFromHost, Encode(play));
    Seed(gameTarget, "cinematic_ended", 4, kClientFromHost, Encode(gcMsgCinematicEnded()));
    Seed(gameTarget, "movie", 5, kClientFromHost, Encode(gcMsgPlayMovie(cName("intro"), true)));
    // Puts this generator in a known state, so that whatever the two synchronisation messages take
    // from it is the same on every run.
    cSetRandomSeed(0x5EED, 3);
    Seed(gameTarget, "synchronize", 6, kClientFromHost, Encode(gcMsgSynchronize()));
    Seed(gameTarget, "check", 7, kClientFromHost, Encode(gcMsgCheckSynchronization()));
}
} // namespace
