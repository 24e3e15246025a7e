// The replication visitor's framing: presence bits, group checksums, the
// resend and acknowledgement rules per connection, and the modes that write
// nothing.
#include "game/save/gcReplicationVisitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gcReplicationVisitorTestNs
{
// An object with one group holding one 8-bit value.
struct Replicated
{
    gcReplicationGroup group;
    unsigned value = 0;

    void Replicate(gcReplicationVisitor* visitor)
    {
        if (visitor->IsWriteOp())
        {
            if (cOutStream* out = visitor->BeginWrite(&group, 1))
            {
                out->Write(value, 8, false);
                visitor->EndWrite();
            }
        }
        else if (visitor->IsReadOp())
        {
            if (cInStream* in = visitor->BeginRead(&group))
            {
                in->Read(value, 8, false);
                visitor->EndRead();
            }
        }
    }
};

class ReplicationVisitorTest : public ::testing::Test
{
protected:
    void TearDown() override { gcReplicationGroup::s_nUpdateCount = 0; }

    // One update write to connection 0, the count advanced by step first;
    // the bits written.
    int UpdateWrite(Replicated& object, int step = 1, bool full = false)
    {
        gcReplicationGroup::s_nUpdateCount = static_cast<uint16_t>(gcReplicationGroup::s_nUpdateCount + step);
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &m_out);
        visitor.SetNetConnection(0);
        visitor.SetFullReplication(full);
        object.Replicate(&visitor);
        return m_out.GetCurrentOffset();
    }

    uint8_t m_bytes[64] = {};
    cOutStream m_out;
};

// An update write carries presence bit, 8 bits of value and the compact
// 16-bit checksum; a dropped group is one 0 bit.
constexpr int kSent = 1 + 8 + 17;

TEST_F(ReplicationVisitorTest, AChangeGoesOutThreeTimesThenStopsUntilTheNextChange)
{
    Replicated object;
    object.value = 7;
    EXPECT_EQ(UpdateWrite(object), kSent) << "the change";
    EXPECT_EQ(object.group.m_nResendCount[0], 2);
    EXPECT_TRUE(m_out.written);
    EXPECT_EQ(UpdateWrite(object), kSent) << "first repeat";
    EXPECT_EQ(UpdateWrite(object), kSent) << "second repeat";
    EXPECT_EQ(UpdateWrite(object), 1) << "the peer holds it";
    EXPECT_FALSE(m_out.written);
    EXPECT_EQ(m_bytes[0] & 1, 0) << "it reads as absent";
    object.value = 8;
    EXPECT_EQ(UpdateWrite(object), kSent) << "the next change";
    // Full replication sends it whatever the peer holds, without repeats.
    EXPECT_EQ(UpdateWrite(object, 1, true), kSent);
    EXPECT_EQ(object.group.m_nResendCount[0], 0);
}

TEST_F(ReplicationVisitorTest, AGroupInItsInitialStateIsDroppedTowardsAConnectionThatHoldsNothing)
{
    // An object still as it was created, towards a connection that holds
    // nothing: the peer created it in that state.
    Replicated created;
    created.value = 0x5A;
    uint8_t bytes[16] = {};
    cOutStream out(bytes, sizeof bytes);
    gcReplicationVisitor initial(gcReplicationVisitor::kInitialChecksumWrite, &out);
    created.Replicate(&initial);
    ASSERT_NE(created.group.m_nInitialChecksum, 0);
    EXPECT_EQ(UpdateWrite(created, 1, true), 1);
    created.value = 0x5B;
    EXPECT_EQ(UpdateWrite(created, 1, true), kSent);
}

TEST_F(ReplicationVisitorTest, ReadsTakeWhatWritesPutAndKeepTheChecksum)
{
    Replicated sender;
    sender.value = 0xC3;
    UpdateWrite(sender);
    Replicated receiver;
    cInStream in(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor update(gcReplicationVisitor::kUpdateRead, &in);
    update.SetNetConnection(0);
    receiver.Replicate(&update);
    EXPECT_EQ(receiver.value, 0xC3u);
    EXPECT_EQ(receiver.group.m_nChecksum[0], sender.group.m_nChecksum[0]);
    EXPECT_EQ(in.GetCurrentOffset(), kSent);

    // A group that named an object this peer lacks keeps checksum 0.
    cInStream again(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor missing(gcReplicationVisitor::kUpdateRead, &again);
    missing.SetNetConnection(0);
    receiver.group.m_nChecksum[0] = 0x1234;
    if (cInStream* stream = missing.BeginRead(&receiver.group))
    {
        stream->Read(receiver.value, 8, false);
        stream->missingObject = true;
        missing.EndRead();
    }
    EXPECT_EQ(receiver.group.m_nChecksum[0], 0);

    // Save data: presence bit and fields, no checksum.
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &m_out);
    sender.Replicate(&save);
    EXPECT_EQ(m_out.GetCurrentOffset(), 1 + 8);
    cInStream saved(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor restore(gcReplicationVisitor::kMemCardRead, &saved);
    receiver.value = 0;
    receiver.Replicate(&restore);
    EXPECT_EQ(receiver.value, 0xC3u);
}

TEST_F(ReplicationVisitorTest, AcknowledgementsClearTheSendersChecksumOnlyOnAMismatch)
{
    struct Case
    {
        bool low;
        uint16_t receiverHolds;
        uint16_t senderHolds;
        uint16_t senderAfter;
    };
    const Case cases[] = {
        {false, 0xAB12, 0xAB34, 0xAB34}, // high bytes agree
        {false, 0xAC12, 0xAB12, 0},      // high bytes differ
        {true, 0x0034, 0xAB34, 0xAB34},  // low bytes agree
        {true, 0xAB35, 0xAB34, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.receiverHolds);
        gcReplicationGroup::s_nUpdateCount = 100;
        gcReplicationGroup receiver;
        receiver.m_nChecksum[0] = c.receiverHolds;
        receiver.m_nUpdateNumber[0] = 100 - 31;
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor ack(gcReplicationVisitor::kAcknowledgeWrite, &m_out);
        ack.SetNetConnection(0);
        ack.SetAcknowledgeLowByte(c.low);
        EXPECT_EQ(ack.BeginWrite(&receiver, 1), nullptr) << "the caller writes nothing";
        EXPECT_TRUE(m_out.written);
        EXPECT_EQ(receiver.m_nUpdateNumber[0], 100);

        gcReplicationGroup sender;
        sender.m_nChecksum[0] = c.senderHolds;
        cInStream in(m_bytes, m_out.NumBytesWritten());
        gcReplicationVisitor read(gcReplicationVisitor::kAcknowledgeRead, &in);
        read.SetNetConnection(0);
        read.SetAcknowledgeLowByte(c.low);
        EXPECT_EQ(read.BeginRead(&sender), nullptr);
        EXPECT_EQ(sender.m_nChecksum[0], c.senderAfter);
    }
    // Within 30 counts of the last exchange nothing is acknowledged.
    gcReplicationGroup recent;
    recent.m_nUpdateNumber[0] = 100 - 30;
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    gcReplicationVisitor ack(gcReplicationVisitor::kAcknowledgeWrite, &m_out);
    ack.SetNetConnection(0);
    ack.BeginWrite(&recent, 1);
    EXPECT_EQ(m_out.GetCurrentOffset(), 1);
    EXPECT_FALSE(m_out.written);
}

TEST_F(ReplicationVisitorTest, ResetsAndGoneConnectionsTouchNoSlot)
{
    Replicated object;
    object.value = 9;
    UpdateWrite(object);
    ASSERT_NE(object.group.m_nChecksum[0], 0);
    // A reset needs no stream and writes nothing.
    gcReplicationVisitor reset(gcReplicationVisitor::kReset);
    reset.SetNetConnection(0);
    object.Replicate(&reset);
    EXPECT_EQ(object.group.m_nChecksum[0], 0);
    EXPECT_EQ(object.group.m_nUpdateNumber[0], 0);

    // A connection that is gone (or beyond the slots): an update write is
    // dropped unless it is a full replication, and no slot changes.
    for (int connection : {-1, 1, 255})
    {
        SCOPED_TRACE(connection);
        const gcReplicationGroup before = object.group;
        for (bool full : {false, true})
        {
            m_out = cOutStream(m_bytes, sizeof m_bytes);
            gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &m_out);
            visitor.SetNetConnection(connection);
            visitor.SetFullReplication(full);
            object.Replicate(&visitor);
            EXPECT_EQ(m_out.GetCurrentOffset(), full ? kSent : 1);
        }
        EXPECT_EQ(object.group.m_nChecksum[0], before.m_nChecksum[0]);
        EXPECT_EQ(object.group.m_nResendCount[0], before.m_nResendCount[0]);
        cInStream in(m_bytes, m_out.NumBytesWritten());
        gcReplicationVisitor read(gcReplicationVisitor::kUpdateRead, &in);
        read.SetNetConnection(connection);
        Replicated receiver;
        receiver.Replicate(&read);
        EXPECT_EQ(receiver.value, 9u);
        EXPECT_EQ(in.GetCurrentOffset(), kSent) << "the checksum is read all the same";
    }

    struct Controller
    {
        int calls = 0;
        void Replicate(gcReplicationVisitor*) { ++calls; }
    } controller;
    reset.Visit<Controller>(nullptr);
    reset.Visit(&controller);
    EXPECT_EQ(controller.calls, 1);
}
} // namespace gcReplicationVisitorTestNs
