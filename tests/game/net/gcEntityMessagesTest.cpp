// The entity messages on the wire and on the receiving peer: fields that
// come back as written, what each field costs, who may change an entity,
// spawning unknown entities under the sender's key, confirmation by the
// host, destroys, acknowledgements for unknown entities, the gates, and
// hostile payloads.
#include "core/cManager.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetMessageTable.h"
#include "game/script/gcStateMessages.h"
#include "tests/game/net/NetMessageFixture.h"
#include "tests/support/LoopbackPair.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace
{
// Pushes entity messages through encode and read inside one process. A test takes a role with
// BeHost or BeClient, places entities, turns a message into a Wire with Encode and hands it to
// Receive as if it had come over a connection. Both sides share one object manager, so a key
// resolves to the very entity it was written from; tests that need an unknown key encode first and
// free the entity before reading. Results show in the message's fields, the entity's flags and the
// drop counters, which SetUp resets. The loopback subclass uses a real socket pair to check an
// answer sent back.
class EntityMessagesTest : public NetMessageFixture
{
protected:
    // A pose away from the identity.
    static mOCS TurnedPose(float x, float y, float z, float heading)
    {
        mOCS pose = mOCS::Identity();
        pose.basis.SetHPR(heading, 0.0f, 0.0f);
        pose.position.Set(x, y, z);
        return pose;
    }
    // Compares twelve components against one absolute tolerance, the same for the unit-length
    // basis rows and for the position, so it suits poses that were rounded on the wire.
    static void ExpectNear(const mOCS& a, const mOCS& b, float tolerance, const char* what)
    {
        // Both arrays list the rows in the same order, so a failure that reports row 3 means the
        // position and rows 0 to 2 the basis.
        const mVec3* ra[4] = {&a.basis.right, &a.basis.forward, &a.basis.up, &a.position};
        const mVec3* rb[4] = {&b.basis.right, &b.basis.forward, &b.basis.up, &b.position};
        for (int row = 0; row < 4; ++row)
        {
            EXPECT_NEAR(ra[row]->x, rb[row]->x, tolerance) << what << " row " << row;
            EXPECT_NEAR(ra[row]->y, rb[row]->y, tolerance) << what << " row " << row;
            EXPECT_NEAR(ra[row]->z, rb[row]->z, tolerance) << what << " row " << row;
        }
    }
};

TEST_F(EntityMessagesTest, EveryKindRegistersWithTheIdFlagsAndNameOfItsRow)
{
    const struct
    {
        // A reference, so the derived message is not sliced to nwMsg. Brace-initialising the
        // aggregate extends each temporary's life to that of rows; building the rows through a
        // constructor would leave the references dangling by the time the loop runs.
        const nwMsg& message;
        unsigned id;
    } rows[] = {
        {gcMsgEntitySpawn(), 6},        {gcMsgAckEntityState(), 7},
        {gcMsgUpdateEntityState(), 17}, {gcMsgEntityDestroy(), 22},
        {gcMsgEntitySendMessage(), 24}, {gcMsgEntityMoveTo(), 25},
        {gcMsgAttachEntity(), 26},      {gcMsgInitialEntityReplicationComplete(), 46},
    };
    // Runs before the loop because the last check there looks each id up among the registered
    // types.
    EXPECT_TRUE(gcNetMessageTable::RegisterAll());
    for (const auto& row : rows)
    {
        const nwMsgType* type = row.message.GetType();
        const gcNetMessageTable::gcRow* expected = gcNetMessageTable::Find(row.id);
        // The two asserts end the test before the checks below would dereference a null pointer.
        ASSERT_NE(type, nullptr) << row.id;
        ASSERT_NE(expected, nullptr) << row.id;
        EXPECT_EQ(type->m_nId, row.id);
        EXPECT_EQ(type->m_nFlags, expected->flags) << row.id;
        EXPECT_STREQ(type->m_pName, expected->name);
        // Compares addresses: the id must lead to the same type object the message itself returns,
        // not to another one with equal contents.
        EXPECT_EQ(nwMsgType::Find(row.id), type);
    }
}

TEST_F(EntityMessagesTest, AttachAndMoveToFieldsComeBackAsWritten)
{
    const nwConnectionHandle host = BeClient();
    LoggingEntity* child = Placed(1);
    LoggingEntity* parent = Placed(1);
    LoggingEntity* target = Placed(0);

    // Attach: with the identity no frame travels; otherwise the frame
    // comes back bit for bit.
    for (bool identity : {true, false})
    {
        gcMsgAttachEntity sent;
        sent.m_child = cHandleT<gcEntity>(child);
        sent.m_parent = cHandleT<gcEntity>(parent);
        sent.m_nNode = identity ? -1 : 37;
        // The opposite of m_bIdentity in both passes, so a reader that swapped the two flags would
        // fail.
        sent.m_bActivate = !identity;
        sent.m_bIdentity = identity;
        // The position is chosen so that rounding would show. In steps of 1/2048, -2.25e-3 is
        // about -4.6 steps, and 1e7 lies far outside the 16384 units that 25 bits of such steps
        // can span. It comes back equal only if the frame travels as raw floats.
        sent.m_localToParent = identity ? mOCS::Identity() : TurnedPose(1.5f, -2.25e-3f, 1e7f, 33.0f);
        const auto got = Receive<gcMsgAttachEntity>(Encode(sent), host);
        EXPECT_EQ(got.m_child.Get(), child) << identity;
        EXPECT_EQ(got.m_parent.Get(), parent) << identity;
        EXPECT_EQ(got.m_nNode, sent.m_nNode);
        EXPECT_EQ(got.m_bActivate, sent.m_bActivate);
        EXPECT_EQ(got.m_bIdentity, identity);
        // Compares the 12 bytes of the right row's x, y and z, so even a changed sign of zero or
        // last bit fails, which a float comparison with a tolerance would let through.
        EXPECT_EQ(std::memcmp(&got.m_localToParent.basis.right.x, &sent.m_localToParent.basis.right.x, 12), 0);
        EXPECT_EQ(got.m_localToParent.position.z, sent.m_localToParent.position.z);
        EXPECT_EQ(child->GetParent(), parent) << "attached";
        // Reading the message really attached the child. It is detached so that the next pass
        // starts without a parent and the move-to messages below act on a free entity.
        child->Detach(false);
    }

    // Move-to in its three kinds.
    const struct
    {
        uint8_t kind;
        int16_t node;
        float speed, acceleration, deceleration;
        bool positionOnly;
    } moves[] = {
        {gcMsgEntityMoveTo::kSnap, -1, 0, 0, 0, false},
        {gcMsgEntityMoveTo::kLerpToNode, 3, 0, 0, 0, true},
        {gcMsgEntityMoveTo::kSmoothLerpToNode, -1, 2.5f, 1.5f, 0.75f, false},
        {gcMsgEntityMoveTo::kSmoothLerpToNode, 255, 1000.0f, 0.0f, 1.0f, true},
    };
    for (const auto& m : moves)
    {
        gcMsgEntityMoveTo sent;
        sent.m_nKind = m.kind;
        sent.m_entity = cHandleT<gcEntity>(child);
        // These coordinates are whole multiples of 1/2048 (100.25 is 205312 steps) and 90 degrees
        // is a whole number of quarter degrees, so a snap should lose almost nothing; the 1e-3
        // tolerance is about two steps.
        sent.m_pose = TurnedPose(12.5f, -3.0f, 100.25f, 90.0f);
        sent.m_target = cHandleT<gcEntity>(target);
        sent.m_nNode = m.node;
        // Set for every kind although only the lerp is checked for it: a smooth move carries three
        // speeds in its place and a snap neither.
        sent.m_duration = 45;
        sent.m_fSpeed = m.speed;
        sent.m_fAcceleration = m.acceleration;
        sent.m_fDeceleration = m.deceleration;
        sent.m_bPositionOnly = m.positionOnly;
        const auto got = Receive<gcMsgEntityMoveTo>(Encode(sent), host);
        EXPECT_EQ(got.m_nKind, m.kind);
        EXPECT_EQ(got.m_entity.Get(), child);
        if (m.kind == gcMsgEntityMoveTo::kSnap)
        {
            // Positions in 1/2048 steps, angles in quarter degrees.
            ExpectNear(got.m_pose, sent.m_pose, 1e-3f, "snap");
            // A snap's payload is the entity, the kind, three positions and three angles, so there
            // is no target, node or flag to compare after the pose.
            continue;
        }
        EXPECT_EQ(got.m_target.Get(), target) << int(m.kind);
        EXPECT_EQ(got.m_nNode, m.node);
        EXPECT_EQ(got.m_bPositionOnly, m.positionOnly);
        if (m.kind == gcMsgEntityMoveTo::kLerpToNode)
            EXPECT_EQ(static_cast<int>(got.m_duration), 45);
        else
        {
            // Compared exactly although the message is sent without full floats: the table's
            // speeds are values with few significant bits (1000 needs seven), which the shorter
            // form has to keep unchanged.
            EXPECT_EQ(got.m_fSpeed, m.speed);
            EXPECT_EQ(got.m_fAcceleration, m.acceleration);
            EXPECT_EQ(got.m_fDeceleration, m.deceleration);
        }
    }
}

TEST_F(EntityMessagesTest, KeyAndScriptMessageFieldsComeBackAsWritten)
{
    const nwConnectionHandle host = BeClient();
    LoggingEntity* entity = Placed(0);
    cEnumeration* messages = MakeEnumeration("Messages", 4);
    messages->AddFlags(cObject::kFlagLoaded);
    // Remembered before the reads so that the last check can show that none of them gave the
    // entity a new key.
    const uint32_t key = entity->GetKey().GetKey();

    // The key is a plain number, not taken from a placed entity, so this checks the field's trip
    // and not the act of destroying.
    EXPECT_EQ(Receive<gcMsgEntityDestroy>(Encode(gcMsgEntityDestroy(0x9ABCDEF)), host).m_nKey, 0x9ABCDEFu);

    gcEventStackData data(0.5f, -2.0f, 1.0f, 3.25e5f);
    // Index 1 also has a float argument, which the loop below compares, so the enumeration value
    // and the float at one index must both survive.
    data.m_enumerations[1] = messages->Get(2);
    mOCS pose = TurnedPose(4.0f, 5.0f, 6.0f, -45.0f);
    char16_t text[] = u"hello";
    // params is given the addresses of pose and, on the next line, text. Both are locals declared
    // earlier, so they are still alive when Encode writes them.
    gcEventParams params(entity, nullptr, &pose);
    params.m_pText = text;
    const gcMsgEntitySendMessage sent(cHandleT<gcEntity>(entity), messages->Get(3), data, params);
    const auto got = Receive<gcMsgEntitySendMessage>(Encode(sent), host);
    EXPECT_EQ(got.m_entity.Get(), entity);
    EXPECT_EQ(got.m_message, messages->Get(3));
    for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
        EXPECT_EQ(got.m_data.m_fArguments[i], data.m_fArguments[i]) << i;
    EXPECT_EQ(got.m_data.m_enumerations[1], messages->Get(2));
    EXPECT_EQ(got.m_params.m_pText, nullptr) << "the frame lived in the read only";

    // A spawn names the template and the key; an acknowledgement the key.
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagDynamic);
    const auto spawned = Receive<gcMsgEntitySpawn>(Encode(gcMsgEntitySpawn(cHandleT<gcEntity>(entity))), host);
    EXPECT_EQ(spawned.m_entity.Get(), entity) << "the key names a live entity: it is the answer";
    const auto acked = Receive<gcMsgAckEntityState>(Encode(gcMsgAckEntityState(cHandleT<gcEntity>(entity))), host);
    EXPECT_EQ(acked.m_entity.Get(), entity);
    EXPECT_EQ(entity->GetKey().GetKey(), key);
}

TEST_F(EntityMessagesTest, FieldsCostTheirCompactForms)
{
    BeHost();
    LoggingEntity* child = Placed(0);
    gcMsgAttachEntity attach;
    gcMsgAttachEntity posed;
    posed.m_child = cHandleT<gcEntity>(child);
    posed.m_bIdentity = false;
    // Heading 0 leaves the basis at the identity, so right.x is exactly 1.0 and can be checked as
    // a known byte pattern below. The three coordinates differ, so a wrong offset would not find
    // 1.0 by chance in y or z.
    posed.m_localToParent = TurnedPose(1.0f, 2.0f, 3.0f, 0.0f);
    gcMsgEntityMoveTo lerp;
    lerp.m_nKind = gcMsgEntityMoveTo::kLerpToNode;
    gcMsgEntityMoveTo snap;
    gcMsgEntityMoveTo smooth;
    smooth.m_nKind = gcMsgEntityMoveTo::kSmoothLerpToNode;
    smooth.m_fSpeed = 1.0f;
    const struct
    {
        const char* what;
        const nwMsg& message;
        // Bits as the stream counts them, before rounding up to bytes. The smooth move comes to 24
        // bits and the snap to 85, which would fill 11 bytes.
        int bits;
    } rows[] = {
        // Two empty references (2 each), node -1 (flag and 9 bits),
        // activate, identity.
        {"attach, identity, node -1", attach, 2 + 2 + 10 + 1 + 1},
        // A child's key (flag and 32), no parent (2), node -1, two flags,
        // then the frame from the next byte boundary (47 bits: byte 6).
        {"attach with a frame", posed, 48 + 64 * 8},
        // No entity, the kind, no target, node -1 (flag and 10 bits), time
        // 0 (2), position only.
        {"move-to a node over a time", lerp, 2 + 2 + 2 + 11 + 2 + 1},
        // The identity at the origin: three 25-bit positions and three
        // compact zero angles.
        {"snap", snap, 2 + 2 + 3 * 25 + 3 * 2},
        // Speed 1.0 and zero limits are 2 bits each.
        {"smooth move", smooth, 2 + 2 + 2 + 11 + 2 + 2 + 2 + 1},
        {"destroy key 0", gcMsgEntityDestroy(0), 2},
        {"destroy", gcMsgEntityDestroy(0x12345), 33},
        {"initial replication complete", gcMsgInitialEntityReplicationComplete(), 0},
    };
    // Encode runs with full floats off, its default, so the compact sizes in the table apply; with
    // them on, the rows that hold floats could cost more.
    for (const auto& row : rows)
        EXPECT_EQ(Encode(row.message).bits, row.bits) << row.what;

    // The frame is the big-endian image of the rows: position x = 1.0 at
    // byte 48 of the block.
    const Wire wire = Encode(posed);
    // 48 + 64 * 8 is 560 bits, exactly 70 bytes. The assert also keeps the reads at offsets 6 and
    // 54 inside the vector. Each of the frame's four rows takes 16 bytes, which puts the position,
    // row 3, at 48.
    ASSERT_EQ(wire.bytes.size(), 6u + 64u);
    // 0x3F800000 is 1.0 as an IEEE single, written out high byte first so that the check does not
    // depend on this machine's byte order.
    const uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(&wire.bytes[6 + 48], one, 4), 0);
    EXPECT_EQ(std::memcmp(&wire.bytes[6 + 0], one, 4), 0) << "right.x of the identity basis";
}

TEST_F(EntityMessagesTest, AnUpdateForAnEntityThisPeerDrivesChangesNothing)
{
    const nwConnectionHandle client = BeHost();
    LoggingEntity* own = Placed(0);
    const gcMsgUpdateEntityState update(cHandleT<gcEntity>(own), true);
    Wire wire = Encode(update, client);
    // The replication data carries no group here (no model): pad with
    // absent groups.
    wire.bytes.resize(wire.bytes.size() + 8, 0);
    const auto got = Receive<gcMsgUpdateEntityState>(wire, client);
    // The update was a full one, which would have confirmed an entity this peer does not drive;
    // the flag staying clear shows that the refusal came before that step.
    EXPECT_FALSE(own->GetEntityFlags() & gcEntity::kFlagHostConfirmed);
    EXPECT_TRUE(own->messages.empty());
    EXPECT_EQ(got.m_entity.Get(), nullptr);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropNotOwner), 1u) << "no peer speaks for the host's own entity";

    // A client's own entity keeps its state when the host sends one.
    const nwConnectionHandle host = BeClient();
    // The role changes within the test but the counters are not reset, so the later expectation of
    // 1 is still the drop from the host half. This second update leaves the entity alone without
    // being counted.
    LoggingEntity* mine = Placed(1);
    Wire fromHost = Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(mine), true));
    fromHost.bytes.resize(fromHost.bytes.size() + 8, 0);
    EXPECT_EQ(Receive<gcMsgUpdateEntityState>(fromHost, host).m_entity.Get(), nullptr);
    EXPECT_FALSE(mine->GetEntityFlags() & gcEntity::kFlagHostConfirmed);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropNotOwner), 1u) << "the host may speak; the owner's state wins";
}

TEST_F(EntityMessagesTest, AFullUpdateConfirmsTheEntityEvenWithoutAGroup)
{
    const nwConnectionHandle host = BeClient();
    const struct
    {
        const char* what;
        bool full;
        uint32_t flags;
        // When false, the test runs Update(0) before the read, so the entity has already had its
        // first update by the time the message arrives.
        bool firstUpdateDue;
        // Whether the read hands back the entity in m_entity. It is separate from confirmed: a
        // partial update is taken but confirms nothing.
        bool taken;
        bool confirmed;
    } rows[] = {
        {"a partial update", false, 0, false, true, false},
        {"a full update", true, 0, false, true, true},
        {"a full update whose entity's first update is still due", true, 0, true, true, true},
        // Every peer controls it: its own state wins here too.
        {"a full update of an entity every peer controls", true, gcEntity::kFlagControlledOnEveryPeer, false, false,
         false},
    };
    for (const auto& row : rows)
    {
        LoggingEntity* entity = Placed(0);
        // Encoded before the row's flags are set, so kFlagControlledOnEveryPeer can affect the
        // receiving side only.
        const auto sent = Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(entity), row.full));
        entity->SetEntityFlags(entity->GetEntityFlags() | row.flags);
        if (!row.firstUpdateDue)
            entity->Update(0);
        // The update above may have logged messages of its own. With the log emptied here, the
        // count at the end of the loop sees just what the read caused, and it must be 0 even for
        // the row whose first update is still due.
        entity->messages.clear();
        Wire wire = sent;
        wire.bytes.resize(wire.bytes.size() + 8, 0);
        const auto got = Receive<gcMsgUpdateEntityState>(wire, host);
        EXPECT_EQ(got.m_entity.Get(), row.taken ? entity : nullptr) << row.what;
        EXPECT_EQ((entity->GetEntityFlags() & gcEntity::kFlagHostConfirmed) != 0, row.confirmed) << row.what;
        EXPECT_EQ(entity->Count(gcStateMessages::kFirstUpdateEveryPeer), 0) << row.what;
    }
}

TEST_F(EntityMessagesTest, AnUpdateForAnUnknownSpawnedEntitySpawnsItUnderTheSendersKey)
{
    const nwConnectionHandle client = BeHost();
    gcEntity* theirs = Spawn(entityTemplate, cGUID(0x5150, 0x0BAD), 1);
    ASSERT_NE(theirs, nullptr);
    const uint32_t key = theirs->GetKey().GetKey();
    // Has to happen while the entity lives: the message is built from a handle, and after the
    // destroy there would be no entity to take key and template from.
    Wire wire = Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(theirs), true));
    wire.bytes.resize(wire.bytes.size() + 8, 0);
    // Marking alone would leave the key resolvable. The entity is also removed and freed, and the
    // assert confirms that the key is free; otherwise the read would find the old entity instead
    // of spawning one.
    theirs->Destroy(0);
    gcEntity::RemoveAllInactive();
    gcEntity::FreeAllDestroyed();
    ASSERT_EQ(cManager::Find(cObjectKey(key)), nullptr);

    const auto got = Receive<gcMsgUpdateEntityState>(wire, client);
    gcEntity* made = got.m_entity.Get();
    ASSERT_NE(made, nullptr);
    // The guid is rebuilt as the key followed by 0 and is not the sender's 0x5150, 0x0BAD. The key
    // alone therefore identifies the spawned copy.
    EXPECT_EQ(made->GetGUID(), cGUID(key, 0));
    EXPECT_EQ(made->GetKey().GetKey(), key);
    EXPECT_EQ(made->GetNetClientId(), 1) << "owned by the sending connection";
    EXPECT_EQ(made->GetTemplate().Get(), entityTemplate);

    // Of another template it is left alone; a second update finds it.
    gcEntityTemplate* other = SizedTemplate(0x400);
    other->AddFlags(cObject::kFlagLoaded);
    // The wire still names entityTemplate, so giving the live entity another template creates a
    // mismatch under the same key. Setting it back afterwards lets the same bytes find this entity
    // rather than make a second one.
    made->SetTemplate(cHandleT<gcEntityTemplate>(other));
    EXPECT_EQ(Receive<gcMsgUpdateEntityState>(wire, client).m_entity.Get(), nullptr);
    made->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
    EXPECT_EQ(Receive<gcMsgUpdateEntityState>(wire, client).m_entity.Get(), made);
}

TEST_F(EntityMessagesTest, ADestroyActsOnlyOnALiveEntityInAWorld)
{
    const nwConnectionHandle host = BeClient();
    const struct
    {
        const char* what;
        bool destroyed;
        bool inWorld;
        bool goes;
    } rows[] = {
        {"a live entity", false, true, true},
        {"one destroyed already", true, true, false},
        {"one not in a world", false, false, false},
    };
    for (const auto& row : rows)
    {
        gcEntity* entity = row.inWorld ? Placed(0) : Loose();
        if (row.destroyed)
            entity->Destroy(0);
        // Taken after the row's own Destroy, so for the rows that must not react any difference
        // comes from the message. The destroyed entity is marked but not freed here, which keeps
        // its pointer and key usable.
        const uint32_t flagsBefore = entity->GetEntityFlags();
        Receive<gcMsgEntityDestroy>(Encode(gcMsgEntityDestroy(entity->GetKey().GetKey())), host);
        if (row.goes)
            EXPECT_TRUE(entity->IsMarkedForDestroy()) << row.what;
        else
            EXPECT_EQ(entity->GetEntityFlags(), flagsBefore) << row.what;
    }
}

// Over a loopback link instead of the recording socket.
class EntityMessagesLoopbackTest : public EntityMessagesTest
{
protected:
    // Done in the constructor because SetUp, which runs before the test body, already reads the
    // flag to decide whether to install the recording socket.
    EntityMessagesLoopbackTest() { installRecording = false; }
    void TearDown() override
    {
        // The socket pair is local to the test body and is gone by now, so the handle would name a
        // destroyed socket while the base class tears down.
        nwNetworkManager::s_hGameSocket = 0;
        EntityMessagesTest::TearDown();
    }
};

TEST_F(EntityMessagesLoopbackTest, AnAcknowledgementForAnUnknownEntityIsAnsweredWithItsDestroy)
{
    // Set directly and not with BeHost, which would open a connection on the recording socket that
    // this fixture leaves uninstalled.
    gcNetGame::s_nFlags = kHost;
    gcNetGame::s_nClientId = 0;
    LoopbackPair pair;
    pair.a.Install();
    nwNetworkManager::s_hGameSocket = pair.a.GetHandle();
    pair.ca->SetSendMask(1);
    pair.cb->SetSendMask(1);
    gcEntity* gone = Spawn(entityTemplate, cGUID(0x600D, 0xF00D), 1);
    ASSERT_NE(gone, nullptr);
    const uint32_t key = gone->GetKey().GetKey();
    Wire wire = Encode(gcMsgAckEntityState(cHandleT<gcEntity>(gone)));
    gone->Destroy(0);
    gcEntity::RemoveAllInactive();
    gcEntity::FreeAllDestroyed();

    // The read happens while no object has the key, so it queues a destroy for that key on the
    // connection the acknowledgement came from.
    Receive<gcMsgAckEntityState>(wire, pair.ca->GetHandle());
    EXPECT_GT(pair.ca->GetQueuedBytes(nwConnection::kSendReliable), 0);
    // The answer names the key: an entity of that key owned by the other
    // end's peer goes when it arrives there.
    LoggingEntity* holder = Logged(entityTemplate);
    cManager::Remove(holder);
    holder->SetGUID(cGUID(key, 0));
    ASSERT_TRUE(cManager::Add(holder));
    holder->AddFlags(cObject::kFlagLoaded);
    holder->SetNetClientId(1, 0);
    // The other end reads it as its game socket.
    pair.b.Install();
    // One game socket is current at a time, so the second end takes over the table and the handle
    // before the pair steps. The network flags stay the host's.
    nwNetworkManager::s_hGameSocket = pair.b.GetHandle();
    pair.Step();
    pair.Step();
    EXPECT_TRUE(holder->IsMarkedForDestroy());
}

TEST_F(EntityMessagesTest, WhileAFullscreenCinematicPlaysOnlyTheInitialReplicationMessageIsTaken)
{
    const nwConnectionHandle host = BeClient();
    LoggingEntity* entity = Placed(0);
    LoggingEntity* parent = Placed(0);
    gcMsgAttachEntity attach;
    attach.m_child = cHandleT<gcEntity>(entity);
    attach.m_parent = cHandleT<gcEntity>(parent);
    gcMsgEntityMoveTo move;
    move.m_entity = cHandleT<gcEntity>(entity);
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagDynamic);
    // Encoded while the gate is still open and the entity is untouched. The order must match
    // receivers below, since the loop pairs the two by index, and later lines use wires[1] as the
    // destroy and wires[5] as the move.
    const Wire wires[] = {
        Encode(gcMsgEntitySpawn(cHandleT<gcEntity>(entity))),
        Encode(gcMsgEntityDestroy(entity->GetKey().GetKey())),
        Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(entity), true)),
        Encode(gcMsgAckEntityState(cHandleT<gcEntity>(entity))),
        Encode(attach),
        Encode(move),
        Encode(gcMsgEntitySendMessage(cHandleT<gcEntity>(entity), cEnumerationValue(), gcEventStackData(),
                                      gcEventParams())),
    };
    gcMsgEntitySpawn spawn;
    gcMsgEntityDestroy destroy;
    gcMsgUpdateEntityState update;
    gcMsgAckEntityState ack;
    gcMsgAttachEntity attached;
    gcMsgEntityMoveTo moved;
    gcMsgEntitySendMessage posted;
    // Base pointers let one loop call the Receive overload that fills an existing message, which
    // also keeps destroy and moved at hand for the second half.
    nwMsg* receivers[] = {&spawn, &destroy, &update, &ack, &attached, &moved, &posted};
    map->SetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying, true);
    ASSERT_TRUE(gcStreamedCinematic::IsFullscreenPlaying());
    for (int i = 0; i < 7; ++i)
        Receive(*receivers[i], wires[i], host);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropGateClosed), 7u);
    EXPECT_FALSE(entity->IsMarkedForDestroy());
    EXPECT_EQ(entity->GetParent(), nullptr);
    EXPECT_FALSE(entity->GetEntityFlags() & gcEntity::kFlagHostConfirmed);
    // An empty Wire is enough, as this message has no payload bits. The count staying at 7 shows
    // that it passed the closed gate.
    Receive<gcMsgInitialEntityReplicationComplete>(Wire(), host);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropGateClosed), 7u);
    // Skipped, not refused: an honest host's messages in flight meet a
    // closed gate when a full-screen cinematic starts. The summary counts
    // them apart and says why.
    EXPECT_EQ(gcNetDropReport::GetSkipped(), 7u);
    EXPECT_EQ(gcNetDropReport::GetDropped(), 0u);
    EXPECT_EQ(NetDropReportLines(), "network: skipped 7: entity message while the map was loading or not running, "
                                    "or a full-screen cinematic played\n");

    // The entity gate also waits for the map's loop; move-to and
    // send-message do not.
    map->SetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying | gcMap::kFlagRunning, false);
    // The cinematic flags were cleared together with kFlagRunning, so the stopped map loop is now
    // the reason the destroy is skipped, and the count goes to 8.
    Receive(destroy, wires[1], host);
    EXPECT_FALSE(entity->IsMarkedForDestroy());
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropGateClosed), 8u);
    // The count stays at 8: the move got past its gate although the map is not running.
    Receive(moved, wires[5], host);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropGateClosed), 8u);
    map->SetFlag(gcMap::kFlagWaitingForNetwork, true);
    // kFlagRunning is still off, so kFlagWaitingForNetwork alone opens the entity gate for the
    // same bytes that were skipped a moment ago.
    Receive(destroy, wires[1], host);
    EXPECT_TRUE(entity->IsMarkedForDestroy()) << "taken during the map's network start-up";
}

TEST_F(EntityMessagesTest, HostilePayloadsAreDroppedCountedAndApplyNothing)
{
    using R = gcNetEntityReceive;
    // The sender is client 1, which owns theirs and parent but not another. Payloads about theirs
    // thus pass the ownership check and fail for their value, while the update for another fails
    // on ownership.
    const nwConnectionHandle client = BeHost();
    LoggingEntity* theirs = Placed(1);
    LoggingEntity* another = Placed(2);
    LoggingEntity* parent = Placed(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A raw frame whose position is not a number.
    gcMsgAttachEntity attach;
    attach.m_child = cHandleT<gcEntity>(theirs);
    attach.m_parent = cHandleT<gcEntity>(parent);
    attach.m_bIdentity = false;
    attach.m_localToParent.position.x = nan;
    // A snap sent with full-precision floats.
    gcMsgEntityMoveTo snap;
    snap.m_entity = cHandleT<gcEntity>(theirs);
    snap.m_pose.position.y = std::numeric_limits<float>::infinity();
    gcMsgEntityMoveTo smooth;
    smooth.m_nKind = gcMsgEntityMoveTo::kSmoothLerpToNode;
    smooth.m_entity = cHandleT<gcEntity>(theirs);
    smooth.m_target = cHandleT<gcEntity>(parent);
    smooth.m_fSpeed = nan;
    // Kind 3 does not exist.
    Wire kind3;
    {
        // Built by hand because the message class has no such kind: two bits can hold four values
        // and three are in use. The zeroed 16 bytes stand for the fields that would follow.
        // Receive looks at bytes only, so bits can stay 0.
        kind3.bytes.assign(16, 0);
        cOutStream out(kind3.bytes.data(), 16);
        cHandle(theirs).Write(out);
        out.Write(3u, 2, false);
    }
    // Stack data that is not a number.
    gcEventStackData notANumber(nan);
    // A state update for client 2's entity from client 1.
    const Wire forged = Encode(gcMsgUpdateEntityState(cHandleT<gcEntity>(another), true));
    // A destroy whose key names the template, an update whose template
    // reference names an entity.
    Wire templateKey = Encode(gcMsgEntityDestroy(entityTemplate->GetKey().GetKey()));
    Wire entityAsTemplate;
    {
        // Written field by field, since the message class would put a real template here. 0x7777
        // is meant to match no object, so the read goes on to the template reference, where it
        // finds theirs.
        entityAsTemplate.bytes.assign(32, 0);
        cOutStream out(entityAsTemplate.bytes.data(), 32);
        out.Write(true);
        out.Write(0x7777u, 32, true);
        out.Write(true);
        cHandle(theirs).Write(out);
    }
    // A text that says it holds 65,535 characters.
    Wire longText;
    {
        longText.bytes.assign(64, 0);
        cOutStream out(longText.bytes.data(), 64);
        cHandle(theirs).Write(out);
        cHandle().Write(out);
        out.Write(0u, 32, true);
        gcEventStackData().Write(out);
        for (int i = 0; i < 4; ++i)
            cHandle().Write(out);
        out.Write(false);
        // 65,535 characters of 16 bits need 131,070 bytes, yet the buffer has 64 and a single
        // character follows. The fields before it are valid, so the read gets as far as the text.
        out.Write(0xFFFFu, 16, true);
        out.Write(0x41u, 16, false);
    }

    gcMsgAttachEntity attached;
    gcMsgEntityMoveTo moved;
    gcMsgEntitySendMessage posted;
    gcMsgUpdateEntityState updated;
    gcMsgEntityDestroy destroyed;
    const struct
    {
        const char* what;
        nwMsg& receiver;
        Wire wire;
        // Must agree with how the row's wire was encoded, or the reader would expect compact forms
        // where full floats lie. The snap and the smooth move need full floats to carry infinity
        // and NaN.
        bool fullFloats;
        R::gcDropReason reason;
    } rows[] = {
        {"an attach frame that is not a number", attached, Encode(attach), false, R::kDropRefusedValue},
        {"a snap that is not finite", moved, Encode(snap, 0, true), true, R::kDropRefusedValue},
        {"a smooth move at NaN speed", moved, Encode(smooth, 0, true), true, R::kDropRefusedValue},
        {"move kind 3", moved, kind3, false, R::kDropRefusedValue},
        {"stack data that is not a number",
         posted,
         Encode(gcMsgEntitySendMessage(cHandleT<gcEntity>(theirs), cEnumerationValue(), notANumber, gcEventParams())),
         false,
         R::kDropRefusedValue},
        {"a state update from a connection that does not own the entity", updated, forged, false, R::kDropNotOwner},
        {"a destroy whose key names a template", destroyed, templateKey, false, R::kDropWrongClass},
        {"a template reference that names an entity", updated, entityAsTemplate, false, R::kDropWrongClass},
    };
    // Taken after the entities and wires exist, so the loop compares only against what the
    // payloads themselves cause.
    const int ring = RingCount();
    for (const auto& row : rows)
    {
        // Five rows share kDropRefusedValue and two share kDropWrongClass, so each row is judged
        // by the rise of its counter and not by its total.
        const uint64_t before = Dropped(row.reason);
        Wire wire = row.wire;
        // Extra zero bytes, so that a row is refused for the value it carries and not because the
        // stream ended early.
        wire.bytes.resize(wire.bytes.size() + 8, 0);
        Receive(row.receiver, wire, client, -1, row.fullFloats);
        EXPECT_EQ(Dropped(row.reason), before + 1) << row.what;
        EXPECT_EQ(theirs->GetParent(), nullptr) << row.what;
        EXPECT_FALSE(theirs->IsMarkedForDestroy()) << row.what;
        EXPECT_FALSE(another->GetEntityFlags() & gcEntity::kFlagHostConfirmed) << row.what;
        EXPECT_EQ(RingCount(), ring) << row.what;
    }
    // The summary counts each refused payload in its `net dropped`, and
    // says why in one line a reason.
    EXPECT_EQ(gcNetDropReport::GetDropped(), std::size(rows));
    EXPECT_EQ(gcNetDropReport::GetSkipped(), 0u);
    // The three lines add up to the table: 1 + 2 + 5 is 8, its number of rows. A new row has to be
    // added to the matching line here too.
    EXPECT_EQ(NetDropReportLines(),
              "network: dropped 1: entity state or destroy from a peer that does not own the entity\n"
              "network: dropped 2: key naming an object of another class\n"
              "network: dropped 5: value not finite, out of range or not plain\n");

    // The 65,535-character text runs out: nothing is delivered (the
    // stream ends long before), and a sender cuts such a text to what a
    // receiver keeps.
    Receive(posted, longText, client);
    EXPECT_EQ(posted.m_entity.Get(), nullptr);
    std::u16string huge(65535, u'x');
    gcEventParams params;
    params.m_pText = huge.data();
    const Wire cut = Encode(gcMsgEntitySendMessage(cHandleT<gcEntity>(theirs), cEnumerationValue(),
                                                   gcEventStackData(), params));
    // The same message without a text, as a baseline. Subtracting it cancels the shared fields and
    // leaves 16 bits for each character kept, plus the length field growing from 2 bits for zero
    // to 17 for a flag and 16 bits.
    const Wire none = Encode(gcMsgEntitySendMessage(cHandleT<gcEntity>(theirs), cEnumerationValue(),
                                                    gcEventStackData(), gcEventParams()));
    EXPECT_EQ(cut.bits - none.bits, 16 * gcMsgEntitySendMessage::kMaxTextLength + (17 - 2));
}
} // namespace
