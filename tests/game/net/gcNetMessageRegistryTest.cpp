// The registry of the game's 25 message kinds: each class's type record
// holds the id, flags and name of its row in the message table, whether the
// kind registered itself on first use or the game's start-up registered it,
// and the factory builds the class.
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgCheckSynchronization.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgConnected.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "game/net/gcMsgRequestPlayerId.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdatePlayerState.h"
#include "game/net/gcMsgUpdateRegionState.h"
#include "game/net/gcNetMessageTable.h"
#include "network/nwMsgBuffer.h"
#include "network/nwMsgType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <typeinfo>

namespace gcNetMessageRegistryTestNs
{
template <class... Kinds>
struct KindList
{
};

using AllKinds =
    KindList<gcMsgPlayMovie, gcMsgEntitySpawn, gcMsgAckEntityState, gcMsgAckPlayerState, gcMsgUpdatePlayerState,
             gcMsgRequestPlayerId, gcMsgAssignPlayerId, gcMsgLoadMap, gcMsgLoadedState, gcMsgUpdateGameState,
             gcMsgUpdateMapState, gcMsgUpdateRegionState, gcMsgUpdateEntityState, gcMsgConnected, gcMsgEntityDestroy,
             gcMsgEntitySendMessage, gcMsgEntityMoveTo, gcMsgAttachEntity, gcMsgLoadRegions, gcMsgPlayCinematic,
             gcMsgCinematicEnded, gcMsgRequestLoadedState, gcMsgSynchronize, gcMsgCheckSynchronization,
             gcMsgInitialEntityReplicationComplete>;

// One kind: the record its class answers is the one registered under its
// row's id, with the row's flags and name, and the registered factory
// builds that class.
template <class T>
void CheckKind(std::set<unsigned>& seen)
{
    SCOPED_TRACE(typeid(T).name());
    const nwMsgType* registered = nwMsgType::Find(T::kTypeId);
    ASSERT_NE(registered, nullptr) << "registered at start-up";
    const gcNetMessageTable::gcRow* row = gcNetMessageTable::Find(T::kTypeId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(registered->m_nId, row->id);
    EXPECT_EQ(registered->m_nFlags, row->flags);
    ASSERT_NE(registered->m_pName, nullptr);
    EXPECT_STREQ(registered->m_pName, row->name);
    EXPECT_EQ(T::Register(), registered) << "its own registration answers the same record";
    nwMsgBuffer buffer;
    nwMsg* built = registered->m_factory ? registered->m_factory(buffer) : nullptr;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(typeid(*built), typeid(T));
    EXPECT_EQ(built->GetType(), registered);
    built->~nwMsg();
    seen.insert(row->id);
}

template <class... Kinds>
void CheckAll(KindList<Kinds...>, std::set<unsigned>& seen)
{
    (CheckKind<Kinds>(seen), ...);
}
} // namespace gcNetMessageRegistryTestNs

using namespace gcNetMessageRegistryTestNs;

TEST(NetMessageRegistryTest, EveryKindAnswersItsRowBeforeAndAfterRegisteringAgain)
{
    std::set<unsigned> seen;
    CheckAll(AllKinds(), seen);
    EXPECT_EQ(seen.size(), static_cast<size_t>(gcNetMessageTable::kNumKinds)) << "each row has its class";
    EXPECT_TRUE(gcNetMessageTable::RegisterAll());
    seen.clear();
    CheckAll(AllKinds(), seen);
    EXPECT_EQ(seen.size(), static_cast<size_t>(gcNetMessageTable::kNumKinds));
}
