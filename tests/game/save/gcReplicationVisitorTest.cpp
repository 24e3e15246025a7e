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

    // One routine serves every mode of the visitor. A null stream from BeginWrite or BeginRead
    // means there are no fields to handle, and the matching End call is then skipped too; the
    // acknowledgement modes work this way.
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

// Writes go into m_bytes through m_out, so after a write a test can inspect the raw bits or hand
// the same buffer to a cInStream and play the receiving peer.
class ReplicationVisitorTest : public ::testing::Test
{
protected:
    // The update count is static and outlives a test. Left as it is, it would shift the resend and
    // acknowledgement timing of the next one.
    void TearDown() override { gcReplicationGroup::s_nUpdateCount = 0; }

    // One update write to connection 0, the count advanced by step first;
    // the bits written.
    int UpdateWrite(Replicated& object, int step = 1, bool full = false)
    {
        // The cast keeps the count in 16 bits, so 65535 + 1 goes on at 0.
        gcReplicationGroup::s_nUpdateCount = static_cast<uint16_t>(gcReplicationGroup::s_nUpdateCount + step);
        // A fresh stream starts again at bit 0 of the buffer, so the returned offset is the size
        // of this write alone.
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &m_out);
        visitor.SetNetConnection(0);
        visitor.SetFullReplication(full);
        object.Replicate(&visitor);
        return m_out.GetCurrentOffset();
    }

    // Unlike UpdateWrite, this leaves the update count where it is and the full replication flag
    // at the visitor's default.
    template <class Object>
    int UpdateWriteWide(Object& object)
    {
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &m_out);
        visitor.SetNetConnection(0);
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
    // The change itself has gone out and two repeats are still owed, which makes three sends in
    // all.
    EXPECT_EQ(object.group.m_nResendCount[0], 2);
    EXPECT_TRUE(m_out.written);
    EXPECT_EQ(UpdateWrite(object), kSent) << "first repeat";
    EXPECT_EQ(UpdateWrite(object), kSent) << "second repeat";
    EXPECT_EQ(UpdateWrite(object), 1) << "the peer holds it";
    EXPECT_FALSE(m_out.written);
    // Bits fill a byte from its lowest one, so the presence bit of the first group is bit 0.
    EXPECT_EQ(m_bytes[0] & 1, 0) << "it reads as absent";
    object.value = 8;
    EXPECT_EQ(UpdateWrite(object), kSent) << "the next change";
    // Full replication sends it whatever the peer holds, without repeats.
    EXPECT_EQ(UpdateWrite(object, 1, true), kSent);
    // The send before this one, for value 8, had left repeats pending; the full replication ends
    // them.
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
    // This pass records the checksum of the created state in m_nInitialChecksum, which later
    // update writes compare with their own.
    created.Replicate(&initial);
    ASSERT_NE(created.group.m_nInitialChecksum, 0);
    // The initial-state rule wins even over full replication: the single bit is the 0 presence
    // bit.
    EXPECT_EQ(UpdateWrite(created, 1, true), 1);
    created.value = 0x5B;
    // One changed bit in the value gives another checksum than the recorded one, so the group
    // travels with all 26 bits.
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
    // Both ends end up with the same checksum for the connection. Acknowledgements rely on that to
    // tell whether the receiver is up to date.
    EXPECT_EQ(receiver.group.m_nChecksum[0], sender.group.m_nChecksum[0]);
    // The reader has to consume exactly what was written, 1 + 8 + 17 bits, or a following group
    // would start at the wrong bit.
    EXPECT_EQ(in.GetCurrentOffset(), kSent);

    // A group that named an object this peer lacks keeps checksum 0.
    cInStream again(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor missing(gcReplicationVisitor::kUpdateRead, &again);
    missing.SetNetConnection(0);
    // A non-zero start value shows that the 0 expected below was stored by this read and was not
    // simply left over.
    receiver.group.m_nChecksum[0] = 0x1234;
    if (cInStream* stream = missing.BeginRead(&receiver.group))
    {
        stream->Read(receiver.value, 8, false);
        // Set between BeginRead and EndRead, where reading the fields would find the object
        // missing. EndRead then leaves 0 in the slot instead of the received checksum, so the
        // group does not count as held.
        stream->missingObject = true;
        missing.EndRead();
    }
    EXPECT_EQ(receiver.group.m_nChecksum[0], 0);

    // Save data: presence bit and fields, no checksum.
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    // No connection is set here, as save data belongs to no peer.
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &m_out);
    sender.Replicate(&save);
    EXPECT_EQ(m_out.GetCurrentOffset(), 1 + 8);
    cInStream saved(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor restore(gcReplicationVisitor::kMemCardRead, &saved);
    // Cleared first, so that the value checked below can only come from the saved bits.
    receiver.value = 0;
    receiver.Replicate(&restore);
    EXPECT_EQ(receiver.value, 0xC3u);
}

TEST_F(ReplicationVisitorTest, AcknowledgementsClearTheSendersChecksumOnlyOnAMismatch)
{
    // An acknowledgement carries one byte of the receiver's checksum, and low selects which. The
    // other byte is not compared: 0xAB12 passes for 0xAB34 on the high byte, and 0x0034 passes for
    // it on the low byte.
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
        // The last exchange was at count 69, which is 31 counts before 100 and so just old enough
        // for an acknowledgement.
        receiver.m_nUpdateNumber[0] = 100 - 31;
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor ack(gcReplicationVisitor::kAcknowledgeWrite, &m_out);
        ack.SetNetConnection(0);
        ack.SetAcknowledgeLowByte(c.low);
        // The visitor writes the checksum byte itself inside BeginWrite, so there is no stream to
        // fill and no EndWrite to call.
        EXPECT_EQ(ack.BeginWrite(&receiver, 1), nullptr) << "the caller writes nothing";
        EXPECT_TRUE(m_out.written);
        // Acknowledging counts as an exchange and restarts the 30-count wait.
        EXPECT_EQ(receiver.m_nUpdateNumber[0], 100);

        gcReplicationGroup sender;
        sender.m_nChecksum[0] = c.senderHolds;
        cInStream in(m_bytes, m_out.NumBytesWritten());
        gcReplicationVisitor read(gcReplicationVisitor::kAcknowledgeRead, &in);
        read.SetNetConnection(0);
        // Both ends must select the same byte. Otherwise a low byte would be compared with a high
        // one and a good checksum could be cleared.
        read.SetAcknowledgeLowByte(c.low);
        // The comparison is done within BeginRead: a match leaves the sender's checksum alone, a
        // mismatch sets it to 0.
        EXPECT_EQ(read.BeginRead(&sender), nullptr);
        EXPECT_EQ(sender.m_nChecksum[0], c.senderAfter);
    }
    // Within 30 counts of the last exchange nothing is acknowledged.
    gcReplicationGroup recent;
    // The loop left the count at 100, so this exchange is exactly 30 counts old, the last age at
    // which only a 0 presence bit is written.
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
    // Without a recorded checksum the reset below would prove nothing.
    ASSERT_NE(object.group.m_nChecksum[0], 0);
    // A reset needs no stream and writes nothing.
    gcReplicationVisitor reset(gcReplicationVisitor::kReset);
    reset.SetNetConnection(0);
    object.Replicate(&reset);
    EXPECT_EQ(object.group.m_nChecksum[0], 0);
    EXPECT_EQ(object.group.m_nUpdateNumber[0], 0);

    // A connection that is gone (or beyond the slots): an update write is
    // dropped unless it is a full replication, and no slot changes.
    for (int connection : {-1, 2, 5, 255})
    {
        SCOPED_TRACE(connection);
        const gcReplicationGroup before = object.group;
        // The order matters: the full write comes last and leaves a complete group in m_bytes for
        // the read below. After the dropped write there would be only a 0 bit to read.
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
    // The template argument is spelled out because nullptr gives no type to deduce. A null object
    // is skipped, so the count of 1 below comes from the second call alone.
    reset.Visit<Controller>(nullptr);
    reset.Visit(&controller);
    EXPECT_EQ(controller.calls, 1);
}
// An object with one group holding a 24-bit value, or no fields at all.
struct Wide
{
    gcReplicationGroup group;
    unsigned value = 0;
    bool fields = true;

    void Replicate(gcReplicationVisitor* visitor)
    {
        if (visitor->IsWriteOp())
        {
            if (cOutStream* out = visitor->BeginWrite(&group, 1))
            {
                // Begin and End stay paired even without fields. EndWrite can then see that
                // nothing followed the presence bit and turn the group into an absent one.
                if (fields)
                    out->Write(value, 24, false);
                visitor->EndWrite();
            }
        }
        else if (visitor->IsReadOp())
        {
            if (cInStream* in = visitor->BeginRead(&group))
            {
                if (fields)
                    in->Read(value, 24, false);
                visitor->EndRead();
            }
        }
    }
};

// The low 16 bits of the stream CRC over a group's 24-bit field.
uint16_t FieldCRC(unsigned value)
{
    // Eight bytes are ample for the presence bit and the 24 bits of the field.
    uint8_t bytes[8] = {};
    cOutStream out(bytes, sizeof bytes);
    gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
    gcReplicationGroup group;
    cOutStream* fields = save.BeginWrite(&group, 1);
    fields->Write(value, 24, false);
    // The CRC is taken after the field and before EndWrite, while the group is still open.
    const uint16_t crc = static_cast<uint16_t>(out.GetCRC());
    save.EndWrite();
    return crc;
}

TEST_F(ReplicationVisitorTest, EmptyGroupsAreDroppedAndZeroChecksumsStillTravel)
{
    // A group without fields leaves a 0 presence bit.
    Wide empty;
    empty.fields = false;
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    gcReplicationVisitor update(gcReplicationVisitor::kUpdateWrite, &m_out);
    update.SetNetConnection(0);
    empty.Replicate(&update);
    EXPECT_EQ(m_out.GetCurrentOffset(), 1);
    EXPECT_EQ(m_bytes[0] & 1, 0);
    EXPECT_FALSE(m_out.written);

    // Fields whose CRC is 0 go out with checksum 1, which the slot keeps.
    unsigned zero = 0;
    // Tries values upwards until one has a CRC whose low 16 bits are 0. The 24-bit field is there
    // for this search: it offers 16,777,216 candidates for 65,536 checksums, where 8 bits would
    // offer only 256.
    while (zero < (1u << 24) && FieldCRC(zero) != 0)
        ++zero;
    // A search without a hit stops at 1 << 24, which no longer fits the field.
    ASSERT_LT(zero, 1u << 24) << "no 24-bit value has CRC 0";
    Wide sender;
    sender.value = zero;
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    gcReplicationVisitor send(gcReplicationVisitor::kUpdateWrite, &m_out);
    send.SetNetConnection(0);
    send.SetFullReplication(false);
    sender.Replicate(&send);
    EXPECT_EQ(m_out.GetCurrentOffset(), 1 + 24 + 17);
    // In a slot 0 means that the peer holds nothing, so a real checksum of 0 has to be stored as
    // 1.
    EXPECT_EQ(sender.group.m_nChecksum[0], 1);
    Wide receiver;
    cInStream in(m_bytes, m_out.NumBytesWritten());
    gcReplicationVisitor read(gcReplicationVisitor::kUpdateRead, &in);
    read.SetNetConnection(0);
    receiver.Replicate(&read);
    EXPECT_EQ(receiver.value, zero);
    EXPECT_EQ(receiver.group.m_nChecksum[0], 1);

    // An initial-checksum pass keeps 1 likewise, so the group in its
    // initial state is still recognised.
    m_out = cOutStream(m_bytes, sizeof m_bytes);
    gcReplicationVisitor initial(gcReplicationVisitor::kInitialChecksumWrite, &m_out);
    Wide created;
    created.value = zero;
    created.Replicate(&initial);
    EXPECT_EQ(created.group.m_nInitialChecksum, 1);
    // Both the recorded checksum and the one of this write turn 0 into 1. If only one of them did,
    // the comparison would fail and the unchanged group would be sent.
    EXPECT_EQ(UpdateWriteWide(created), 1) << "the peer created it so";
}

TEST_F(ReplicationVisitorTest, ADifferingAcknowledgementMakesTheNextUpdateResend)
{
    Replicated object;
    object.value = 0x42;
    // The change and its two repeats, at counts 1 to 3; the write at count 4 is then dropped.
    for (int i = 0; i < 3; ++i)
        UpdateWrite(object);
    ASSERT_EQ(UpdateWrite(object), 1) << "the peer holds it";
    // The peer answers with a byte that differs from the sender's.
    gcReplicationGroup peer;
    // Flips the lowest bit of the high byte. That is the byte exchanged here, since neither
    // visitor asks for the low one.
    peer.m_nChecksum[0] = static_cast<uint16_t>(object.group.m_nChecksum[0] ^ 0x0100);
    // Moves the count from 4 to 44, beyond the 30 counts within which the peer would acknowledge
    // nothing.
    gcReplicationGroup::s_nUpdateCount = static_cast<uint16_t>(gcReplicationGroup::s_nUpdateCount + 40);
    uint8_t ack[8] = {};
    cOutStream out(ack, sizeof ack);
    gcReplicationVisitor write(gcReplicationVisitor::kAcknowledgeWrite, &out);
    write.SetNetConnection(0);
    write.BeginWrite(&peer, 1);
    cInStream in(ack, out.NumBytesWritten());
    gcReplicationVisitor read(gcReplicationVisitor::kAcknowledgeRead, &in);
    read.SetNetConnection(0);
    read.BeginRead(&object.group);
    EXPECT_EQ(object.group.m_nChecksum[0], 0);
    // The value is still 0x42. The cleared checksum alone makes the group count as changed.
    EXPECT_EQ(UpdateWrite(object, 1), kSent) << "sent again";
}

TEST_F(ReplicationVisitorTest, EachConnectionSlotKeepsItsOwnRecord)
{
    Replicated object;
    object.value = 3;
    // Slot 0 (a client's host) and slot 1 (a host's client) each see the
    // change with their own repeats.
    auto write = [&](int connection) {
        m_out = cOutStream(m_bytes, sizeof m_bytes);
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &m_out);
        visitor.SetNetConnection(connection);
        visitor.SetFullReplication(false);
        object.Replicate(&visitor);
        return m_out.GetCurrentOffset();
    };
    gcReplicationGroup::s_nUpdateCount = 10;
    EXPECT_EQ(write(0), kSent);
    EXPECT_EQ(object.group.m_nResendCount[0], 2);
    EXPECT_EQ(object.group.m_nResendCount[1], 0);
    EXPECT_EQ(write(1), kSent);
    EXPECT_EQ(object.group.m_nResendCount[1], 2);
    // The checksum depends on the fields and not on the connection, so both slots record the same
    // one.
    EXPECT_EQ(object.group.m_nChecksum[0], object.group.m_nChecksum[1]);
    EXPECT_EQ(object.group.m_nLastConnection, 1);
    // Counts 11 and 12 use up the two repeats of each slot, and at 13 both writes shrink to the 0
    // bit.
    for (int count = 11; count <= 12; ++count)
    {
        gcReplicationGroup::s_nUpdateCount = static_cast<uint16_t>(count);
        EXPECT_EQ(write(0), kSent);
        EXPECT_EQ(write(1), kSent);
    }
    gcReplicationGroup::s_nUpdateCount = 13;
    EXPECT_EQ(write(0), 1);
    EXPECT_EQ(write(1), 1);

    // A reset pass clears only its own slot.
    const uint16_t held = object.group.m_nChecksum[0];
    gcReplicationVisitor reset(gcReplicationVisitor::kReset);
    reset.SetNetConnection(1);
    object.Replicate(&reset);
    EXPECT_EQ(object.group.m_nChecksum[1], 0);
    EXPECT_EQ(object.group.m_nUpdateNumber[1], 0);
    EXPECT_EQ(object.group.m_nChecksum[0], held);
    // The write at count 13 was dropped, yet it still stamped slot 0 with that count.
    EXPECT_EQ(object.group.m_nUpdateNumber[0], 13);
    gcReplicationGroup::s_nUpdateCount = 14;
    EXPECT_EQ(write(0), 1) << "slot 0 still holds it";
    // Slot 1 holds checksum 0 after its reset, so the unchanged value 3 counts as new for that
    // connection only.
    EXPECT_EQ(write(1), kSent) << "slot 1 is sent afresh";

    // Indices outside the slots touch neither.
    for (int connection : {-1, 5})
    {
        // Copied anew for each index, so a change is reported against the connection that caused
        // it.
        const gcReplicationGroup before = object.group;
        write(connection);
        gcReplicationVisitor gone(gcReplicationVisitor::kReset);
        gone.SetNetConnection(connection);
        object.Replicate(&gone);
        const gcReplicationGroup& after = object.group;
        EXPECT_EQ(after.m_nLastConnection, before.m_nLastConnection) << connection;
        for (int slot = 0; slot < gcReplicationGroup::kNumConnections; ++slot)
        {
            EXPECT_EQ(after.m_nChecksum[slot], before.m_nChecksum[slot]) << connection;
            EXPECT_EQ(after.m_nResendCount[slot], before.m_nResendCount[slot]) << connection;
            EXPECT_EQ(after.m_nUpdateNumber[slot], before.m_nUpdateNumber[slot]) << connection;
        }
    }
}
} // namespace gcReplicationVisitorTestNs
